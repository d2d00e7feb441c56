// A headless table for whole games of Hearts: the real game server, one real
// game client per seat and the computer players' scripts, with the table's
// card groups kept from each seat's client state as the table keeps them.
// Writes one log line per event of the game.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "GameClient.h"
#include "GameRules.h"
#include "GameServer.h"
#include "GameTableLink.h"
#include "Scripts.h"

struct SelfPlayStats {
  long games = 0;
  long hands = 0;
  long illegal = 0;
  long stalls = 0;
  long fallbacks = 0;
  long points[5] = {0, 0, 0, 0, 0};
};

class SelfPlayTable : public GameTableLink {
 public:
  SelfPlayTable(int seats, const GameRules& rules, FILE* log);
  ~SelfPlayTable() override;
  void SetScriptFolder(int seat, const std::string& folder);
  // Plays one whole game; 0 when it stalled.
  char PlayGame(int game_number, SelfPlayStats* stats);

  // GameTableLink.
  const char* GetGameName() override { return "Game"; }
  const GameRules* GetRules() override { return &rules_; }
  int GetLocalSeat() override { return -1; }
  int GetTableMainState() override { return table_state_; }
  GameServer* GetGameServer() override { return server_.get(); }
  GameClient* GetGameClientForSeat(int seat) override;
  char GetAIPlayerForPlayer(int seat, const GameServerVars* vars, GameTablePersona* out) override;
  void IncomingNeedCardsPassedMsgFromServer(GameClient* client, const GsMsgNeedCardsPassed* msg) override;
  void IncomingNeedCardPlayedMsgFromServer(GameClient* client, const GsMsgNeedCardPlayed* msg) override;
  void IncomingNeedShootTypeMsgFromServer(GameClient* client, int seat) override;
  const GameServerVars* GetScriptVars() override;
  int GetTableCardGroup(int type, int seat, CardBasic* cards, int max) override;
  void SetChosenPassCard(int seat, int index, const CardBasic* card) override;
  void GetChosenPassCard(int seat, int index, CardBasic* card) override;
  void SetChosenPlayCard(int seat, const CardBasic* card) override;
  void GetChosenPlayCard(int seat, CardBasic* card) override;
  void SetMoonChoice(int seat, int choice) override;
  int GetMoonChoice(int seat) override;

 private:
  struct SeatState {
    int dealt_for = -1;   // hand number whose deal this seat has reported shown
    int passed_for = -1;  // hand number whose pass this seat has sent
    int played_key = -1;  // hand * 100 + trick number of the last card sent
    int claimed_key = -1;
    int moon_for = -1;
  };
  char SeatActs(int seat);
  void LogProgress();
  void FillGroups(int seat);

  int seats_;
  GameRules rules_;
  FILE* log_;
  std::unique_ptr<GameServer> server_;
  std::unique_ptr<GameClient> clients_[5];
  std::unique_ptr<Scripts> scripts_;
  SeatState seat_state_[5];
  int table_state_ = 0;
  int asking_seat_ = 0;
  int groups_seat_ = -1;
  CardBasic chosen_pass_[5][3];
  CardBasic chosen_play_[5];
  int moon_choice_[5];
  // The table's groups as seen by the asking seat: deck, then per seat hand,
  // pass, play, win and score piles.
  CardBasic groups_[7][5][52];
  int group_counts_[7][5];
  // Log progress of the current hand.
  int logged_hand_ = -1;
  int hand_closed_ = 1;  // the logged hand has been scored
  int logged_pass_ = 0;
  int logged_tricks_ = 0;
  int claim_seat_ = -1;
  int claim_record_ = 0;
  int claim_logged_ = 0;
  SelfPlayStats* stats_ = nullptr;
};

void SelfPlayWriteCard(char* out, const CardBasic& c);
