// A network game's players brought together by the host's address and port,
// without the lobby: the host's peer takes the guests' connections until the
// room is full, then tells each guest its player number (the hand-over
// message) and both sides fill the connected-game record that the pre-game
// room is set up from (MpPreGameControl::SetupFromConnectedGame), exactly as
// the lobby's hand-over fills it.
//
// The hand-over message: byte 0 the number MP_DIRECT_HAND_OVER (on the wire
// plus 100), byte 1 the guest's player number, byte 2 the player count. A
// guest takes it only from the host it connected to, and only with a number
// of 1 to count - 1 and a count of 2 to 11.
//
// A guest's connection attempt that fails (each lasts the peer layer's
// attempts, in real time) is started again until MP_DIRECT_JOIN_SECONDS of
// real time have passed since Join; then the join fails ("Could not connect
// to the host."). A lossy link thus costs time, not the game. A hand-over
// message that is not well formed ends the join.
//
// Main thread. Poll with Tick until IsReady; then MakeRecord hands the peer
// over (the record owns it until the room adopts it). Each message that
// arrives wakes the program's main loop (EngMainWakeForTick); a loop of its
// own waits with WaitForMessage.
#pragma once

#include "EngTypes.h"
#include "MpBase.h"
#include "MpRealClock.h"
#include "MpSystemConnectedGame.h"

enum {
  MP_DIRECT_HAND_OVER = 61,
  MP_DIRECT_HAND_OVER_SIZE = 3,
  MP_DIRECT_GAME_TYPE = 10,  // the room's game type: a private game
  MP_DIRECT_JOIN_SECONDS = 30,
};

// Reads a hand-over message (byte 0 as received, number + 100); 1 with the
// number and count when it is well formed.
char MpDirectGameReadHandOver(const unsigned char* data, size_t length, int* player, int* count);

class MpDirectGame {
 public:
  MpDirectGame();
  ~MpDirectGame();
  MpDirectGame(const MpDirectGame&) = delete;
  MpDirectGame& operator=(const MpDirectGame&) = delete;

  // The host: a peer on the port (0: any) for num_players players, itself included.
  char Host(EngUInt16 port, int num_players, const char* name, EngUInt16 user_id);
  // A guest: connects to the host's dotted address and port.
  char Join(const char* ip, EngUInt16 port, const char* name, EngUInt16 user_id);
  // Handles what arrived; 1 while waiting or ready, 0 after a failure.
  char Tick();
  // Waits up to wait_ms for a message to Tick for; 1 when one waits.
  char WaitForMessage(unsigned wait_ms);
  char IsReady() const { return ready_; }
  // A guest: connected to the host (the hand-over may still be to come).
  char IsConnected() const { return !hosting_ && MpBaseIsPeerIDOk(&host_id_); }
  // The host: hands over at once with the guests connected so far (at least
  // one), the room then being of that many players. 0 without a guest.
  char StartWithGuestsSoFar();
  // The host: the guests connected so far (they get player numbers in this order).
  int GetNumGuests() const { return num_guests_; }
  EngUInt16 GetPort() const;
  // Fills the record and gives it the peer; 0 when not ready.
  char MakeRecord(MpSystemConnectedGame* record);
  // The peer (until MakeRecord hands it over); tests put packets in it.
  MpBasePeer* GetPeer() { return &peer_; }
  // The real-time clock of the join's bound (null: the steady clock).
  void SetRealClock(MpRealClockFunc clock, void* context) {
    clock_.func = clock;
    clock_.context = context;
  }

 private:
  MpBasePeer peer_;
  char hosting_ = 0;
  char ready_ = 0;
  char failed_ = 0;
  int num_players_ = 0;
  int local_player_ = -1;
  char name_[MPSCG_USER_NAME_SIZE] = {0};
  EngUInt16 user_id_ = 0;
  MpBasePeerID host_id_;
  MpBasePeerID guests_[MPSCG_MAX_PLAYERS];
  int num_guests_ = 0;
  MpBaseAddress host_address_;  // a guest's, for the attempts after the first
  double join_deadline_ = 0;    // real time
  int attempts_ = 0;
  MpRealClock clock_;
};
