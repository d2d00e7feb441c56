// One seat's end of the game protocol on this machine. The client keeps its
// own copy of the server's state, takes the server's messages into it one at
// a time and in order (through a queue while earlier ones wait), sends its
// seat's messages to the server, and asks again for the whole state while its
// copy is missing. On a guest every message of the host passes the replica of
// the host's server (GameReplica) before the copy takes it; nothing the copy
// takes depends on when it came. The lock guards the copy and the queue and
// is never held across a send, because sends re-enter synchronously.
#pragma once
#include <deque>
#include <vector>

#include "EngMutex.h"
#include "GameProtocol.h"
#include "GameReplica.h"

class GameTableLink;

class GameClient {
 public:
  GameClient(GameTableLink* table, int seat);
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  void Setup();
  void JustTakenOverMpPlayer();
  // 0 nothing set up or the copy is stale, 2 a queued message was handled, 1 otherwise.
  int Tick();
  char SendMessageToGameServer(EngUInt8 id, const void* payload, EngUInt32 size);
  char IncomingMessageFromGameServer(EngUInt8 id, const void* payload, EngUInt32 size, char from_queue);
  // A message from the game server on this machine. Its states and trick
  // blocks were made by that server from its own state, judged when it was
  // set up or loaded, so they are taken without being judged again; a host's
  // message over the network (IncomingMessageFromGameServer) is judged by
  // the replica of the host's server.
  char IncomingMessageFromLocalGameServer(EngUInt8 id, const void* payload, EngUInt32 size);
  char IsReadyForDealing();
  char DealingDone();
  // The table asks for the whole state (it lost its way): the answer puts
  // the table where the state stands, as a state the copy did not hold does.
  void NeedToUpdateVarsFromServer(int reason, char only_if_stale);
  void NeedToUpdateVarsFromServerSoon(int reason, char only_if_stale);
  void UpdatePlayerTypesInServerVars();
  // A resumed game's state replaces the copy as it stands.
  void SetVarsFromSavedGame(const GameServerVars* vars) {
    EngMutexLock lock(lock_);
    vars_ = *vars;
  }
  static const char* GetMessageID(int id) { return GameServer_GetMessageID(id); }

  int GetSeat() const { return seat_; }
  const char* GetTag() const { return tag_; }
  const GameServerVars* GetVars() const { return &vars_; }
  int GetQueueLength() const { return static_cast<int>(queue_.size()); }
  double GetLastSendTime() const { return last_send_time_; }
  // A guest's client refused a move of its host that the rules do not
  // allow: it takes nothing more from the host (the table is told once).
  char RefusedTheHost() const { return refused_host_; }
  // On a guest: the host's server's whole state as of the last message
  // taken (the replica's), null before the first state. Its piles are the
  // host's, where the copy's are as old as its last whole state.
  const GameServerVars* GetHostState() { return replica_.GetState(); }
  // The seats the host's server gave to the computer (the replica's notes).
  const GameSeatDepartures& GetDepartures() const { return replica_.GetDepartures(); }

 private:
  struct QueuedMessage {
    EngUInt8 id;
    std::vector<unsigned char> payload;
  };
  char AddMessageToQueue(EngUInt8 id, const void* payload, EngUInt32 size);
  char HandleMessage(EngUInt8 id, const void* payload, EngUInt32 size);
  char TakeServerVars(EngUInt8 id, const void* payload);
  // Whether trick blocks from the server can be used (prev may be null).
  char CheckTrickSeats(const GameServerPlayingVars* pv, const GameServerPlayingVars* prev);
  // Makes next the client's copy of the state when it is sound.
  char CommitVars(const GameServerVars& next, const char* func);
  void RequestState(int reason);
  // On a guest: the replica's verdict on a message of the host, 1 when the
  // copy may take it. A refusal is told to the table and ends what this
  // client takes; a message with no state to judge it by is not taken.
  char JudgeHost(EngUInt8 id, const void* payload, EngUInt32 size);
  // On a guest: whether the link to the host was made anew since the last
  // whole state the replica took. A new link asks for the state once: the
  // moves the old link still carried are lost, so a move that does not
  // follow from the replica is a gap until the state comes, not a lie.
  char HostLinkGap();
  // This machine's clients hear the host over the network (no server here).
  char IsGuest();

  GameTableLink* table_;
  EngInt8 seat_;
  char tag_[64];
  char setup_ = 0;
  GameServerVars vars_;
  EngMutex lock_;
  std::deque<QueuedMessage> queue_;
  char update_wanted_ = 0;
  char from_local_server_ = 0;  // the message being handled came from this machine's server
  char missed_move_ = 0;        // the message being handled is one the replica found missed
  EngInt8 update_reason_ = 0;
  double last_send_time_ = 0.0;
  GameReplica replica_;
  char refused_host_ = 0;
  // The host link renewals last seen and as of the last whole state taken
  // (-1: not yet looked at).
  int links_seen_ = -1;
  int links_synced_ = -1;
  char table_reset_wanted_ = 0;  // the table asked for the state: the answer resets it
};
