// The connections other systems made to one of our peers that have not yet
// proved themselves. A connection is a stranger's until it says the hello
// its protocol expects first (a lobby player's join step, a direct guest's
// join); a stranger's connection holds little, and not for long:
// - it has MPS_HELLO_SECONDS of real time to say its hello, then its owner
//   closes it;
// - one address holds at most MPS_HELLO_PER_ADDRESS such connections, and
//   all addresses together at most the watch's capacity; a connection
//   beyond either bound is closed at once. The ones already waiting keep
//   their time, so that a flood of new connections cannot push out a player
//   whose hello is on its way.
// The owner reports every new incoming connection (Add), the hello (Said),
// the end of a connection (Remove), and closes what Add and Expired hand
// back. Drops are logged under the owner's name, a few lines a minute for
// an address (MpNetWarningAllowed). Time is real time in seconds, given by
// the owner (strangers do not follow the engine clock). Not thread-safe.
#pragma once

#include <cstddef>
#include <vector>

#include "MpNetTypes.h"

enum {
  // Generous: a join on a link of 300 ms each way that loses one datagram in
  // twenty was seen to take over 4 s, its resends waiting longer each time.
  MPS_HELLO_SECONDS = 10,
  MPS_HELLO_PER_ADDRESS = 4,
  MPS_HELLO_CAPACITY = 48,  // a game host's or a lobby player's peer
};

class MpSystemHelloWatch {
 public:
  // name: the owner's log tag ("MPDG", ...), kept as a pointer.
  explicit MpSystemHelloWatch(const char* name, size_t capacity = MPS_HELLO_CAPACITY);

  // A new incoming connection; false when it is over a bound and must be
  // closed now (it is not watched then).
  bool Add(const MpNetGuid& guid, const MpNetSystemAddress& address, double now);
  // The connection said its hello: true when it was waiting (it is no
  // longer watched).
  bool Said(const MpNetGuid& guid);
  // The connection ended.
  void Remove(const MpNetGuid& guid);
  bool IsWaiting(const MpNetGuid& guid) const;
  // The connections whose time ran out by now, no longer watched: the
  // owner closes them.
  std::vector<MpNetGuid> Expired(double now);
  // Every connection still waiting, no longer watched (the owner closes
  // them, as when it hands its peer over).
  std::vector<MpNetGuid> TakeAll();
  // Real seconds until the first time runs out (0: now), -1 with none waiting.
  double SecondsToNext(double now) const;
  size_t Size() const { return waiting_.size(); }

 private:
  struct Entry {
    MpNetGuid guid;
    MpNetSystemAddress address;
    double since;
  };
  const char* name_;
  size_t capacity_;
  std::vector<Entry> waiting_;  // in the order they came
};
