/*
 * Rations work and log lines per key with token buckets and line counters held in bounded hash
 * tables. A budget request finds or creates its key's bucket; when the group or the table is still
 * full after a sweep, it is charged to a shared overflow bucket instead. The log limiter counts
 * lines in one call and reports and erases finished intervals in another. Both classes take the
 * time from the caller and hold no lock, while the warning functions at the end read the steady
 * clock and guard one shared limiter with a mutex.
 */
#include "MpNetAddressBudget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "EngDebug.h"

bool MpNetTokenBucket::Take(double rate, double burst, double now, double cost) {
  // Negative marks an unused bucket, which starts full; spending cannot bring it back below zero,
  // because a cost above the balance is refused.
  if (tokens < 0) {
    tokens = burst;
    time = now;
  }
  // A time earlier than the last one adds nothing. With rate 2 and burst 10, 3 tokens become
  // min(10, 3 + 8) = 10 after 4 s.
  if (now > time) {
    tokens = std::min(burst, tokens + (now - time) * rate);
    time = now;
  }
  if (tokens < cost) return false;
  tokens -= cost;
  return true;
}

bool MpNetTokenBucket::IsFull(double rate, double burst, double now) const {
  // Works out the refill without storing it. A full bucket can be forgotten without loss, since a
  // new one starts full as well.
  return tokens < 0 || tokens + (now > time ? (now - time) * rate : 0) >= burst;
}

MpNetAddressBudgets::MpNetAddressBudgets(double rate, double burst, size_t max_addresses, size_t max_per_group,
                                         unsigned group_shift)
    : rate_(rate),
      burst_(burst),
      max_addresses_(max_addresses),
      max_per_group_(max_per_group),
      group_shift_(group_shift) {}

bool MpNetAddressBudgets::Take(std::uint64_t address, double now, double cost) {
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    const std::uint64_t group = address >> group_shift_;
    if (max_per_group_) {
      auto g = groups_.find(group);
      if (g != groups_.end() && g->second.buckets >= max_per_group_) {
        SweepForRoom(now);
        // The sweep may have erased this group, which would leave the old iterator dangling, so it
        // is looked up again.
        g = groups_.find(group);
        if (g != groups_.end() && g->second.buckets >= max_per_group_)
          return g->second.overflow.Take(rate_, burst_, now, cost);
      }
    }
    if (buckets_.size() >= max_addresses_) SweepForRoom(now);
    if (buckets_.size() >= max_addresses_) return overflow_.Take(rate_, burst_, now, cost);
    it = buckets_.emplace(address, MpNetTokenBucket()).first;
    // Has to match the number of this group's keys in buckets_; Sweep takes one off for each
    // bucket it erases.
    if (max_per_group_) groups_[group].buckets++;
  }
  return it->second.Take(rate_, burst_, now, cost);
}

void MpNetAddressBudgets::SweepForRoom(double now) {
  // The time one token takes to come back, at most 1 s: rate 200 gives 0.005 s, rate 0.5 gives 1
  // s.
  const double interval = rate_ > 0 ? std::min(1.0, 1.0 / rate_) : 1.0;
  if (swept_ && now - last_sweep_ < interval) return;
  Sweep(now);
}

void MpNetAddressBudgets::Sweep(double now) {
  swept_ = true;
  last_sweep_ = now;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (!it->second.IsFull(rate_, burst_, now)) {
      ++it;
      continue;
    }
    if (max_per_group_) {
      auto g = groups_.find(it->first >> group_shift_);
      if (g != groups_.end() && g->second.buckets > 0) g->second.buckets--;
    }
    it = buckets_.erase(it);
  }
  // A group without buckets stays until its overflow is full again; erasing it sooner would give
  // its keys a fresh burst.
  for (auto g = groups_.begin(); g != groups_.end();)
    g = g->second.buckets == 0 && g->second.overflow.IsFull(rate_, burst_, now) ? groups_.erase(g) : std::next(g);
}

MpNetLogLimiter::MpNetLogLimiter(int lines_per_interval, double interval, size_t max_addresses)
    : lines_(lines_per_interval), interval_(interval), max_addresses_(max_addresses) {}

bool MpNetLogLimiter::Allow(std::uint32_t address, double now, const char* note) {
  auto it = entries_.find(address);
  if (it != entries_.end() && now - it->second.start >= interval_ && it->second.left_out == 0) {
    // A quiet address starts a new interval at once; one with lines left out
    // waits for its count to be reported by Flush.
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    // The entry for address 0 may come on top of the limit, so the table can reach max_addresses_
    // + 1. The second lookup is needed because the key may just have changed.
    if (entries_.size() >= max_addresses_) address = 0;
    it = entries_.find(address);
    if (it == entries_.end()) {
      Entry e;
      e.start = now;
      it = entries_.emplace(address, e).first;
    }
  }
  Entry& e = it->second;
  if (e.lines < lines_) {
    e.lines++;
    return true;
  }
  e.left_out++;
  e.note = note ? note : "";
  return false;
}

void MpNetLogLimiter::Flush(double now, const Report& report, bool all) {
  // Reported in address order, so that a log reads the same every run.
  std::vector<std::uint32_t> ended;
  for (const auto& it : entries_)
    if (all || now - it.second.start >= interval_) ended.push_back(it.first);
  std::sort(ended.begin(), ended.end());
  // Walks the copied addresses, because erasing during the walk over entries_ would invalidate its
  // iterator. Intervals with nothing left out are erased without a report.
  for (std::uint32_t address : ended) {
    const Entry& e = entries_[address];
    if (e.left_out > 0 && report) report(address, e.left_out, std::max(0.0, now - e.start), e.note);
    entries_.erase(address);
  }
}

std::string MpNetAddressText(std::uint32_t a) {
  char text[16];
  snprintf(text, sizeof(text), "%u.%u.%u.%u", (a >> 24) & 255u, (a >> 16) & 255u, (a >> 8) & 255u, a & 255u);
  return text;
}

namespace {

std::mutex& WarningLock() {
  static std::mutex lock;
  return lock;
}

MpNetLogLimiter& WarningLimiter() {
  static MpNetLogLimiter limiter(5, 60.0);
  return limiter;
}

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool MpNetWarningAllowed(std::uint32_t address, const char* note) {
  std::lock_guard<std::mutex> g(WarningLock());
  return WarningLimiter().Allow(address, RealSeconds(), note);
}

void MpNetWarningFlush(bool all) {
  // Called by every peer's housekeeping: a look once a second is enough.
  static std::atomic<double> next_look{0};
  const double now = RealSeconds();
  // Two threads may both get past this check; that is harmless, as Flush erases under the lock
  // what it reports, so a count is not logged twice.
  if (!all && now < next_look.load(std::memory_order_relaxed)) return;
  next_look.store(now + 1.0, std::memory_order_relaxed);
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> g(WarningLock());
    WarningLimiter().Flush(RealSeconds(), [&](std::uint32_t a, long n, double seconds, const std::string& last) {
      char line[256];
      snprintf(line, sizeof(line), "MpNet> %ld more warnings about %s in the last %.0f s (the last: %s).", n,
               MpNetAddressText(a).c_str(), seconds, last.c_str());
      lines.push_back(line);
    }, all);
  }
  // Logged after the lock is released, so that slow output does not hold up threads in
  // MpNetWarningAllowed.
  for (const std::string& l : lines) DebugWarning(__PRETTY_FUNCTION__, "%s", l.c_str());
}
