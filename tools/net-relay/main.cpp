// A UDP relay that stands between the machines of a network game on this
// computer and gives each machine's link a delay, jitter, loss, duplicates
// and reordering, repeatably (a seed), changing over time:
//
//   net-relay --to HOST:PORT [--bind ADDRESS] [--port N] [--port-file FILE]
//             [--link [MACHINE][@SECONDS]=PROFILE]... [--control FILE] [--seed S]
//
// Machine 0 is the program at --to (the host of a game). The relay gives it a
// door: a UDP socket on the bind address (127.0.0.1) and --port (0: any; the
// port is printed and written to --port-file). Every other address that sends
// to a door becomes the next machine (1, 2, ... in the order they first
// send) with a door of its own. A datagram from machine a that arrives at
// machine b's door leaves from a's door to b's address: each machine sees
// every other at that one's door, so what the host hands out as a player's
// address (and a guest's connection to another guest, as when one takes the
// host's place) goes through the relay too.
//
// PROFILE: key=value pairs separated by commas (see NetRelayLinks.h): delay
// and jitter (ms), loss, dup and reorder (percent), hold (ms); "out." or
// "in." before a key sets one direction only. Without a machine a change is
// every machine's; without a time it holds from the start. --control names a
// file the relay watches: each line added to it is one more change, from the
// moment it is read unless it has its own time.
//
// Runs until SIGINT or SIGTERM, then prints what each link did.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <queue>
#include <string>
#include <vector>

#include "NetRelayLinks.h"

namespace {

const char kUsage[] =
    "usage: net-relay --to HOST:PORT [--bind ADDRESS] [--port N] [--port-file FILE]\n"
    "                 [--link [MACHINE][@SECONDS]=PROFILE]... [--control FILE] [--seed S]\n"
    "  PROFILE: delay=MS,jitter=MS,loss=PCT,dup=PCT,reorder=PCT,hold=MS (\"out.\" or \"in.\" before a key:\n"
    "  one direction); machine 0 is the program at --to, the others are numbered as they first send.\n";

const int kMaxMachines = 64;
const size_t kMaxDatagram = 65536;
// Datagrams on their way at once; beyond, new ones are dropped (and counted).
const size_t kMaxQueued = 200000;
const int kControlCheckMs = 100;

volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

using Clock = std::chrono::steady_clock;

struct Counts {
  unsigned long long sent = 0, dropped = 0, duplicated = 0, reordered = 0;
};

struct Machine {
  sockaddr_in address{};  // the program's own socket
  int door = -1;          // our socket that stands for it
  std::uint16_t door_port = 0;
  Counts out;
};

struct Pending {
  double due_ms;
  unsigned long long order;
  int from, to;
  std::vector<unsigned char> data;
  bool operator>(const Pending& o) const { return due_ms != o.due_ms ? due_ms > o.due_ms : order > o.order; }
};

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

std::string Text(const sockaddr_in& a) {
  char ip[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &a.sin_addr, ip, sizeof(ip));
  return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

bool ParseAddress(const std::string& text, sockaddr_in* out) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &a.sin_addr) != 1) return false;
  char* end = nullptr;
  const long port = strtol(text.c_str() + colon + 1, &end, 10);
  if (*end != 0 || port < 1 || port > 65535) return false;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  *out = a;
  return true;
}

class Relay {
 public:
  Relay(std::uint64_t seed, const std::string& bind, const std::string& control)
      : links_(seed), bind_(bind), control_(control), start_(Clock::now()) {}
  ~Relay() {
    for (Machine& m : machines_) {
      if (m.door >= 0) close(m.door);
    }
  }

  NetRelayLinks& links() { return links_; }

  // Machine 0 with its door on the port; false with the reason printed.
  bool Open(const sockaddr_in& target, std::uint16_t port, const std::string& port_file) {
    if (AddMachine(target, port) != 0) return false;
    if (!port_file.empty()) {
      const std::string tmp = port_file + ".tmp";
      FILE* f = fopen(tmp.c_str(), "w");
      if (!f || fprintf(f, "%u\n", machines_[0].door_port) < 0 || fclose(f) != 0 ||
          rename(tmp.c_str(), port_file.c_str()) != 0) {
        fprintf(stderr, "net-relay: cannot write %s: %s\n", port_file.c_str(), strerror(errno));
        return false;
      }
    }
    LogProfiles(0);
    return true;
  }

  void Run() {
    std::vector<unsigned char> buffer(kMaxDatagram);
    double last_log_s = 0;
    double next_control_ms = 0;
    while (!g_stop) {
      const double now = NowMs();
      if (now >= next_control_ms) {
        ReadControl(now / 1000.0);
        next_control_ms = now + kControlCheckMs;
      }
      if (links_.ChangesBetween(last_log_s, now / 1000.0)) LogProfiles(now / 1000.0);
      last_log_s = now / 1000.0;
      SendDue(now);
      int wait = static_cast<int>(next_control_ms - now) + 1;
      if (!queue_.empty()) wait = std::min(wait, std::max(0, static_cast<int>(queue_.top().due_ms - now) + 1));
      std::vector<pollfd> fds;
      for (const Machine& m : machines_) fds.push_back({m.door, POLLIN, 0});
      const int n = poll(fds.data(), fds.size(), wait);
      if (n < 0 && errno != EINTR) {
        perror("net-relay: poll");
        return;
      }
      for (size_t i = 0; n > 0 && i < fds.size(); i++) {
        if (fds[i].revents & POLLIN) Drain(static_cast<int>(i), &buffer);
      }
    }
  }

  void Report() const {
    for (size_t i = 0; i < machines_.size(); i++) {
      const Counts& c = machines_[i].out;
      printf("relay: machine %zu sent %llu datagrams: %llu dropped, %llu duplicated, %llu reordered\n", i, c.sent,
             c.dropped, c.duplicated, c.reordered);
    }
    printf("relay: %llu datagrams dropped as too many were on their way\n", overflow_);
    fflush(stdout);
  }

 private:
  double NowMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - start_).count(); }

  int AddMachine(const sockaddr_in& address, std::uint16_t port) {
    if (static_cast<int>(machines_.size()) >= kMaxMachines) return -1;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      perror("net-relay: socket");
      return -1;
    }
    const int size = 4 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    inet_pton(AF_INET, bind_.c_str(), &local.sin_addr);
    socklen_t len = sizeof(local);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
      fprintf(stderr, "net-relay: cannot bind %s:%u: %s\n", bind_.c_str(), port, strerror(errno));
      close(fd);
      return -1;
    }
    Machine m;
    m.address = address;
    m.door = fd;
    m.door_port = ntohs(local.sin_port);
    machines_.push_back(m);
    printf("relay: machine %zu at %s through %s\n", machines_.size() - 1, Text(address).c_str(), Text(local).c_str());
    if (machines_.size() > 1) LogProfile(static_cast<int>(machines_.size()) - 1, NowMs() / 1000.0);
    fflush(stdout);
    return static_cast<int>(machines_.size()) - 1;
  }

  int MachineOf(const sockaddr_in& from) const {
    for (size_t i = 0; i < machines_.size(); i++) {
      if (SameAddress(machines_[i].address, from)) return static_cast<int>(i);
    }
    return -1;
  }

  void Drain(int door, std::vector<unsigned char>* buffer) {
    for (;;) {
      sockaddr_in from{};
      socklen_t len = sizeof(from);
      const ssize_t got = recvfrom(machines_[static_cast<size_t>(door)].door, buffer->data(), buffer->size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &len);
      if (got < 0) return;
      int sender = MachineOf(from);
      if (sender < 0) sender = AddMachine(from, 0);
      // A machine writing to its own door has nobody there.
      if (sender < 0 || sender == door) continue;
      Machine& m = machines_[static_cast<size_t>(sender)];
      const double now = NowMs();
      const NetRelayFate fate = links_.Route(sender, door, now);
      m.out.sent++;
      if (fate.copies == 0) m.out.dropped++;
      if (fate.copies == 2) m.out.duplicated++;
      if (fate.reordered) m.out.reordered++;
      for (int c = 0; c < fate.copies; c++) {
        if (queue_.size() >= kMaxQueued) {
          overflow_++;
          continue;
        }
        queue_.push(Pending{fate.due_ms[c], order_++, sender, door,
                            std::vector<unsigned char>(buffer->begin(), buffer->begin() + got)});
      }
    }
  }

  void SendDue(double now) {
    while (!queue_.empty() && queue_.top().due_ms <= now) {
      const Pending& p = queue_.top();
      const Machine& from = machines_[static_cast<size_t>(p.from)];
      const Machine& to = machines_[static_cast<size_t>(p.to)];
      // A machine that is gone refuses it; a full buffer drops it, as a link would.
      sendto(from.door, p.data.data(), p.data.size(), 0, reinterpret_cast<const sockaddr*>(&to.address),
             sizeof(to.address));
      queue_.pop();
    }
  }

  // The lines added to the control file since it was last read.
  void ReadControl(double now_s) {
    if (control_.empty()) return;
    std::ifstream in(control_);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
      if (n++ < control_lines_) continue;
      control_lines_ = n;
      if (line.empty() || line[0] == '#') continue;
      NetRelayChange c;
      std::string why;
      if (!NetRelayParseChange(line, &c, &why)) {
        fprintf(stderr, "net-relay: %s: %s\n", control_.c_str(), why.c_str());
        continue;
      }
      links_.Add(c, now_s);
      printf("relay: %.1f s: change \"%s\"\n", now_s, line.c_str());
      fflush(stdout);
    }
  }

  void LogProfile(int machine, double now_s) {
    const std::string who = machine >= 0 ? "machine " + std::to_string(machine) : "machines to come";
    printf("relay: %.1f s: %s: %s\n", now_s, who.c_str(), NetRelayDescribe(links_.ProfileAt(machine, now_s)).c_str());
  }

  // Every known machine's link, and the one of machines to come that no
  // change names.
  void LogProfiles(double now_s) {
    for (size_t i = 0; i < machines_.size(); i++) LogProfile(static_cast<int>(i), now_s);
    LogProfile(-1, now_s);
    fflush(stdout);
  }

  NetRelayLinks links_;
  std::string bind_, control_;
  Clock::time_point start_;
  std::vector<Machine> machines_;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue_;
  unsigned long long order_ = 0, overflow_ = 0;
  size_t control_lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string to, bind = "127.0.0.1", port_file, control;
  long port = 0;
  std::uint64_t seed = 1;
  std::vector<NetRelayChange> changes;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool v = i + 1 < argc;
    std::string why;
    if (a == "--to" && v) {
      to = argv[++i];
    } else if (a == "--bind" && v) {
      bind = argv[++i];
    } else if (a == "--port" && v) {
      port = strtol(argv[++i], nullptr, 10);
    } else if (a == "--port-file" && v) {
      port_file = argv[++i];
    } else if (a == "--control" && v) {
      control = argv[++i];
    } else if (a == "--seed" && v) {
      seed = strtoull(argv[++i], nullptr, 10);
    } else if (a == "--link" && v) {
      NetRelayChange c;
      if (!NetRelayParseChange(argv[++i], &c, &why)) {
        fprintf(stderr, "net-relay: %s\n%s", why.c_str(), kUsage);
        return 2;
      }
      changes.push_back(c);
    } else {
      fputs(kUsage, a == "--help" ? stdout : stderr);
      return a == "--help" ? 0 : 2;
    }
  }
  sockaddr_in target{};
  in_addr probe{};
  if (!ParseAddress(to, &target) || port < 0 || port > 65535 || inet_pton(AF_INET, bind.c_str(), &probe) != 1) {
    fputs(kUsage, stderr);
    return 2;
  }
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  Relay relay(seed, bind, control);
  for (const NetRelayChange& c : changes) relay.links().Add(c, 0);
  if (!relay.Open(target, static_cast<std::uint16_t>(port), port_file)) return 1;
  relay.Run();
  relay.Report();
  return 0;
}
