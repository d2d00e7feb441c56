// The lobby server's requests to the web service, server to server: the
// record of a started game (POST /lobby/game-started) and each other
// player's confirmation of it (POST /lobby/game-joined). (Logins cost the
// service nothing: the server checks their lobby tickets itself.) Each
// request carries the bearer key derived from the shared one
// (LobbyBearerKey: "Authorization: Bearer <key>"; never the shared key nor
// the ticket key, MpSystemLobbyTicket.h), goes only over https:// or to this
// machine (LobbyServiceAddressOk), has a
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

// Reads the shared key, by the rule the web service reads it too: the
// file's first line (up to its line feed, without a carriage return right
// before it) without the spaces and tabs around it, at least 16 characters,
// each printable ASCII other than the space ('!' to '~'). A key that other
// readers could take otherwise (a form feed, a lone carriage return, a
// Unicode space) is refused: false with why set.
bool LobbyReadKeyFile(const char* path, std::string* key, std::string* why);
// The key of a key file's text (the same rule; the file reader's and the
// tests' one place).
bool LobbyKeyOfText(const std::string& text, std::string* key, std::string* why);

// Whether the service's address may carry the bearer key: https:// to any
// host, plain http:// only to this machine (127.0.0.0/8, [::1] or
// localhost) and never with a user name. False with why set otherwise.
bool LobbyServiceAddressOk(const std::string& base, std::string* why);

// The answer's reader (for the worker and the fuzzer): false when the body
// is not the JSON the interface gives.
// /lobby/game-started and /lobby/game-joined: {"ok": true} or {"ok": false,
// "why": "gid"}.
bool LobbyReadGameStartedAnswer(const std::string& body, LobbyAccountService::Answer* out);

class LobbyWebService : public LobbyAccountService {
 public:
  enum { kWorkers = 4, kMaxWaiting = 1000 };
  static constexpr long kTimeoutSeconds = 5;

  // base: the service's address ("http://127.0.0.1:8080", no trailing '/');
  // shared_key: the key file's, from which the bearer key is derived.
  // libcurl's process-wide set-up must have been done.
  LobbyWebService(const std::string& base, const std::string& shared_key, std::function<void(const char*)> log);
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

  std::string base_, bearer_;
  std::function<void(const char*)> log_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Answer> answers_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
