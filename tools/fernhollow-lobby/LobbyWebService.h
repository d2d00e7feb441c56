// The lobby server's requests to the web service, server to server: the
// record of a started game (POST /lobby/game-started) and each other
// player's confirmation of it (POST /lobby/game-joined). (Logins cost the
// service nothing: the server checks their lobby tickets itself.) Each
// request carries the shared key ("Authorization: Bearer <key>"), has a
// total time-out of 5 s (https peers verified as the game's requests are),
// runs on a worker thread and is logged as one line (never with the key);
// its answer waits for the server's thread in TakeAnswers.
//
// A request the service did not answer with its JSON (no connection, a
// time-out, an HTTP error, a body that does not read) is answered not ok
// with why saying so.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LobbyServer.h"

// Reads the shared key: the file's first line without its surrounding
// white space, at least 16 characters. False with why set otherwise.
bool LobbyReadKeyFile(const char* path, std::string* key, std::string* why);

// The answer's reader (for the worker and the fuzzer): false when the body
// is not the JSON the interface gives.
// /lobby/game-started and /lobby/game-joined: {"ok": true} or {"ok": false,
// "why": "gid"}.
bool LobbyReadGameStartedAnswer(const std::string& body, LobbyAccountService::Answer* out);

class LobbyWebService : public LobbyAccountService {
 public:
  enum { kWorkers = 4, kMaxWaiting = 1000 };
  static constexpr long kTimeoutSeconds = 5;

  // base: the service's address ("http://127.0.0.1:8080", no trailing '/').
  // libcurl's process-wide set-up must have been done.
  LobbyWebService(const std::string& base, const std::string& key, std::function<void(const char*)> log);
  ~LobbyWebService() override;
  LobbyWebService(const LobbyWebService&) = delete;
  LobbyWebService& operator=(const LobbyWebService&) = delete;

  void GameStarted(std::uint64_t request, const std::string& body) override;
  void GameJoined(std::uint64_t request, const std::string& body) override;
  std::vector<Answer> TakeAnswers() override;

 private:
  struct Job {
    std::uint64_t request;
    std::string path;  // the service's route
    std::string body;
    std::string what;  // for the log line
  };
  void Queue(Job job);
  void Work();
  Answer Run(const Job& job);

  std::string base_, key_;
  std::function<void(const char*)> log_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Answer> answers_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
