/*
 * Builds small networks out of namespaces by running ip and nft as child processes, and takes them
 * down again. Each namespace that Add makes is remembered under a prefix holding the process id;
 * the destructor deletes the remembered ones, and a later lab recognises leftovers by that id.
 * Steps report failure as false or an empty name and undo nothing themselves. A network is built
 * in the order Add, Link, Route, then Start, as each step needs what the one before it made.
 */
#include "TestNetLab.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "LobbyTestServer.h"

namespace {

const char kPrefix[] = "fhlab";

bool RunArgv(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return RunProgram(argv.data()) == 0;
}

// Deletes the namespaces of lab processes that no longer run.
void DeleteStaleNamespaces() {
  DIR* d = opendir("/run/netns");
  if (!d) return;
  // Names are collected first and deleted after the folder is closed, because each deletion
  // changes the folder being read.
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0) continue;
    // strtol stops at the underscore, so "fhlab1234_1_probe" gives 1234. Signal 0 only asks
    // whether the process exists; just ESRCH means it is gone, while another error, such as a
    // missing permission, keeps the namespace.
    const long pid = strtol(name.c_str() + sizeof(kPrefix) - 1, nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
  }
  closedir(d);
  for (const std::string& n : stale) RunArgv({"ip", "netns", "del", n});
}

}  // namespace

TestNetLab::TestNetLab() {
  // Interface names are per namespace; namespace names are global, so each
  // lab of the process has its own number.
  static int labs = 0;
  prefix_ = std::string(kPrefix) + std::to_string(getpid()) + "_" + std::to_string(++labs) + "_";
  if (geteuid() != 0) {
    why_ = "network namespaces need root";
    return;
  }
  if (access("/usr/sbin/ip", X_OK) != 0 && access("/sbin/ip", X_OK) != 0) {
    why_ = "iproute2 (ip) is not installed";
    return;
  }
  DeleteStaleNamespaces();
  // Being root does not prove that namespaces can be made (a container may forbid it), so one is
  // really made. It stays in the list and goes with the others.
  const std::string probe = Add("probe");
  if (probe.empty()) {
    why_ = "cannot make a network namespace (ip netns add failed)";
    return;
  }
  ok_ = true;
}

TestNetLab::~TestNetLab() {
  daemons_.clear();  // stopped before their namespaces go
  for (const std::string& ns : namespaces_) RunArgv({"ip", "netns", "del", ns});
}

std::string TestNetLab::Add(const std::string& role) {
  const std::string ns = prefix_ + role;
  if (!RunArgv({"ip", "netns", "add", ns})) return "";
  // Remembered before the loopback is brought up, so that the destructor also deletes a namespace
  // whose second step failed.
  namespaces_.push_back(ns);
  if (!RunArgv({"ip", "-n", ns, "link", "set", "lo", "up"})) return "";
  return ns;
}

bool TestNetLab::Link(const std::string& ns_a, const std::string& if_a, const std::string& addr_a,
                      const std::string& ns_b, const std::string& if_b, const std::string& addr_b) {
  // The peer is created directly in ns_b, so both ends may have the same name and neither can
  // clash with an interface of the machine. The addresses and "up" must be there before Route is
  // called: a gateway is accepted only when a connected network reaches it.
  return RunArgv({"ip", "-n", ns_a, "link", "add", if_a, "type", "veth", "peer", "name", if_b, "netns", ns_b}) &&
         RunArgv({"ip", "-n", ns_a, "addr", "add", addr_a, "dev", if_a}) &&
         RunArgv({"ip", "-n", ns_b, "addr", "add", addr_b, "dev", if_b}) &&
         RunArgv({"ip", "-n", ns_a, "link", "set", if_a, "up"}) &&
         RunArgv({"ip", "-n", ns_b, "link", "set", if_b, "up"});
}

bool TestNetLab::Run(const std::string& ns, const std::vector<std::string>& argv) {
  std::vector<std::string> all = {"ip", "netns", "exec", ns};
  all.insert(all.end(), argv.begin(), argv.end());
  return RunArgv(all);
}

bool TestNetLab::Route(const std::string& ns, const std::vector<std::string>& route) {
  std::vector<std::string> all = {"ip", "-n", ns, "route", "add"};
  all.insert(all.end(), route.begin(), route.end());
  return RunArgv(all);
}

bool TestNetLab::Nft(const std::string& ns, const std::string& rules) {
  static int n = 0;
  const std::string file = dir_ / ("rules" + std::to_string(++n) + ".nft");
  WriteFileBytes(file, rules);
  return Run(ns, {"nft", "-f", file});
}

bool TestNetLab::Start(const std::string& ns, const std::vector<std::string>& argv) {
  std::vector<std::string> all = {"ip", "netns", "exec", ns};
  all.insert(all.end(), argv.begin(), argv.end());
  daemons_.emplace_back(new ChildProcess(all));
  // True says only that the process is running now, not that the daemon already listens. "ip netns
  // exec" replaces itself with the program, so the ChildProcess holds the daemon itself.
  return daemons_.back()->running();
}

void TestNetLab::RunInside(const std::string& ns, const std::function<void()>& fn) {
  // setns moves only the calling thread, so a thread of its own leaves the test's thread in its
  // old network. The join below keeps the captured references valid, and a fatal assertion in fn
  // ends fn only.
  std::thread t([&] {
    const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    // A thread that cannot enter must not run the test in the wrong network.
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
      if (fd >= 0) close(fd);
      ADD_FAILURE() << "cannot enter the namespace " << ns;
      return;
    }
    close(fd);
    fn();
  });
  t.join();
}

bool TestNetLabHomeRouters(TestNetLab& lab, const char* masquerade, const std::vector<std::string>& extra_lobby_args,
                           std::string* a, std::string* b) {
  const std::string net = lab.Add("net");
  *a = lab.Add("a");
  *b = lab.Add("b");
  const std::string ra = lab.Add("ra"), rb = lab.Add("rb");
  const std::string nat = std::string("table ip nat {\n  chain postrouting {\n"
                                      "    type nat hook postrouting priority 100; policy accept;\n"
                                      "    oifname \"wan0\" ") + masquerade + "\n  }\n}\n";
  // Bound to its one public address: a wildcard socket would answer B from
  // the address of B's side, which B's router does not expect.
  std::vector<std::string> lobby = {TestToolPath("fernhollow-lobby"), "--address", "5.9.1.1", "--port", "2994",
                                    "--nat-port", "61122", "--log", lab.dir() + "/lobby.log", "--exit-with-parent",
                                    "--max-seconds", "300"};
  lobby.insert(lobby.end(), extra_lobby_args.begin(), extra_lobby_args.end());
  // The chain stops at the first failure. Forwarding is switched on in all three namespaces that
  // pass packets between interfaces, and the lobby comes last, when the address it binds to
  // exists.
  return !net.empty() && !a->empty() && !b->empty() && !ra.empty() && !rb.empty() &&
         lab.Link(ra, "lan0", "10.80.1.1/24", *a, "eth0", "10.80.1.2/24") &&
         lab.Link(rb, "lan0", "10.80.2.1/24", *b, "eth0", "10.80.2.2/24") &&
         lab.Link(ra, "wan0", "5.9.1.2/24", net, "toa", "5.9.1.1/24") &&
         lab.Link(rb, "wan0", "5.9.2.2/24", net, "tob", "5.9.2.1/24") &&
         lab.Route(*a, {"default", "via", "10.80.1.1"}) && lab.Route(*b, {"default", "via", "10.80.2.1"}) &&
         lab.Route(ra, {"default", "via", "5.9.1.1"}) && lab.Route(rb, {"default", "via", "5.9.2.1"}) &&
         lab.Run(net, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}) &&
         lab.Run(ra, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}) &&
         lab.Run(rb, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}) && lab.Nft(ra, nat) && lab.Nft(rb, nat) &&
         lab.Start(net, lobby);
}
