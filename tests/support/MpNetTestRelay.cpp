/*
 * Passes datagrams both ways between two loopback sockets on one background thread. Each datagram
 * received is shown to the rule, then dropped or queued under the time it falls due, and sent once
 * that time has come. The destructor stops and joins the thread before it closes the sockets the
 * thread uses.
 */
#include "MpNetTestRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

namespace {

// Binds to port 0, so the system picks the port, and getsockname reads back which one; -1 on
// failure.
int BoundSocket(std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    close(fd);
    return -1;
  }
  if (port) *port = ntohs(a.sin_port);
  return fd;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The rule is called on the relay's thread, so anything it shares with the test needs its own
// synchronisation.
MpTestRelay::MpTestRelay(std::uint16_t server_port, Rule rule) : server_port_(server_port), rule_(std::move(rule)) {
  front_ = BoundSocket(&port_);
  back_ = BoundSocket(nullptr);
  if (ok()) thread_ = std::thread(&MpTestRelay::Run, this);
}

MpTestRelay::~MpTestRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (front_ >= 0) close(front_);
  if (back_ >= 0) close(back_);
}

void MpTestRelay::Run() {
  struct Held {
    bool to_server;
    std::string bytes;
  };
  // Ordered by due time, not arrival: a datagram held 0.5 s is overtaken by a later one with no
  // delay.
  std::multimap<double, Held> held;
  sockaddr_in client{}, server{};
  bool have_client = false;
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(server_port_);
  int counts[2] = {0, 0};
  while (!stop_) {
    int wait_ms = 5;
    if (!held.empty()) {
      const double due = held.begin()->first - Seconds();
      // Rounded up to avoid spinning: 2.3 ms left waits 3 ms. The cap of 5 ms also bounds how long
      // stop_ goes unnoticed.
      wait_ms = due <= 0 ? 0 : std::min(5, static_cast<int>(due * 1000) + 1);
    }
    pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
    poll(fds, 2, wait_ms);
    for (int k = 0; k < 2; k++) {
      std::uint8_t buffer[2048];
      sockaddr_in from{};
      socklen_t n = sizeof(from);
      ssize_t got;
      while ((got = recvfrom(k == 0 ? front_ : back_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from),
                             &n)) > 0) {
        const bool to_server = k == 0;
        if (to_server) {
          // Replies go to whoever sent last.
          client = from;
          have_client = true;
        }
        // Dropped datagrams are counted too, so a rule that drops n == 0 lets the resend through
        // as n == 1.
        const double delay = rule_ ? rule_(to_server, buffer, static_cast<size_t>(got), counts[k]++) : 0.0;
        if (delay < 0) {
          dropped_++;
        } else {
          held.emplace(Seconds() + delay, Held{to_server, std::string(reinterpret_cast<char*>(buffer),
                                                                      static_cast<size_t>(got))});
        }
        n = sizeof(from);
      }
    }
    const double now = Seconds();
    while (!held.empty() && held.begin()->first <= now) {
      const Held& h = held.begin()->second;
      if (h.to_server)
        sendto(back_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof(server));
      else if (have_client)
        sendto(front_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client), sizeof(client));
      held.erase(held.begin());
    }
  }
}
