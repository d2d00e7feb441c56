// A guest's replica of its host's game server: the check that every message
// a guest takes from its host is a move of the game. The host's messages
// drive a GameServer of this machine - the very code the host runs - in the
// order they come. Each message reports what the host's server did (a seat
// passed, played a card, claimed the remaining tricks or chose how its moon
// counts; every seat showed the deal; the passes ended; a new hand was
// dealt); the replica's server is given that move through its own judging
// functions, and the message is taken only when it is what the replica's
// server says after the move, byte for byte (whole states field by field,
// the piles as sets, the seats' players left to the host). A whole state
// that is not a repeat (a re-sync, a new host's after a take-over, a state
// taken mid-hand) is taken only when the replica's server reaches it by
// legal moves from the deal of its hand that the guest has seen, the hand
// before included; with no deal seen (the first state of a resumed game, or
// of a hand the guest has not reached: the end of its hand was lost on the
// way) the deal is the one the state itself implies, and the moves must
// still be legal; a later hand must keep the hands the guest saw scored, and
// the hand after its scored one is dealt by the guest from that deal. A new deal must be a sound deck following the hand the replica
// scored: the replica deals it itself. Nothing here depends on when a
// message came or on the table. Main thread, inside the client.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "GameProtocol.h"

class GameTableLink;

class GameReplica {
 public:
  enum Verdict { kRefused = 0, kTaken = 1, kNothingToJudge = 2 };

  // table gives the rules in force; seat is this machine's seat, the one
  // whose messages from the host the replica judges.
  GameReplica(GameTableLink* table, int seat);
  ~GameReplica();
  GameReplica(const GameReplica&) = delete;
  GameReplica& operator=(const GameReplica&) = delete;

  // Judges one message of the host (the payload as it came, its size
  // already checked against the id). kTaken: the replica moved with it, or
  // it repeats what the replica holds. kRefused: no legal move gives it;
  // Why() says why and the replica is as it was. kNothingToJudge: no whole
  // state has been taken yet, so there is no game to judge the message by.
  Verdict Take(EngUInt8 id, const void* payload, EngUInt32 size);
  // Whether the last whole state taken changed the game the replica held
  // (0 for a repeat of it).
  char LastStateWasNews() const { return news_; }
  // Whether a whole state has been taken.
  char HasState() const { return has_state_; }
  // The host's server's state as of the last message taken, with the
  // seats' players as the host last told them; null before the first whole
  // state.
  const GameServerVars* GetState();
  // The seats the host's server gave to the computer, noted from the states
  // that showed them (as the host noted them).
  const GameSeatDepartures& GetDepartures() const { return departures_; }
  // Why the last message was refused ("" when it was not).
  const char* Why() const { return why_; }

  struct Message {
    EngUInt8 id;
    std::vector<unsigned char> data;
  };
  // The host's messages of a hand's end that the whole state just taken
  // skipped (the host was lost with them on the way, and the state is of
  // the next hand): the claim the state's scores show was made, as the host
  // sent it to this seat. Empty when none; the caller takes them once.
  std::vector<Message> TakeMissedMoves() { return std::move(missed_); }
  struct Engine;

 private:
  Verdict Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::unique_ptr<Engine> Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::unique_ptr<Engine> NewEngine(const GameServerVars& vars);
  std::unique_ptr<Engine> Fork();
  // The host's message must be the first one the engine sent after the
  // move; the others are the host's next messages.
  Verdict Match(std::unique_ptr<Engine> engine, EngUInt8 id, const void* payload, EngUInt32 size, const char* move);
  void Commit(std::unique_ptr<Engine> engine);
  Verdict TakeWholeState(const void* payload, char hand_done);
  Verdict TakeCardPlayed(const void* payload, EngUInt32 size);
  Verdict TakeHandDone(const void* payload, EngUInt32 size);
  Verdict TakeShootType(const GsMsgClientShootType& msg);
  Verdict CheckHandRequest(EngUInt8 id, const void* payload);
  // Plays the moves a whole state records from the opening (the hand's
  // deal) on a new engine; null (why_ set) when the state is not reached.
  std::unique_ptr<Engine> Replay(const GameServerVars& opening, const GameServerVars& target);
  // The state of a later hand than the replica's, reached from that hand's
  // deal (opening: the deal, set when the state is reached).
  std::unique_ptr<Engine> CatchUp(const GameServerVars& from, const GameServerVars& state, GameServerVars* opening);
  // The claim that ends the hand of from with the scores a later state
  // holds: the engine after it (null when no claim gives them).
  std::unique_ptr<Engine> MissedClaim(const GameServerVars& from, const GameServerVars& state);
  // The same for the hand's last trick, each seat's last card.
  std::unique_ptr<Engine> MissedLastTrick(const GameServerVars& from, const GameServerVars& state);
  // The hand ended by the moves in e, with the moon's choice the state's
  // scores show; null unless its scored hands are the state's.
  std::unique_ptr<Engine> EndedAsScored(std::unique_ptr<Engine> e, const GameServerVars& state);
  // One replay that takes no claim at the tricks set in no_claims; when it
  // took a claim and then missed the state, missed_claim is that trick.
  std::unique_ptr<Engine> ReplayOnce(const GameServerVars& opening, const GameServerVars& target,
                                     std::uint32_t no_claims, int* missed_claim);
  // The deal the state implies: the hands before the passes and the
  // tricks, dealt from a deck that gives them.
  char Reconstruct(const GameServerVars& state, GameServerVars* opening);

  GameTableLink* table_;
  EngInt8 seat_;
  std::unique_ptr<Engine> live_;
  char has_state_ = 0;
  char news_ = 0;
  // The deals of the current hand and of the one before (valid 0: unknown).
  GameServerVars opening_;
  GameServerVars prev_opening_;
  // Messages the replica's server sent after a move whose first message
  // the host sent: the host must send these next.
  std::deque<Message> expected_;
  std::vector<Message> missed_;
  GameServerPlayerVars host_players_[GS_MAX_PLAYERS];
  GameSeatDepartures departures_ = {};
  GameServerVars state_out_;
  char why_[192] = {0};
};
