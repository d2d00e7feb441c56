// A UDP relay on 127.0.0.1 between one client and one server, for tests of
// what a slow or lossy link does to a handshake: the client sends to the
// relay's port, the relay forwards from a socket of its own to the server
// and the server's datagrams back to the client. A rule decides for each
// datagram how long it is held (seconds) or that it is lost (below 0), so
// that a test can drop or delay exactly the datagram it means to.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class MpTestRelay {
 public:
  // to_server: the datagram goes from the client to the server; n counts
  // the datagrams of that direction from 0.
  typedef std::function<double(bool to_server, const std::uint8_t* data, size_t length, int n)> Rule;

  MpTestRelay(std::uint16_t server_port, Rule rule);
  ~MpTestRelay();
  MpTestRelay(const MpTestRelay&) = delete;
  MpTestRelay& operator=(const MpTestRelay&) = delete;
  bool ok() const { return front_ >= 0 && back_ >= 0; }
  // The port the client sends to.
  std::uint16_t Port() const { return port_; }
  int Dropped() const { return dropped_.load(); }

 private:
  void Run();

  int front_ = -1, back_ = -1;
  std::uint16_t port_ = 0, server_port_ = 0;
  Rule rule_;
  std::atomic<bool> stop_{false};
  std::atomic<int> dropped_{0};
  std::thread thread_;
};
