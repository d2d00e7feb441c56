// A network game's players brought together by the host's address and port,
// without the lobby: the host's peer takes the guests' connections until the
// room is full, then tells each guest its player number (the hand-over
// message) and both sides fill the connected-game record that the pre-game
// room is set up from (MpPreGameControl::SetupFromConnectedGame), exactly as
// the lobby's hand-over fills it.
//
// A seat is for a guest that joined: as soon as its connection is accepted a
// guest says its join (the hello), and the host seats the guests in the
// order their joins come and answers each ("seated", or "full" when no seat
// is left). A connection that has said no join within MPS_HELLO_SECONDS of
// real time is closed, and one address holds only a few such connections
// (MpSystemHelloWatch), so that strangers' connections take no seat and
// hold the host's connections only for a while.
//
// The messages (byte 0 the number, on the wire plus 100):
// - the join, guest to host: [1] MP_DIRECT_VERSION;
// - the join's answer, host to guest: [1] MP_DIRECT_SEATED or MP_DIRECT_FULL;
// - the hand-over, host to a seated guest: [1] the guest's player number,
//   [2] the player count.
// A guest takes answers and the hand-over only from the host it connected
// to, the hand-over only once seated, with a number of 1 to count - 1 and a
// count of 2 to 11. A pre-game room answers a join with "full"
// (MpDirectGameAnswerJoin): its game has started.
//
// A guest's connection attempt that fails or is refused (each lasts the peer
// layer's attempts, in real time), and a connection the host closes before
// seating the guest, is started again until MP_DIRECT_JOIN_SECONDS of real
// time have passed since Join; then the join fails ("Could not connect to the
// host.", or as full when the host last refused for want of room). A lossy
// link thus costs time, not the game. A join answered "full", a host that
// goes after seating the guest and a message that is not well formed end
// the join at once; GetFailure says why.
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
#include "MpSystemHelloWatch.h"

enum {
  MP_DIRECT_HAND_OVER = 61,
  MP_DIRECT_HAND_OVER_SIZE = 3,
  MP_DIRECT_JOIN = 62,
  MP_DIRECT_JOIN_ANSWER = 63,
  MP_DIRECT_JOIN_SIZE = 2,  // the join and its answer
  MP_DIRECT_VERSION = 1,
  MP_DIRECT_SEATED = 1,
  MP_DIRECT_FULL = 2,
  MP_DIRECT_GAME_TYPE = 10,  // the room's game type: a private game
  MP_DIRECT_JOIN_SECONDS = 30,
  // The host's peer: its guests, and strangers' connections while they
  // wait for their hello (MPS_HELLO_CAPACITY), with room to spare.
  MP_DIRECT_HOST_CONNECTIONS = 64,
};

// Why a guest's join ended.
enum MpDirectJoinFailure {
  MP_DIRECT_FAILED_NOT = 0,
  MP_DIRECT_FAILED_NO_CONNECTION,  // no connection to the host within the join's time
  MP_DIRECT_FAILED_FULL,           // the host's room is full
  MP_DIRECT_FAILED_HOST_WENT,      // the host closed the connection after seating us
  MP_DIRECT_FAILED_BAD_MESSAGE,    // the host sent what no host sends
};

// Reads a hand-over message (byte 0 as received, number + 100); 1 with the
// number and count when it is well formed.
char MpDirectGameReadHandOver(const unsigned char* data, size_t length, int* player, int* count);
// Reads a join (byte 0 as received): 1 when it is one of this version.
char MpDirectGameReadJoin(const unsigned char* data, size_t length);
// Reads a join's answer (byte 0 as received): 1 with MP_DIRECT_SEATED or
// MP_DIRECT_FULL in *answer when it is well formed.
char MpDirectGameReadJoinAnswer(const unsigned char* data, size_t length, int* answer);
// Sends the answer to a join over the peer's connection to guid; 0 when it
// could not be sent.
char MpDirectGameAnswerJoin(MpBasePeer* peer, const MpNetGuid& guid, int answer);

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
  // A guest: seated by the host (the hand-over may still be to come).
  char IsConnected() const { return !hosting_ && seated_; }
  // A guest: why the join ended (MP_DIRECT_FAILED_NOT while it goes on).
  MpDirectJoinFailure GetFailure() const { return failure_; }
  // A guest: the connection attempts made so far (1 for a join at the first).
  int GetAttempts() const { return attempts_; }
  // The host: hands over at once with the guests connected so far (at least
  // one), the room then being of that many players. 0 without a guest.
  char StartWithGuestsSoFar();
  // The host: the guests seated so far (they get player numbers in this order).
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
  void HostPacket(const MpNetPacket* packet);
  void GuestPacket(const MpNetPacket* packet);
  // A guest: connects again after a refused, failed or dropped attempt, or
  // ends the join once its time is up.
  void TryAgain(const char* why, MpDirectJoinFailure failure);
  void Fail(MpDirectJoinFailure failure);
  // The host: closes the connections that said no join (every one with all).
  void CloseStrangers(char all);
  void Close(const MpNetGuid& guid);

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
  char seated_ = 0;  // a guest: the host answered our join "seated"
  MpDirectJoinFailure failure_ = MP_DIRECT_FAILED_NOT;
  MpSystemHelloWatch strangers_{"MPDG"};  // the host: connections that said no join yet
  MpRealClock clock_;
};
