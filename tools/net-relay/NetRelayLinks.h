// The links of net-relay: what happens to each datagram between two machines
// (kept apart from the sockets so that it can be tested on its own).
//
// Every machine has one access link with two directions: out (what it sends)
// and in (what it receives). A datagram from machine a to machine b crosses
// a's link out, then b's link in. In each direction a profile says:
// - delay: a fixed delay (ms), plus jitter: up to that much more or less,
//   drawn per datagram (never below 0);
// - loss: the share of datagrams dropped (percent);
// - dup: the share sent twice (percent), each copy with its own delay;
// - reorder: the share that leave outside the link's order (percent), held
//   back a further 0 to hold ms (50 by default), so that later ones overtake
//   them. Every other datagram keeps its order on its path: it never leaves
//   before one sent earlier from the same machine to the same machine.
//
// A link changes its profile over time: each change names a machine (or
// every machine) and the time it starts (seconds after the relay started);
// at any moment a machine's profile is the last change for it (or for every
// machine) that has started, given later winning at equal times.
//
// The draws come from a generator per path (from one machine to another),
// seeded from the relay's seed, so that a path's datagrams meet the same
// fates in every run with the same seed, whatever the other paths carry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct NetRelayDirection {
  double delay_ms = 0, jitter_ms = 0, hold_ms = 50;
  double loss = 0, dup = 0, reorder = 0;  // percent
};

struct NetRelayProfile {
  NetRelayDirection out, in;
};

// A profile from "key=value,..." with the keys delay, jitter, loss, dup,
// reorder and hold, each for both directions, or prefixed "out." or "in."
// for one. An empty text is a clean link. False with *why set when a key is
// unknown or a value is not a number in its range (percentages 0 to 100,
// times 0 to 600000 ms).
bool NetRelayParseProfile(const std::string& text, NetRelayProfile* out, std::string* why);

// One change of a link: "[MACHINE][@SECONDS]=PROFILE"; machine -1 is every
// machine, at -1 "when read". False with *why set when it is not one.
struct NetRelayChange {
  int machine = -1;
  double at = -1;
  NetRelayProfile profile;
};
bool NetRelayParseChange(const std::string& text, NetRelayChange* out, std::string* why);

// A profile as one line of text, for the relay's log.
std::string NetRelayDescribe(const NetRelayProfile& p);

// What becomes of one datagram: 0, 1 or 2 copies, each leaving at its time
// (ms after the relay started).
struct NetRelayFate {
  int copies = 0;
  double due_ms[2] = {0, 0};
  bool reordered = false;
};

class NetRelayLinks {
 public:
  explicit NetRelayLinks(std::uint64_t seed) : seed_(seed) {}

  // A change from the given time on (its own at when it has one, else now_s).
  void Add(const NetRelayChange& change, double now_s);
  // The profile of the machine's link at the time (machine -1: of a machine
  // that no change names).
  NetRelayProfile ProfileAt(int machine, double at_s) const;
  // Whether a change starts in (after_s, until_s]: the caller logs the new profiles.
  bool ChangesBetween(double after_s, double until_s) const;

  // The fate of a datagram sent now from machine from to machine to.
  NetRelayFate Route(int from, int to, double now_ms);

 private:
  struct Generator {
    std::uint64_t state = 0;
    double Next();  // uniform in [0, 1)
  };
  struct Path {
    Generator random;
    double last_due_ms = 0;  // the last in-order departure
  };
  Path& PathOf(int from, int to);

  std::uint64_t seed_;
  std::vector<std::pair<double, NetRelayChange>> changes_;  // in the order given
  std::map<std::pair<int, int>, Path> paths_;
};
