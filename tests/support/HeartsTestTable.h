// A small table for the game server and client tests: the real server and a
// real client for every local seat; remote seats are recorded instead of
// being sent over a network. The clock is set by the test.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GameClient.h"
#include "GameRules.h"
#include "GameServer.h"
#include "GameTableLink.h"

struct RecordedMessage {
  int seat;
  int id;
  std::vector<unsigned char> payload;
};

class HeartsTestTable : public GameTableLink {
 public:
  HeartsTestTable();
  // Sets up a game: remote[s] marks seats played elsewhere. Starts the game
  // unless start is false. Returns the server's NewGame result.
  char Start(int seats, const std::vector<bool>& remote, unsigned seed, bool start = true);
  // Every seat reports the deal shown, and the server ticks into the passes.
  void FinishDeal();
  // Every seat passes its first three cards (the hand as the server holds it).
  void PassFirstCards();
  char Send(int seat, int id, const void* payload, unsigned size) {
    return server->IncomingMessageFromGameClient(seat, static_cast<EngUInt8>(id), payload, size);
  }
  char Play(int seat, const char* card);
  // One move of the game as the seats' clients make it: every seat reports
  // the deal shown; the seats still to pass pass their first three cards;
  // the shooter asked chooses moon_choice; a leader free to claim claims
  // (unless claims is false); the seat to play plays its lowest legal card;
  // a scored hand is followed by the next deal. The seat skip (another
  // machine's, whose messages the test brings) makes no move here. 0 when
  // nothing moved: the game is over, or the move is skip's.
  char Step(int moon_choice = 0, bool claims = true, int skip = -1);
  int CountTo(int seat, int id) const;
  void Tick(double seconds);  // advances the clock and ticks the server and clients

  GameRules rules;
  std::unique_ptr<GameServer> server;
  std::unique_ptr<GameClient> clients[5];
  std::vector<RecordedMessage> remote_messages;
  int game_over_calls = 0;
  double now = 100.0;

  const GameRules* GetRules() override { return &rules; }
  int GetLocalSeat() override { return -1; }
  GameServer* GetGameServer() override { return server.get(); }
  GameClient* GetGameClientForSeat(int seat) override {
    return (seat >= 0 && seat < 5) ? clients[seat].get() : nullptr;
  }
  char SendMessageToMpOpp(int seat, EngUInt8 id, const void* payload, EngUInt32 size) override;
  void GameIsOver() override { game_over_calls++; }
  char SetupGameClientForComputerPlayerReplacingMpOpp(int seat) override;
  const GameServerVars* GetScriptVars() override { return server ? server->GetVars() : nullptr; }
  int GetTableCardGroup(int, int, CardBasic*, int) override { return -1; }
  void SetChosenPassCard(int, int, const CardBasic*) override {}
  void GetChosenPassCard(int, int, CardBasic*) override {}
  void SetChosenPlayCard(int, const CardBasic*) override {}
  void GetChosenPlayCard(int, CardBasic*) override {}
  void SetMoonChoice(int, int) override {}
  int GetMoonChoice(int) override { return -1; }
};

// "QS" style card text to a CardBasic.
CardBasic HeartsTestCard(const char* text);

// Sets the next deal of a four-seat game not started yet (Start with start
// false) so that once the passes to the left (each seat's first three
// cards) have changed hands seat s holds after[s]; gives[s] are the three
// cards seat s passes on. NewGame must follow at once: the dealer it draws
// is the one the deck is laid out for. 0 when the cards do not add up.
char HeartsTestDealAfterPasses(HeartsTestTable* t, const std::vector<std::vector<const char*>>& after,
                               const std::vector<std::vector<const char*>>& gives);

// The moon rule "ask", a moon shot and a hand that ends early: the deal (set
// as HeartsTestDealAfterPasses sets it) in which seat 0 takes every point
// card in six tricks and no point card is left in any hand, and the cards
// each seat plays in those tricks, from each trick's leader. Played with the
// moon rule "ask", the host asks seat 0 how its moon counts, its last
// CARD_PLAYED before the score.
std::vector<std::vector<const char*>> HeartsTestMoonAskEarlyEnd(HeartsTestTable* t);

// The set-up of a whole table (class Hearts) for tests: the default rules (or
// the given ones) and computer personas, the seat count, the local seat (-1
// for a headless table of computer seats) and the player "Tester".
struct HeartsTableSetup;
void HeartsTestTableSetup(int seats, int local_seat, const GameRules* rules, HeartsTableSetup* out);
