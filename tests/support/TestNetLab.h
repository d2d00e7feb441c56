// Network namespaces for tests that need routers and NATs between real
// peers: made with iproute2 and nftables (root only), named after the test
// process, and torn down with the object even when the test fails (daemons
// stopped, namespaces deleted). Namespaces left by a test process that was
// killed are deleted by the next lab.
//
// A test checks ok() and skips with why() when the machine cannot make
// namespaces; code under test runs inside one through RunInside, whose
// thread (and every thread it starts) makes its sockets there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "EngTestWebService.h"

class TestNetLab {
 public:
  TestNetLab();
  ~TestNetLab();
  TestNetLab(const TestNetLab&) = delete;
  TestNetLab& operator=(const TestNetLab&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  // A folder for the daemons' configuration files.
  const std::string& dir() const { return dir_.path(); }

  // A new namespace with its loopback up; its full name.
  std::string Add(const std::string& role);
  // A veth pair between two namespaces, each end named and addressed
  // ("10.0.0.1/24"), both up.
  bool Link(const std::string& ns_a, const std::string& if_a, const std::string& addr_a, const std::string& ns_b,
            const std::string& if_b, const std::string& addr_b);
  // Runs a program inside the namespace and waits; true on exit status 0.
  bool Run(const std::string& ns, const std::vector<std::string>& argv);
  // "ip route add ..." inside the namespace.
  bool Route(const std::string& ns, const std::vector<std::string>& route);
  // Loads an nftables ruleset into the namespace.
  bool Nft(const std::string& ns, const std::string& rules);
  // Starts a daemon inside the namespace; it is stopped with the lab.
  bool Start(const std::string& ns, const std::vector<std::string>& argv);
  // Runs fn on a thread inside the namespace and waits for it.
  void RunInside(const std::string& ns, const std::function<void()>& fn);

 private:
  bool ok_ = false;
  std::string why_;
  std::string prefix_;
  std::vector<std::string> namespaces_;
  std::vector<std::unique_ptr<ChildProcess>> daemons_;
  TempDir dir_;
};

// Two players' namespaces "a" (10.80.1.2) and "b" (10.80.2.2), each behind
// its home router (LAN 10.80.x.1, WAN 5.9.x.2) that masquerades as the
// nftables rule says ("masquerade" keeps ports where it can, "masquerade
// random" does not), with the lobby server program on the "internet"
// between them at 5.9.1.1 (lobby 2994, facilitator 61122) and its log in
// the lab's folder as "lobby.log"; extra_lobby_args are added to its
// command line. False when any step failed.
bool TestNetLabHomeRouters(TestNetLab& lab, const char* masquerade, const std::vector<std::string>& extra_lobby_args,
                           std::string* a, std::string* b);
