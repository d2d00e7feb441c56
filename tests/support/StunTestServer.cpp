/*
 * Runs stund as a child process on two ports that were free and tells when it can be used: the
 * constructor only starts it, so a test calls Answers before it relies on the server.
 */
#include "StunTestServer.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "MpNetTestPeers.h"
#include "Stun.h"

bool StundInstalled() { return access("/usr/sbin/stund", X_OK) == 0; }

StundOnLoopback::StundOnLoopback(const char* primary, const char* secondary) {
  in_addr a;
  if (inet_pton(AF_INET, primary, &a) == 1) primary_ = ntohl(a.s_addr);
  port_ = MpTestUnusedPort();
  const std::uint16_t other = MpTestUnusedPort();
  std::vector<std::string> argv = {"stund", "-h", primary, "-p", std::to_string(port_), "-o", std::to_string(other)};
  if (secondary) {
    argv.push_back("-a");
    argv.push_back(secondary);
  }
  process_.reset(new ChildProcess(argv));
}

// A process that has already ended fails at once, without the ten-second wait. Every result but
// StunTypeBlocked counts as an answer, whichever kind of NAT it names.
bool StundOnLoopback::Answers() const {
  return running() && MpTestEventually([&] {
           bool preserve = false, hairpin = false;
           StunAddress4 source = {0, 0};
           return stunNatType(StunAddress4{port_, primary_}, 0, &preserve, &hairpin, MpTestUnusedPort(), &source) !=
                  StunTypeBlocked;
         }, 10.0);
}
