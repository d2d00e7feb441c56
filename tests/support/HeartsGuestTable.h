// A guest's machine in a network game, for tests: the whole table (class
// Hearts, its own seat played by its script, no window) in a room without a
// network, fed its host's messages by the test; what its client sends to the
// host is recorded for the test to deliver. The clock is the test's.
#pragma once
#include <memory>
#include <vector>

#include "GameRules.h"
#include "Hearts.h"
#include "HeartsTestTable.h"
#include "MpPreGame.h"
#include "PlatformVars.h"

// The table's host: the layout the window's table has, so that a person's
// clicks land on cards; the moon popup and the scores show nothing.
class HeartsGuestHost : public HeartsTableHost {
 public:
  HeartsGuestHost();
  const PlatformVars* GetPlatformVars() override { return &pv_; }

 private:
  PlatformVars pv_;
};

struct HeartsGuestTable {
  // Joins as seat of a game of seats seats, humans of them people (the
  // room's players 0..humans-1, the host 0); left are room players who left
  // before the game (their seats are computer seats). With person the seat
  // is a person's (the test makes its moves), else its script's. 0 when the
  // table could not start its game.
  char Start(int seats, int humans, int seat, const GameRules& rules, const std::vector<int>& left = {},
             bool person = false);
  ~HeartsGuestTable();
  // One message of the host for this machine's client.
  char Take(const RecordedMessage& m);
  // The engine clock moves on by seconds, in steps the table's flights take.
  void Tick(double seconds);

  HeartsGuestHost host;
  std::unique_ptr<Hearts> table;
  std::unique_ptr<MpPreGameControl> room;
  std::vector<RecordedMessage> to_host;  // what this machine's client sent, in order
  int seat = -1;
};

// A host's server (its seats played by the test, as Step plays them) and a
// guest's table of seat 1, each side's messages reaching the other in
// order as the test lets them.
struct HeartsTwoMachines {
  HeartsTestTable host;
  HeartsGuestTable guest;
  size_t delivered = 0;  // the host's messages to seat 1 delivered
  size_t forwarded = 0;  // the guest's messages delivered to the host
  size_t sent_index = 0;
  // The moments a take-over may come: each message delivered, each time the
  // guest has sent what the host has not yet got, and the tick after it.
  size_t events = 0;
  size_t noted = 0;

  // The next message of the host to seat 1 not yet delivered; null when none.
  const RecordedMessage* Pending();
  void Deliver();
  // The guest's messages so far reach the host.
  void Forward();
  // One round of both machines: the host's messages so far are delivered
  // (the guest's table ticks after each), the guest's answers reach the
  // host, and the host's seats make their next move. Stops once events
  // reaches limit; false when the game is over.
  bool Round(size_t limit);
  // The guest's table moves on a quarter second; a person at its seat
  // makes the move it waits for (the last card of the hand to pass, the
  // first card it may play, a click once the passes are handed over).
  void GuestTick();
  // Whether the guest sent something new (counted as a moment).
  bool GuestSent();
  // The host's seats' next move, on the clock the guest's table moves.
  char HostStep();
};
