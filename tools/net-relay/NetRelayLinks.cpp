/*
 * Turns text settings into timed link changes and decides, datagram by datagram, when each copy
 * leaves or whether it is lost. Parsed changes go into one list through Add; Route looks up the
 * sender's outgoing and the receiver's incoming settings there and combines them with random
 * draws. Each ordered pair of machines keeps its own generator and last departure time, created on
 * first use, so results depend on the order of Route calls within a pair but not on other pairs.
 */
#include "NetRelayLinks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

const double kMaxMs = 600000.0;

// strtod stops at the first character it cannot use, so the end check refuses "5ms"; the finite
// check is needed because it also reads "nan" and "inf". On failure *out keeps its old value.
bool ReadNumber(const std::string& text, double low, double high, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < low || v > high) return false;
  *out = v;
  return true;
}

// Sets one key of a direction; false when the key or the value is refused.
bool SetKey(NetRelayDirection* d, const std::string& key, const std::string& value) {
  struct Key {
    const char* name;
    double NetRelayDirection::*field;
    double high;
  };
  static const Key kKeys[] = {
      {"delay", &NetRelayDirection::delay_ms, kMaxMs}, {"jitter", &NetRelayDirection::jitter_ms, kMaxMs},
      {"hold", &NetRelayDirection::hold_ms, kMaxMs},   {"loss", &NetRelayDirection::loss, 100},
      {"dup", &NetRelayDirection::dup, 100},           {"reorder", &NetRelayDirection::reorder, 100},
  };
  for (const Key& k : kKeys) {
    if (key == k.name) return ReadNumber(value, 0, k.high, &(d->*k.field));
  }
  return false;
}

// Advances *x by a fixed step and returns a scrambled copy, so the state itself stays a plain
// counter.
std::uint64_t SplitMix(std::uint64_t* x) {
  std::uint64_t z = (*x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string DescribeDirection(const NetRelayDirection& d) {
  char line[200];
  snprintf(line, sizeof(line), "delay %.0f +- %.0f ms, loss %g %%, dup %g %%, reorder %g %% (hold %.0f ms)",
           d.delay_ms, d.jitter_ms, d.loss, d.dup, d.reorder, d.hold_ms);
  return line;
}

}  // namespace

bool NetRelayParseProfile(const std::string& text, NetRelayProfile* out, std::string* why) {
  // Filled apart from *out, which stays untouched on failure. Settings apply left to right:
  // "delay=50,out.delay=80" gives 80 out and 50 in.
  NetRelayProfile p;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) {
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    // An item without '=' gets an empty value, which ReadNumber refuses.
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    bool out_side = true, in_side = true;
    if (key.compare(0, 4, "out.") == 0) {
      in_side = false;
      key.erase(0, 4);
    } else if (key.compare(0, 3, "in.") == 0) {
      out_side = false;
      key.erase(0, 3);
    }
    if ((out_side && !SetKey(&p.out, key, value)) || (in_side && !SetKey(&p.in, key, value))) {
      *why = "bad link setting \"" + item + "\"";
      return false;
    }
  }
  *out = p;
  return true;
}

bool NetRelayParseChange(const std::string& text, NetRelayChange* out, std::string* why) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) {
    *why = "a link change is [MACHINE][@SECONDS]=PROFILE: \"" + text + "\"";
    return false;
  }
  // A profile's own keys have '=' too: the head ends at the first one only
  // when it is a machine and time, else the whole text is a profile.
  const std::string head = text.substr(0, eq);
  NetRelayChange c;
  std::string profile = text.substr(eq + 1);
  // "2@30=loss=5" has the head "2@30" and the profile "loss=5"; "loss=5" has letters before its
  // first '=', so all of it is the profile.
  if (head.find_first_not_of("0123456789@.") != std::string::npos) {
    profile = text;
  } else {
    const size_t at = head.find('@');
    const std::string machine = head.substr(0, at);
    double m = 0;
    if (!machine.empty()) {
      if (!ReadNumber(machine, 0, 63, &m) || m != std::floor(m)) {
        *why = "bad machine number \"" + machine + "\"";
        return false;
      }
      c.machine = static_cast<int>(m);
    }
    if (at != std::string::npos && !ReadNumber(head.substr(at + 1), 0, 1e6, &c.at)) {
      *why = "bad time \"" + head.substr(at + 1) + "\"";
      return false;
    }
  }
  if (!NetRelayParseProfile(profile, &c.profile, why)) return false;
  *out = c;
  return true;
}

std::string NetRelayDescribe(const NetRelayProfile& p) {
  return "out " + DescribeDirection(p.out) + "; in " + DescribeDirection(p.in);
}

void NetRelayLinks::Add(const NetRelayChange& change, double now_s) {
  NetRelayChange c = change;
  // Fixes the start time now, so that stored times are comparable; the pair's first is the same
  // time.
  if (c.at < 0) c.at = now_s;
  changes_.emplace_back(c.at, c);
}

NetRelayProfile NetRelayLinks::ProfileAt(int machine, double at_s) const {
  const NetRelayChange* best = nullptr;
  for (const auto& e : changes_) {
    const NetRelayChange& c = e.second;
    if (c.at > at_s || (c.machine >= 0 && c.machine != machine)) continue;
    // Later in time wins; at equal times the one given later.
    if (!best || c.at >= best->at) best = &c;
  }
  // The winning profile replaces the earlier one whole: after "delay=50", a later "loss=5" leaves
  // no delay.
  return best ? best->profile : NetRelayProfile();
}

bool NetRelayLinks::ChangesBetween(double after_s, double until_s) const {
  for (const auto& e : changes_) {
    // Open at the start, so calls that pass the previous until_s as after_s see each change once.
    if (e.first > after_s && e.first <= until_s) return true;
  }
  return false;
}

double NetRelayLinks::Generator::Next() {
  // Keeps the top 53 bits and divides by 2^53, so 1 is never reached: a loss of 100 drops
  // everything and 0 drops nothing.
  return static_cast<double>(SplitMix(&state) >> 11) * (1.0 / 9007199254740992.0);
}

NetRelayLinks::Path& NetRelayLinks::PathOf(int from, int to) {
  const auto key = std::make_pair(from, to);
  auto it = paths_.find(key);
  if (it == paths_.end()) {
    Path p;
    // Direction matters: 1 to 2 adds 133 to the seed product, 2 to 1 adds 263.
    std::uint64_t s = seed_ * 1000003u + static_cast<std::uint64_t>(from) * 131u + static_cast<std::uint64_t>(to);
    p.random.state = SplitMix(&s);
    it = paths_.emplace(key, p).first;
  }
  return it->second;
}

NetRelayFate NetRelayLinks::Route(int from, int to, double now_ms) {
  NetRelayFate fate;
  const double now_s = now_ms / 1000.0;
  const NetRelayDirection stages[2] = {ProfileAt(from, now_s).out, ProfileAt(to, now_s).in};
  Path& path = PathOf(from, to);
  Generator& random = path.random;
  int copies = 1;
  bool lost = false, reordered = false;
  double hold = 0;
  // Every datagram takes the same number of draws whatever becomes of it, so
  // that one datagram's fate does not shift the next one's.
  for (const NetRelayDirection& stage : stages) {
    const double l = random.Next() * 100.0, d = random.Next() * 100.0, r = random.Next() * 100.0;
    const double h = random.Next();
    // Either link can lose it: 10 percent on both loses about 19 percent overall. Duplication on
    // both still makes only two copies.
    if (l < stage.loss) lost = true;
    if (d < stage.dup) copies = 2;
    if (r < stage.reorder) {
      reordered = true;
      hold += h * stage.hold_ms;
    }
  }
  double delays[2] = {0, 0};
  for (double& delay : delays) {
    for (const NetRelayDirection& stage : stages) {
      const double j = (random.Next() * 2.0 - 1.0) * stage.jitter_ms;
      // Clamped per link: delay 20 with a draw of -30 gives 0, not -10.
      delay += std::max(0.0, stage.delay_ms + j);
    }
  }
  // Returns only after all twelve draws are taken.
  if (lost) return fate;
  fate.copies = copies;
  fate.reordered = reordered;
  for (int c = 0; c < copies; c++) {
    double due = now_ms + delays[c];
    if (reordered && c == 0) {
      // Outside the path's order: later datagrams may leave before it.
      due += hold;
    } else {
      // With the last departure at 130, a copy due at 120 waits until 130. A reordered first copy
      // skips this and leaves last_due_ms alone, so later datagrams don't wait for it.
      due = std::max(due, path.last_due_ms);
      path.last_due_ms = due;
    }
    fate.due_ms[c] = due;
  }
  return fate;
}
