// What a stranger can repeat, bounded per source address: a token bucket
// for work (messages, handshakes) and a limiter for log lines, both keyed by
// the IPv4 address (host order) so that a reconnect starts nothing afresh.
// The servers (lobby, punch-through facilitator) and the peer layer use
// them for everything another system can make them do or log.
//
// Time is given, in seconds of any steady clock. Not thread-safe: each user
// holds its own under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

// A budget of rate units a second, holding at most burst: Take spends one
// unit when there is one.
struct MpNetTokenBucket {
  double tokens = -1;  // -1: not used yet (full)
  double time = 0;
  bool Take(double rate, double burst, double now, double cost = 1.0);
  // Full again (nothing spent that has not come back by now).
  bool IsFull(double rate, double burst, double now) const;
};

// Token buckets of many addresses (or of any other 64-bit keys, such as an
// address with its port), at most max_addresses of them: when that many are
// in use, buckets that are full again are forgotten first; when none is, the
// new address shares one overflow bucket (so a flood of addresses cannot
// grow the table).
// With max_per_group, the keys that are equal above their low group_shift
// bits (the ports of one address) hold at most that many buckets; the
// group's further keys share one overflow bucket of the group's own, so
// that one address cannot fill the table and push everyone else into the
// common overflow.
class MpNetAddressBudgets {
 public:
  MpNetAddressBudgets(double rate, double burst, size_t max_addresses = 16384, size_t max_per_group = 0,
                      unsigned group_shift = 0);
  bool Take(std::uint64_t address, double now, double cost = 1.0);
  // Forgets the buckets that are full again.
  void Sweep(double now);
  size_t Size() const { return buckets_.size(); }
  void SetRate(double rate, double burst) {
    rate_ = rate;
    burst_ = burst;
  }

 private:
  struct Group {
    size_t buckets = 0;
    MpNetTokenBucket overflow;
  };
  // A sweep when a new key finds no room, at most as often as a bucket can
  // become full again: a stream of new keys does not go over the table each.
  void SweepForRoom(double now);

  double rate_, burst_;
  size_t max_addresses_, max_per_group_;
  unsigned group_shift_;
  std::unordered_map<std::uint64_t, MpNetTokenBucket> buckets_;
  std::unordered_map<std::uint64_t, Group> groups_;  // with max_per_group only
  MpNetTokenBucket overflow_;
  double last_sweep_ = 0;
  bool swept_ = false;
};

// Log lines about an address: at most lines_per_interval lines an interval
// (which starts with the address's first line), the rest counted. Flush
// reports each address whose interval has ended with lines left out: the
// count and the note of the last one left out. At most max_addresses are
// followed; beyond them lines are counted under address 0.
class MpNetLogLimiter {
 public:
  MpNetLogLimiter(int lines_per_interval, double interval, size_t max_addresses = 4096);
  // True when the line may be logged now; otherwise it is counted, with its
  // note (may be null) as the last one left out.
  bool Allow(std::uint32_t address, double now, const char* note = nullptr);
  typedef std::function<void(std::uint32_t address, long count, double seconds, const std::string& last_note)> Report;
  // Reports and forgets the intervals that ended by now (every interval when
  // all is set, at the end of a run).
  void Flush(double now, const Report& report, bool all = false);
  double Interval() const { return interval_; }

 private:
  struct Entry {
    double start = 0;
    int lines = 0;
    long left_out = 0;
    std::string note;
  };
  int lines_;
  double interval_;
  size_t max_addresses_;
  std::unordered_map<std::uint32_t, Entry> entries_;
};

// An address (host order) as dotted text, for the log.
std::string MpNetAddressText(std::uint32_t address);

// The peer layer's own warnings about what other systems sent (bad
// datagrams, messages it drops), bounded per source address: a few lines a
// minute of real time, then one line with their count. Any thread.
bool MpNetWarningAllowed(std::uint32_t address, const char* note);
// Logs the counts of the minutes that ended (all: every count, now).
void MpNetWarningFlush(bool all = false);
