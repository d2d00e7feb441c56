/*
 * Keeps waiting connections in one list, oldest first, and names those to close; the closing is
 * left to the caller. Add appends at the back, Said and Remove take one entry out, and Expired
 * sweeps out the overdue. SecondsToNext reads only the front entry, so the times passed to Add
 * must not go backwards.
 */
#include "MpSystemHelloWatch.h"

#include "EngDebug.h"
#include "MpNetAddressBudget.h"

MpSystemHelloWatch::MpSystemHelloWatch(const char* name, size_t capacity) : name_(name ? name : "?"), capacity_(capacity) {}

bool MpSystemHelloWatch::Add(const MpNetGuid& guid, const MpNetSystemAddress& address, double now) {
  // A GUID added again loses its old entry first, so it is listed once and does not count against
  // its own address.
  Remove(guid);
  const std::uint32_t ip = address.GetBinaryAddressHostOrder();
  size_t of_address = 0;
  for (const Entry& e : waiting_)
    if (e.address.GetBinaryAddressHostOrder() == ip) of_address++;
  // The new connection is not in the count yet: with 4 waiting from one IP, whatever their ports,
  // the fifth is refused.
  const char* bound = of_address >= MPS_HELLO_PER_ADDRESS ? "its address's" : waiting_.size() >= capacity_ ? "all" : nullptr;
  if (bound) {
    char text[MPNET_ADDRESS_TEXT_SIZE];
    if (MpNetWarningAllowed(ip, "a connection over the bound of those without a hello"))
      DebugWarning(__PRETTY_FUNCTION__, "%s> Closing the connection of %s: %s connections without a hello are many.",
                   name_, address.ToString(true, text, sizeof(text)), bound);
    return false;
  }
  waiting_.push_back({guid, address, now});
  return true;
}

bool MpSystemHelloWatch::Said(const MpNetGuid& guid) {
  const size_t before = waiting_.size();
  Remove(guid);
  return waiting_.size() != before;
}

void MpSystemHelloWatch::Remove(const MpNetGuid& guid) {
  for (size_t i = 0; i < waiting_.size(); i++) {
    if (waiting_[i].guid == guid) {
      // Erasing shifts the later entries down and so keeps the arrival order.
      waiting_.erase(waiting_.begin() + static_cast<long>(i));
      return;
    }
  }
}

bool MpSystemHelloWatch::IsWaiting(const MpNetGuid& guid) const {
  for (const Entry& e : waiting_)
    if (e.guid == guid) return true;
  return false;
}

std::vector<MpNetGuid> MpSystemHelloWatch::Expired(double now) {
  std::vector<MpNetGuid> out;
  size_t kept = 0;
  for (const Entry& e : waiting_) {
    if (now - e.since < MPS_HELLO_SECONDS) {
      // Compacts in place: kept never passes the entry being read, so no unread entry is
      // overwritten.
      waiting_[kept++] = e;
      continue;
    }
    out.push_back(e.guid);
    char text[MPNET_ADDRESS_TEXT_SIZE];
    if (MpNetWarningAllowed(e.address.GetBinaryAddressHostOrder(), "a connection without a hello"))
      DebugWarning(__PRETTY_FUNCTION__, "%s> Closing the connection of %s: no hello within %d s.", name_,
                   e.address.ToString(true, text, sizeof(text)), static_cast<int>(MPS_HELLO_SECONDS));
  }
  waiting_.resize(kept);
  return out;
}

std::vector<MpNetGuid> MpSystemHelloWatch::TakeAll() {
  std::vector<MpNetGuid> out;
  for (const Entry& e : waiting_) out.push_back(e.guid);
  waiting_.clear();
  return out;
}

double MpSystemHelloWatch::SecondsToNext(double now) const {
  if (waiting_.empty()) return -1;
  // The first to come is the first to run out.
  const double left = waiting_.front().since + MPS_HELLO_SECONDS - now;
  // Clamped so that overdue never looks like the -1 of an empty list: since 100, now 103 gives 7,
  // now 112 gives 0.
  return left > 0 ? left : 0;
}
