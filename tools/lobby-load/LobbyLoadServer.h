// lobby-load's fernhollow-lobby: started from the folder of the tool on
// 127.0.0.1 with ports the system chooses (the lobby's and the
// facilitator's, so that runs side by side never share one), stopped with
// the object.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct LobbyLoadServer {
  pid_t pid = -1;
  int out = -1;
  std::uint16_t port = 0, nat_port = 0;
  // The processor the server is pinned to, every thread of it; the calling
  // process then keeps off it. -1: none.
  int cpu = -1;
  // Starts the server with the extra arguments; false (and why on standard
  // error) when it could not be pinned or did not print both its ports.
  bool Start(const std::string& path, const std::vector<std::string>& extra_args);
  // User and system processor seconds so far.
  double CpuSeconds() const;
  ~LobbyLoadServer();

 private:
  bool Spawn(const std::string& path, const std::vector<std::string>& extra_args);
};

// net-relay (beside this program) in front of a port of 127.0.0.1, whose
// link (each datagram to it or from it crosses it once) gets the profile
// given ("delay=300,..."), stopped with the object.
struct LobbyLoadRelay {
  pid_t pid = -1;
  std::uint16_t port = 0;  // where the clients send
  // Its doors (the sockets the lobby sees the clients at) are on bind.
  bool Start(std::uint16_t to_port, const std::string& profile, const char* bind = "127.0.0.1");
  ~LobbyLoadRelay();
};

// A program beside this one.
std::string LobbyLoadToolPath(const char* name);

// Seconds of the steady clock.
inline double LobbyLoadNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A record's bytes as they go on the wire.
template <typename Record>
std::string LobbyLoadBytes(const Record& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}
