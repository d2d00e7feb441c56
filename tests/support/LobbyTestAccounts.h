// The web service's lobby side as the lobby server meets it, for tests: a
// small HTTP server on 127.0.0.1 and a free port that answers POST
// /lobby/game-started and /lobby/game-joined as the interface between the
// two says (by default every start and every player's word is recorded),
// keeps each request it took, and writes the shared key's file for the
// lobby's --web-service-key-file (its used tickets' file goes beside it);
// and the lobby tickets the service would sign with the ticket key derived
// from that key. Stopped with the object.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngTestFiles.h"

class LobbyTestAccounts {
 public:
  struct Request {
    std::string method, path, authorization, content_type, body;
  };
  struct Reply {
    int status = 200;
    std::string body;
  };
  // The shared key (the lobby sends the bearer key derived from it).
  static constexpr const char* kKey = "lobby-test-key-0123456789";

  LobbyTestAccounts();
  ~LobbyTestAccounts();
  LobbyTestAccounts(const LobbyTestAccounts&) = delete;
  LobbyTestAccounts& operator=(const LobbyTestAccounts&) = delete;

  bool ok() const { return port_ > 0; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The arguments that point the lobby server here.
  std::vector<std::string> LobbyArgs() const;
  // A lobby ticket of the account (name as stored, UTF-8) signed with the
  // ticket key of kKey, valid for 120 s from now.
  static std::string Ticket(const std::string& name, long account_id, bool verified = true);
  // Replaces the answers (called on the server's thread).
  void SetHandler(std::function<Reply(const Request&)> handler);
  std::vector<Request> Requests();

 private:
  void Serve();
  Reply Answer(const Request& r);

  TempDir dir_;
  std::string key_file_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<Request> requests_;
  std::function<Reply(const Request&)> handler_;
};
