// A headless table for whole games of Hearts: the real Hearts table (its game
// server, one game client per seat and the computer players' scripts, with
// the pass and the tricks played through the table's own state machines and
// card piles) with every seat a computer seat and no window. Writes one log
// line per event of the game from the server's state.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "GameRules.h"
#include "Hearts.h"

struct SelfPlayStats {
  long games = 0;
  long hands = 0;
  long illegal = 0;
  long stalls = 0;
  long fallbacks = 0;
  long points[5] = {0, 0, 0, 0, 0};
  int seats = 0;  // seats of the games played (a guest learns them from the room)
};

class SelfPlayTable {
 public:
  SelfPlayTable(int seats, const GameRules& rules, FILE* log);
  void SetScriptFolder(int seat, const std::string& folder);
  // Plays one whole game; 0 when it stalled.
  char PlayGame(int game_number, SelfPlayStats* stats);
  Hearts* GetTable() { return table_.get(); }
  FILE* GetLogFile() { return log_; }
  void SetRules(const GameRules& rules) { rules_ = rules; }
  void SetSeats(int seats) { seats_ = seats; }

  // The log of a game played elsewhere (a network game): the state is read
  // from the table's own copy (its client's), so that every machine writes
  // the same lines. Begin, then Observe after each tick, then End. A game
  // resumed from a saved one (resumed: the saved state, the same on every
  // machine) starts from that state, so that the log can be checked alone:
  // "resume hand H trick T totals ..." (the totals before hand H), then the
  // hand in play as far as it went - its deal, its pass and its tricks - and
  // from there on as any game. The log sees every state the table's copy
  // passes through (each message the copy takes), however many one tick
  // brings, so that no hand's end goes unlogged.
  void BeginNetworkGameLog(int game_number, SelfPlayStats* stats, const GameServerVars* resumed = nullptr);
  void Observe();
  // The same for a state given (tests feed a copy's states in turn).
  void ObserveState(const GameServerVars& v);
  void EndNetworkGameLog(int game_number);

 private:
  const GameServerVars* StateVars();
  void CheckPlayedCard(const GameServerVars& before);
  void LogProgress(const GameServerVars* v);
  void NoteNetworkClaim(const GameServerVars& now);
  void WriteGameHeader(int game_number);
  void WriteResumedState(const GameServerVars& saved);
  void WriteTrick(int number, const GameServerTrickRecord& rec, int seats);

  int seats_;
  GameRules rules_;
  FILE* log_;
  std::unique_ptr<Hearts> table_;
  // Log progress of the current hand.
  int logged_hand_ = -1;
  int hand_closed_ = 1;  // the logged hand has been scored
  int logged_pass_ = 0;
  int logged_tricks_ = 0;
  int claim_logged_ = 0;
  int claim_seat_ = -1;
  int claim_record_ = 0;
  SelfPlayStats* stats_ = nullptr;
  bool network_ = false;
  // The deck of the latest deal the table's copy took, of which hand and dealer.
  CardBasic deal_deck_[GS_DECK_SIZE];
  int deal_deck_hand_ = -1;
  int deal_dealer_ = -1;
  GameServerVars before_;
  bool observed_ = false;  // before_ holds a state Observe saw
};

void SelfPlayWriteCard(char* out, const CardBasic& c);
