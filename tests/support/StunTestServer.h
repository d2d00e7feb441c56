// Debian's real STUN server (stund) for a test: started on loopback
// addresses of its own (two, or one for a server that cannot answer from
// another address) and ports the system had free, stopped with the object.
#pragma once

#include <cstdint>
#include <memory>

#include "EngTestWebService.h"

// Whether stund (Debian's stun-server) is installed.
bool StundInstalled();

class StundOnLoopback {
 public:
  StundOnLoopback(const char* primary, const char* secondary);
  bool running() const { return process_ && process_->running(); }
  std::uint16_t port() const { return port_; }
  // Waits (bounded) until the server answers a binding request on its
  // primary address: it needs a moment to bind after it started.
  bool Answers() const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::uint32_t primary_ = 0;
  std::uint16_t port_ = 0;
};
