// The table's own behaviour, headless: the deal, the local player's pass
// with its 2 s batching and undo, the claim's waits, the moon choice and the
// end of a hand without point cards. The table runs its real server, clients
// and scripts; the clock is set by the test.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngMainClock.h"
#include "EngProgram.h"
#include "GameServer.h"
#include "Hearts.h"
#include "HeartsTestTable.h"
#include "HeartsRules.h"
#include "Passing.h"
#include "Playing.h"
#include "EngTestFiles.h"
#include "Scripts.h"
#include "TableCardPoints.h"
#include <algorithm>
#include <memory>

namespace {

std::string ResourceDir() {
  const char* env = getenv("FH_RESOURCE_DIR");
  return env ? env : "Resources";
}

class TestHost : public HeartsTableHost {
 public:
  TestHost() { PlatformVarsLoadFromFile(&pv, (ResourceDir() + "/PVars.json").c_str()); PlatformVarsFinalAdjustments(&pv, 0); }
  void ShowScores() override { scores = true; shown_scores++; }
  void HideScores() override { scores = false; }
  char AreScoresShown() override { return scores; }
  char ShowShootPopup() override {
    popups++;
    popup_on = true;
    return 1;
  }
  char IsShootPopupOn() override { return popup_on; }
  const PlatformVars* GetPlatformVars() override { return &pv; }
  PlatformVars pv;
  bool scores = false;
  int shown_scores = 0;
  int popups = 0;
  bool popup_on = false;
};

CardBasic C(const char* t) {
  static const char kRanks[] = "..23456789TJQKA";
  CardBasic c;
  c.rank = static_cast<EngInt8>(strchr(kRanks, t[0]) - kRanks);
  c.suit = static_cast<EngInt8>(strchr("HSDC", t[1]) - "HSDC");
  return c;
}

class HeartsTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
  void SetUp() override { NewTable(); }
  void NewTable() {
    eng_main_current_time = 1000.0;
    srand(7);
    table.reset(new Hearts(&host));
    for (int s = 0; s < 5; s++) table->SetScriptFolder(s, ResourceDir().c_str());
  }
  // A new four-player game of computer seats with the same deals each time,
  // none of whose ticks were asked for yet.
  void StartReproducibleGame() {
    NewTable();
    table->SetReproducibleDeals(11);
    Start(4, -1);
    EngMainTakeTickNeededBy();
  }
  void TearDown() override { table.reset(); }

  void Start(int seats, int local_seat, const GameRules* rules = nullptr) {
    HeartsTableSetup setup;
    HeartsTestTableSetup(seats, local_seat, rules, &setup);
    table->SetSetup(setup);
    ASSERT_TRUE(table->SetupNewGame(HEARTS_GAME_LOCAL));
  }
  void Step(double dt = 0.05) {
    eng_main_current_time += dt;
    table->Tick();
  }
  template <class Pred>
  bool RunUntil(Pred pred, double seconds) {
    const double stop = eng_main_current_time + seconds;
    while (eng_main_current_time < stop) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }
  // A point on the visible part of card i of a group (fanned cards overlap).
  void PointAtCard(CardGroup* group, int i) {
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(TableCardPoint(group, i, &x, &y));
    table->MoveMouseOnTable(x, y);
  }
  void ClickCard(CardGroup* group, int i) {
    PointAtCard(group, i);
    table->MouseButtonPressed(0, 1);
    table->MouseButtonPressed(0, 0);
  }
  CardGroup* Hand(int seat) { return table->GetCardGroup(seat, HEARTS_HAND); }
  static int Find(CardGroup* group, const CardBasic& card) { return group->GetCardNumberOfFirstCardThatIs(&card, 0); }
  const GameServerVars* ServerVars() { return table->GetGameServer()->GetVars(); }
  // Puts a playing position into the server and every client copy.
  void Inject(GameServerVars* v) {
    v->valid = 1;
    v->main_state = GS_MS_PLAYING;
    v->ready_to_play = 1;
    ASSERT_TRUE(table->GetGameServer()->UpdateFromVars(v));
  }
  void ClearPiles(GameServerVars* v) {
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      memset(&v->piles[p], 0, sizeof(v->piles[p]));
      v->pass[p].count = 0;
    }
    // As the server clears them: no card is suit and rank -1, which the
    // client's check of a state requires of every trick slot not yet played.
    for (GameServerPlayingVars* pv : {&v->pv, &v->prev_pv}) {
      memset(pv, 0, sizeof(*pv));
      for (GameServerTrickRecord& t : pv->tricks) {
        t.leader = t.winner = -1;
        memset(t.cards, 0xFF, sizeof(t.cards));
      }
    }
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      v->pv.players[p].suit = v->pv.players[p].rank = -1;
      v->pv.players[p].claim = -1;
      v->pv.players[p].moon = -1;
    }
    v->pv.winner = -1;
  }
  void Give(GameServerVars* v, int seat, const std::vector<const char*>& hand) {
    for (const char* t : hand) v->piles[seat].hand[v->piles[seat].hand_count++] = C(t);
  }
  // Every card not in a hand goes to the seat's win pile.
  void RestToWinPile(GameServerVars* v, int seat) {
    for (int suit = 0; suit < 4; suit++) {
      for (int rank = 2; rank <= 14; rank++) {
        const CardBasic c = {static_cast<EngInt8>(suit), static_cast<EngInt8>(rank)};
        bool held = false;
        for (int p = 0; p < v->num_players; p++) {
          held |= CardsIsCardBasicInCardBasicGroup(v->piles[p].hand, v->piles[p].hand_count, &c) != 0;
        }
        if (!held) v->piles[seat].win[v->piles[seat].win_count++] = c;
      }
    }
  }

  TestHost host;
  std::unique_ptr<Hearts> table;
};

// Card k of the deal goes to seat (k + dealer) mod n from deck index total - k;
// the local hand arrives sorted; with three seats the two of diamonds stays out.
TEST_F(HeartsTable, DealOrderFollowsTheDealerAndSortsTheLocalHand) {
  for (int seats : {4, 3}) {
    SCOPED_TRACE(seats);
    Start(seats, 0);
    ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_DEALING; }, 5.0));
    const GameServerVars deal = *table->GetVars();
    const int total = deal.cards_per_hand * seats;
    // The deck lies by the dealer's place around the table.
    static const float kDeck[2][4][3] = {{{8.0f, -3.0f, 12.0f}, {-11.0f, 9.0f, 235.0f}, {12.8f, 8.7f, 140.0f}},
                                         {{6.7f, -1.6f, 6.0f}, {-7.5f, 1.5f, 267.0f}, {-2.9f, 11.9f, 185.0f},
                                          {8.0f, 5.4f, 90.0f}}};
    const float* at = kDeck[seats - 3][table->GetPlayerRenderNum(deal.dealer)];
    EXPECT_FLOAT_EQ(table->GetDeckGroup()->GetPos()->x, at[0]);
    EXPECT_FLOAT_EQ(table->GetDeckGroup()->GetPos()->y, at[1]);
    EXPECT_FLOAT_EQ(table->GetDeckGroup()->GetAngle(), at[2] * 0.017453292f);
    EXPECT_EQ(deal.deck_count, seats == 3 ? 51 : 52);
    ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
    for (int s = 0; s < seats; s++) {
      std::vector<std::string> want, got;
      for (int k = 1; k <= total; k++) {
        if ((k + deal.dealer) % seats == s) want.push_back(CardsGetCardBasicAsString(&deal.deck[total - k]));
      }
      for (const CardBasic& c : TableCards(Hand(s))) got.push_back(CardsGetCardBasicAsString(&c));
      ASSERT_EQ(got.size(), want.size()) << "seat " << s;
      if (s == 0) {
        std::vector<CardBasic> sorted = TableCards(Hand(0));
        GameServer_SortCardBasicGroup(sorted.data(), Hand(0)->GetNumCards());
        for (int i = 0; i < Hand(0)->GetNumCards(); i++) EXPECT_STREQ(got[static_cast<size_t>(i)].c_str(), CardsGetCardBasicAsString(&sorted[static_cast<size_t>(i)]));
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
      }
      EXPECT_EQ(got, want) << "seat " << s;
      EXPECT_EQ(Hand(s)->GetCard(0)->IsFaceUp(), s == 0 ? 1 : 0);
    }
    const CardBasic two_d = {CARDS_SUIT_DIAMONDS, 2};
    bool dealt_two_d = false;
    for (int s = 0; s < seats; s++) dealt_two_d |= Find(Hand(s), two_d) >= 0;
    EXPECT_EQ(dealt_two_d, seats == 4);
  }
}

// Two quick picks go out together 2 s after the second; a click on the pass
// pile before then takes the last card back; a later pick sends all three.
TEST_F(HeartsTable, LocalPassIsBatchedAndCanBeUndone) {
  Start(4, 0);
  ASSERT_TRUE(RunUntil([&] { return table->GetPassing()->Block()->phase == PASS_STATE_CHOOSING; }, 20.0));
  CardGroup* pile = table->GetCardGroup(0, HEARTS_PASS);
  const CardBasic first = TableCard(Hand(0), 0);
  ClickCard(Hand(0), 0);
  ASSERT_TRUE(RunUntil([&] { return !table->IsSeatMoving(0); }, 3.0));
  const CardBasic second = TableCard(Hand(0), 0);
  const double second_click = eng_main_current_time;
  ClickCard(Hand(0), 0);
  ASSERT_TRUE(RunUntil([&] { return ServerVars()->pass[0].count > 0; }, 5.0));
  EXPECT_GE(eng_main_current_time - second_click, Passing::kSendDelay);
  EXPECT_LT(eng_main_current_time - second_click, Passing::kSendDelay + 0.2);
  EXPECT_EQ(ServerVars()->pass[0].count, 2);
  EXPECT_TRUE(CardsIsCardBasicInCardBasicGroup(ServerVars()->pass[0].cards, 2, &first));
  EXPECT_TRUE(CardsIsCardBasicInCardBasicGroup(ServerVars()->pass[0].cards, 2, &second));

  // Third pick, then a click on the pass pile within 2 s: the card comes back.
  const CardBasic third = TableCard(Hand(0), 0);
  ClickCard(Hand(0), 0);
  ASSERT_TRUE(RunUntil([&] { return !table->IsSeatMoving(0); }, 3.0));
  EXPECT_EQ(pile->GetNumCards(), 3);
  ClickCard(pile, 2);
  ASSERT_TRUE(RunUntil([&] { return table->GetPassing()->Block()->seats[0].undo_step == 0 && pile->GetNumCards() == 2 &&
                                    !table->IsSeatMoving(0); },
                       5.0));
  EXPECT_GE(Find(Hand(0), third), 0);
  for (int i = 0; i < 40; i++) Step();
  EXPECT_EQ(ServerVars()->pass[0].count, 2) << "the undone card was never sent";

  // A later pick sends all three.
  ClickCard(Hand(0), 0);
  ASSERT_TRUE(RunUntil([&] { return ServerVars()->pass[0].count == 3; }, 5.0));
  // The received cards wait for a click, then play begins.
  ASSERT_TRUE(RunUntil([&] { return table->GetPassing()->Block()->seats[0].delivery_step == 4; }, 30.0));
  table->MouseButtonPressed(0, 1);
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PLAYING; }, 30.0));
  EXPECT_EQ(Hand(0)->GetNumCards(), 13);
  const std::vector<CardBasic> held = TableCards(Hand(0));
  std::vector<CardBasic> sorted = held;
  GameServer_SortCardBasicGroup(sorted.data(), 13);
  EXPECT_EQ(memcmp(sorted.data(), held.data(), 13 * sizeof(CardBasic)), 0) << "the local hand is sorted after the pass";
}

// The local player sees the cards chosen to pass, face up in the pass pile
// (the others' chosen cards stay face down); the received cards wait face up
// under a prompt naming the giver, which the click clears.
TEST_F(HeartsTable, ChosenCardsShowAndReceivedCardsComeWithAPrompt) {
  Start(4, 0);
  ASSERT_TRUE(RunUntil([&] { return table->GetPassing()->Block()->phase == PASS_STATE_CHOOSING; }, 20.0));
  CardGroup* pile = table->GetCardGroup(0, HEARTS_PASS);
  for (int k = 0; k < 3; k++) {
    ClickCard(Hand(0), 0);
    ASSERT_TRUE(RunUntil([&] { return !table->IsSeatMoving(0) && pile->GetNumCards() == k + 1; }, 3.0));
  }
  for (int i = 0; i < 3; i++) EXPECT_TRUE(pile->GetCard(i)->IsFaceUp()) << "chosen card " << i;
  CardGroup* left_pile = table->GetCardGroup(1, HEARTS_PASS);
  ASSERT_TRUE(RunUntil([&] { return left_pile->GetNumCards() == 3 && !table->IsSeatMoving(1); }, 10.0));
  for (int i = 0; i < 3; i++) EXPECT_FALSE(left_pile->GetCard(i)->IsFaceUp()) << "the left player's card " << i;

  // The first hand passes to the left: the cards come from the right, seat 3.
  ASSERT_TRUE(RunUntil([&] { return table->GetPassing()->Block()->seats[0].delivery_step == 4; }, 30.0));
  CardGroup* received = table->GetCardGroup(0, HEARTS_PASS_REC);
  auto prompted = [&] {
    const char* t = table->GetStatusBarText();
    return t && std::string(t).find("passed you") != std::string::npos;
  };
  ASSERT_TRUE(RunUntil(prompted, 5.0));
  ASSERT_EQ(received->GetNumCards(), 3) << "the prompt comes with the cards";
  EXPECT_FALSE(table->IsSeatMoving(3));
  for (int i = 0; i < 3; i++) EXPECT_TRUE(received->GetCard(i)->IsFaceUp()) << "received card " << i;
  ASSERT_NE(table->GetStatusBarText(), nullptr);
  EXPECT_EQ(std::string(table->GetStatusBarText()),
            std::string(ServerVars()->players[3].name) + " passed you these cards. Click to continue");
  Step(1.0);
  EXPECT_EQ(table->GetPassing()->Block()->seats[0].delivery_step, 4) << "the cards wait for the click";
  table->MouseButtonPressed(0, 1);
  table->MouseButtonPressed(0, 0);
  Step();
  EXPECT_FALSE(prompted());
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PLAYING; }, 30.0));
  EXPECT_EQ(received->GetNumCards(), 0);
}

// The two of clubs leads: other cards do not rise, a click on one says why in
// the status line, and the two of clubs is played by a click.
TEST_F(HeartsTable, RefusedClickSaysWhyAndTheTwoOfClubsIsPlayed) {
  Start(4, 0);
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
  GameServerVars v = *ServerVars();
  ClearPiles(&v);
  Give(&v, 0, {"2C", "AS", "KH"});
  Give(&v, 1, {"3C", "2S", "2H"});
  Give(&v, 2, {"4C", "3S", "3H"});
  Give(&v, 3, {"5C", "4S", "4H"});
  RestToWinPile(&v, 1);
  v.pv.trick_num = 0;
  v.pv.leader = v.pv.cur_player = 0;
  v.pv.players[0].claim = 0;
  Inject(&v);
  ASSERT_TRUE(RunUntil([&] { return table->GetState()->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED; }, 10.0));
  EXPECT_STREQ(table->GetStatusBarText(), "Lead the 2 of Clubs");
  const int ace = Find(Hand(0), C("AS"));
  PointAtCard(Hand(0), ace);
  EXPECT_EQ(table->GetPassing()->GetRaised(), -1) << "a card that may not be played does not rise";
  table->MouseButtonPressed(0, 1);
  EXPECT_STREQ(table->GetStatusBarText(), "You must lead with the two of clubs");
  EXPECT_EQ(Hand(0)->GetNumCards(), 3);
  ClickCard(Hand(0), Find(Hand(0), C("2C")));
  // The card leaves the hand as its flight starts.
  RunUntil([&] { return Hand(0)->GetNumCards() == 2; }, 1.0);
  EXPECT_EQ(Hand(0)->GetNumCards(), 2);
  EXPECT_TRUE(ServerVars()->pv.players[0].played);
}

// The final score is a state the table stays in: it is logged once, not at
// every few seconds while the player reads the scores.
TEST_F(HeartsTable, GameOverIsLoggedOnce) {
  Start(4, 0);
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
  table->GetState()->main_state = TABLE_MS_GAME_OVER;
  LogReset();
  RunUntil([] { return false; }, 30.0);
  EXPECT_EQ(LogCount("Game is over."), 1);
}

// Seat counts the table cannot seat abort the game with the reason logged.
TEST_F(HeartsTable, BadSeatCountsAbort) {
  for (int seats : {0, 6}) {
    HeartsTableSetup setup;
    memset(&setup, 0, sizeof(setup));
    RulesSetDefaultRules(&setup.rules);
    PlayersSetDefaultSettings(&setup.players);
    setup.players.num_seats = static_cast<EngUInt8>(seats);
    table->SetSetup(setup);
    LogReset();
    EXPECT_FALSE(table->SetupNewGame(HEARTS_GAME_LOCAL));
    EXPECT_TRUE(LogContains("Bad num players " + std::to_string(seats) + "."));
    EXPECT_EQ(table->GetVars(), nullptr);
  }
}

// A resumed game's pending pass goes out at once: the engine clock restarts
// with each run, so an old session's send time would look like a hang.
TEST_F(HeartsTable, ResumedPendingPassIsSentNow) {
  Start(4, 0);
  table->GetState()->pass.seats[0].send_time = 1.0e6;
  table->GameLoaded();
  EXPECT_DOUBLE_EQ(table->GetState()->pass.seats[0].send_time, eng_main_current_time);
}

// The thinking time of a computer seat: ((speed - 5) x 0.2 + 1) x 0.7.
TEST(PlayingDelays, ThinkingSpeedFactor) {
  const struct {
    int speed;
    double factor;
  } cases[] = {{2, 0.28}, {5, 0.7}, {7, 0.98}};
  for (const auto& c : cases) EXPECT_NEAR(Playing::ThinkingSpeedFactor(c.speed), c.factor, 1e-9) << c.speed;
}

// The claim: the claiming hand turns over, 2 s later the other hands turn,
// 3 s after that their cards fly to the claimer's win pile.
TEST_F(HeartsTable, ClaimWaitsTwoThenThreeSeconds) {
  Start(4, 0);
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
  GameServerVars v = *ServerVars();
  ClearPiles(&v);
  Give(&v, 1, {"AS", "KS", "QS", "JS"});
  Give(&v, 0, {"2C", "3C", "4C", "5C"});
  Give(&v, 2, {"2D", "3D", "4D", "5D"});
  Give(&v, 3, {"6C", "7C", "8C", "9C"});
  RestToWinPile(&v, 2);
  v.pv.trick_num = 9;
  v.pv.num_tricks = 9;
  v.pv.leader = v.pv.cur_player = 1;
  v.pv.players[1].claim = 1;
  Inject(&v);
  ASSERT_EQ(table->GetMainState(), TABLE_MS_PLAYING);
  ASSERT_TRUE(RunUntil([&] { return std::string(table->GetStatusBarText()).find("takes all the remaining tricks") !=
                                    std::string::npos; },
                       10.0));
  const double shown = eng_main_current_time;
  EXPECT_EQ(Hand(1)->GetCard(0)->IsFaceUp(), 1);
  EXPECT_EQ(Hand(2)->GetCard(0)->IsFaceUp(), 0);
  ASSERT_TRUE(RunUntil([&] { return Hand(2)->GetCard(0)->IsFaceUp() == 1; }, 5.0));
  EXPECT_NEAR(eng_main_current_time - shown, Playing::kClaimTurnWait, 0.15);
  // Once the hands have turned, the message goes and the 3 s wait begins.
  ASSERT_TRUE(RunUntil([&] { return table->GetStatusBarText()[0] == 0; }, 5.0));
  const double turned = eng_main_current_time;
  ASSERT_TRUE(RunUntil([&] { return Hand(2)->GetNumCards() == 0; }, 10.0));
  EXPECT_NEAR(eng_main_current_time - turned, Playing::kClaimCollectWait, 0.15);
  ASSERT_TRUE(RunUntil([&] { return host.scores; }, 20.0));
  EXPECT_EQ(table->GetCardGroup(1, HEARTS_WIN)->GetNumCards() + table->GetCardGroup(1, HEARTS_SCORE)->GetNumCards(), 16);
}

// Moon rule 2 with the local player as shooter: the popup opens, closing it
// without a choice opens it again, and the choice reaches the server.
TEST_F(HeartsTable, LocalShooterChoosesThroughThePopup) {
  GameRules rules;
  RulesSetDefaultRules(&rules);
  rules.moon = 2;
  Start(4, 0, &rules);
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
  GameServerVars v = *ServerVars();
  ClearPiles(&v);
  Give(&v, 0, {"AH"});
  Give(&v, 1, {"2C"});
  Give(&v, 2, {"3C"});
  Give(&v, 3, {"4C"});
  RestToWinPile(&v, 0);
  v.pv.trick_num = 12;
  v.pv.num_tricks = 12;
  v.pv.leader = v.pv.cur_player = 0;
  Inject(&v);
  const int before[4] = {ServerVars()->players[0].total_score, ServerVars()->players[1].total_score,
                         ServerVars()->players[2].total_score, ServerVars()->players[3].total_score};
  ASSERT_TRUE(RunUntil([&] { return table->GetState()->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED; }, 10.0));
  ClickCard(Hand(0), 0);
  ASSERT_TRUE(RunUntil([&] { return host.popups == 1; }, 30.0));
  host.popup_on = false;  // closed without a choice
  ASSERT_TRUE(RunUntil([&] { return host.popups == 2; }, 2.0));
  table->AnswerShootPopup(2);  // "Reduce Your Score"
  host.popup_on = false;
  ASSERT_TRUE(RunUntil([&] { return host.scores; }, 20.0));
  EXPECT_EQ(ServerVars()->players[0].total_score - before[0], -26);
  for (int s = 1; s < 4; s++) EXPECT_EQ(ServerVars()->players[s].total_score, before[s]);
}

// No point card left in any hand: "No point cards left.", the hands go to
// their own win piles, and only counting cards reach the score piles.
TEST_F(HeartsTable, HandEndsWhenNoPointCardsAreLeft) {
  Start(4, 0);
  ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
  GameServerVars v = *ServerVars();
  ClearPiles(&v);
  Give(&v, 0, {"KC", "2D", "3D"});
  Give(&v, 1, {"2C", "4D", "5D"});
  Give(&v, 2, {"3C", "6D", "7D"});
  Give(&v, 3, {"4C", "8D", "9D"});
  RestToWinPile(&v, 1);
  v.pv.trick_num = 10;
  v.pv.num_tricks = 10;
  v.pv.leader = v.pv.cur_player = 0;
  v.pv.players[0].claim = 0;
  Inject(&v);
  ASSERT_TRUE(RunUntil([&] { return table->GetState()->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED; }, 10.0));
  ClickCard(Hand(0), 0);  // the king of clubs
  bool saw_message = false;
  ASSERT_TRUE(RunUntil([&] {
    saw_message |= std::string(table->GetStatusBarText()) == "No point cards left.";
    return host.scores;
  }, 30.0));
  EXPECT_TRUE(saw_message);
  for (int s = 0; s < 4; s++) {
    EXPECT_EQ(Hand(s)->GetNumCards(), 0);
    for (const CardBasic& c : TableCards(table->GetCardGroup(s, HEARTS_SCORE))) {
      EXPECT_NE(HeartsGetScoreValueOfCard(table->Rules(), &c), 0);
    }
  }
  EXPECT_EQ(table->GetCardGroup(1, HEARTS_SCORE)->GetNumCards(), 14);
  EXPECT_EQ(ServerVars()->main_state, GS_MS_HAND_DONE);
}

}  // namespace

namespace {

// Whether leaving now would count as quitting: asked between hands; early
// in the game, or while the local player wins, it does not; in the middle
// of a hand the table cannot tell.
TEST_F(HeartsTable, LeavingCountsAsQuittingOnceAThirdOfTheGameIsPlayedUnlessWinning) {
  const struct {
    const char* what;
    EngInt32 totals[4];
    signed char punish;
  } cases[] = {
      // The hand adds at most 26 to any total.
      {"early in the game", {0, 0, 0, 0}, 0},
      {"a third played, the local player behind", {60, 40, 0, 0}, 1},
      {"a third played, the local player winning", {0, 50, 40, 40}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.scores = false;
    Start(4, 0);
    ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_PASSING; }, 20.0));
    EXPECT_EQ(table->PunishLocalPlayerIfQuits(), -1) << "in the middle of a hand";
    GameServerVars v = *ServerVars();
    ClearPiles(&v);
    Give(&v, 0, {"KC", "2D", "3D"});
    Give(&v, 1, {"2C", "4D", "5D"});
    Give(&v, 2, {"3C", "6D", "7D"});
    Give(&v, 3, {"4C", "8D", "9D"});
    RestToWinPile(&v, 1);
    for (int p = 0; p < 4; p++) v.players[p].total_score = c.totals[p];
    v.pv.trick_num = 10;
    v.pv.num_tricks = 10;
    v.pv.leader = v.pv.cur_player = 0;
    v.pv.players[0].claim = 0;
    Inject(&v);
    ASSERT_TRUE(
        RunUntil([&] { return table->GetState()->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED; }, 10.0));
    ClickCard(Hand(0), 0);
    ASSERT_TRUE(RunUntil([&] { return host.scores; }, 30.0));
    // The scores clicked away: the next hand is waited for.
    table->MouseButtonPressed(0, 1);
    ASSERT_TRUE(RunUntil([&] { return table->GetMainState() == TABLE_MS_WAITING_TO_DEAL; }, 30.0));
    EXPECT_EQ(table->PunishLocalPlayerIfQuits(), c.punish);
  }
}

}  // namespace

namespace {
struct WholeGame {
  double end_time = 0;
  int ticks = 0;
  int rests = 0;  // the waits for a time the table asked for
  int steps = 0;  // the ticks that changed the table's or the game's state
  int totals[4] = {0, 0, 0, 0};
  std::string stuck;  // the state a resting table waited in for nothing
};
}  // namespace

// A table nobody sees, ticked only when its last tick stepped or when the
// time it asked for (EngMainTickNeededBy: its timers, its flights' landings)
// comes, plays the same game as one ticked every frame, at the same pace,
// in a fraction of the ticks; it never waits for a time nobody asked for.
TEST_F(HeartsTable, ATableNobodySeesAsksForEveryTickItNeeds) {
  auto play = [&](bool rests) {
    WholeGame g;
    StartReproducibleGame();
    HeartsTickWatch watch;
    while (table->GetMainState() != TABLE_MS_GAME_OVER && g.ticks < 400000) {
      watch.Before(table.get());
      table->Tick();
      g.ticks++;
      const double asked = EngMainTakeTickNeededBy();
      const bool stepped = watch.Stepped(table.get());
      g.steps += stepped;
      if (!rests) {
        eng_main_current_time += 1.0 / 60.0;
      } else if (!stepped) {
        if (asked > 1e299) {
          g.stuck = "main state " + std::to_string(table->GetMainState()) + " play " +
                    std::to_string(table->GetState()->play.trick_state) + "/" +
                    std::to_string(table->GetState()->play.end_state);
          break;
        }
        eng_main_current_time = std::max(eng_main_current_time, asked);
        g.rests++;
      }
    }
    g.end_time = eng_main_current_time;
    for (int p = 0; p < 4; p++) g.totals[p] = table->GetGameServer()->GetVars()->players[p].total_score;
    return g;
  };
  const WholeGame framed = play(false);
  const WholeGame rested = play(true);
  ASSERT_EQ(rested.stuck, "");
  ASSERT_EQ(table->GetMainState(), TABLE_MS_GAME_OVER);
  for (int p = 0; p < 4; p++) EXPECT_EQ(rested.totals[p], framed.totals[p]) << "seat " << p;
  // Each step of the framed game comes up to a frame late; the rested one's
  // on time, so it ends no later, and earlier by at most a frame a step.
  EXPECT_LE(rested.end_time, framed.end_time);
  EXPECT_LE(framed.end_time - rested.end_time, framed.steps / 60.0 + 0.1);
  EXPECT_LT(rested.ticks * 4, framed.ticks);
}

// A deal nobody sees: the table asks for a tick when the deal ends, not at
// each card's start and landing, and the ticks that come catch the cards up,
// so that the hands are dealt as in a deal ticked every frame, card by card
// to the same places, and the table passes on as soon.
TEST_F(HeartsTable, ADealNobodySeesAsksForItsEndNotForEachCard) {
  struct Deal {
    int rests = 0;  // the rested table's waits while the cards fly
    double passing_at = 0;
    double first_start = 0, last_start = 0;  // of the cards leaving the deck
    std::vector<std::vector<std::array<float, 5>>> hands;  // suit, rank, x, y, face up
  };
  auto deal = [&](bool rests, double poke_every) {
    Deal d;
    StartReproducibleGame();
    HeartsTickWatch watch;
    double poke = eng_main_current_time + poke_every;
    int in_deck = 0;
    for (int ticks = 0; table->GetMainState() != TABLE_MS_PASSING && ticks < 100000; ticks++) {
      watch.Before(table.get());
      table->Tick();
      const double asked = EngMainTakeTickNeededBy();
      const int now_in_deck = table->GetDeckGroup()->GetNumCards();
      if (now_in_deck < in_deck) {
        if (d.first_start == 0) d.first_start = eng_main_current_time;
        d.last_start = eng_main_current_time;
      }
      in_deck = now_in_deck;
      if (!rests) {
        eng_main_current_time += 1.0 / 60.0;
      } else if (!watch.Stepped(table.get())) {
        if (asked > 1e299) break;
        // A tick for something else (a message) may come in between.
        if (poke_every > 0 && poke < asked) {
          eng_main_current_time = std::max(eng_main_current_time, poke);
          poke += poke_every;
        } else {
          eng_main_current_time = std::max(eng_main_current_time, asked);
          if (table->IsAnyMoving()) d.rests++;
        }
      }
    }
    d.passing_at = eng_main_current_time;
    for (int s = 0; s < 4; s++) {
      CardGroup* g = table->GetCardGroup(s, HEARTS_HAND);
      d.hands.emplace_back();
      for (int i = 0; i < g->GetNumCards(); i++) {
        const Card* c = g->GetCard(i);
        d.hands.back().push_back({static_cast<float>(c->GetSuit()), static_cast<float>(c->GetRank()), c->GetPos()->x,
                                  c->GetPos()->y, static_cast<float>(c->IsFaceUp())});
      }
    }
    return d;
  };
  const Deal framed = deal(false, 0);
  for (double poke_every : {0.0, 0.037}) {
    const Deal rested = deal(true, poke_every);
    ASSERT_EQ(table->GetMainState(), TABLE_MS_PASSING) << poke_every;
    if (poke_every == 0) {
      EXPECT_LE(rested.rests, 4);
    }
    ASSERT_EQ(rested.hands.size(), framed.hands.size());
    for (size_t s = 0; s < framed.hands.size(); s++) {
      ASSERT_EQ(rested.hands[s].size(), 13u) << s;
      ASSERT_EQ(rested.hands[s].size(), framed.hands[s].size()) << s;
      for (size_t i = 0; i < framed.hands[s].size(); i++) {
        for (int k = 0; k < 5; k++) EXPECT_NEAR(rested.hands[s][i][k], framed.hands[s][i][k], 1e-4) << s << " " << i;
      }
    }
    // The framed deal starts and ends up to a frame late; a card that starts
    // within a tick flies from the tick's start (the framed deal's up to a
    // frame, the rested one's up to the time between two cards before its
    // own), so that either may end that much sooner.
    const double between = (framed.last_start - framed.first_start) / 51;
    ASSERT_GT(between, 1.0 / 60.0);
    EXPECT_LE(rested.passing_at, framed.passing_at + 1.0 / 60.0 + 1e-6) << poke_every;
    EXPECT_GE(rested.passing_at, framed.passing_at - between - 3.0 / 60.0) << poke_every;
  }
}

// A card played nobody sees: the tick the table asks for comes when the hand
// it left has been re-aligned too, not at the card's landing (which starts
// the re-alignment and nothing else), and that tick catches up both. The
// last card of a hand, whose landing re-aligns nothing, is ticked at its
// landing.
TEST_F(HeartsTable, ACardPlayedNobodySeesAsksForTheTickAfterItsHandIsRealigned) {
  StartReproducibleGame();
  HeartsTickWatch watch;
  Passing* passing = table->GetPassing();
  int realigned = 0, last_cards = 0;
  for (int ticks = 0; table->GetMainState() != TABLE_MS_GAME_OVER && ticks < 400000 && (realigned < 40 || last_cards < 1);
       ticks++) {
    watch.Before(table.get());
    table->Tick();
    const double asked = EngMainTakeTickNeededBy();
    const bool stepped = watch.Stepped(table.get());
    // One card flying from a hand to its play pile, alone on the table.
    int flying = -1, on = 0;
    for (int slot = 0; slot < CARDS_NUM_ANIMS; slot++) {
      const _CardsAnim* a = table->GetCards()->GetAnimSlot(slot);
      if (!a->on) continue;
      on++;
      if (a->finished_cb == Passing::RearrageHand_Static && table->GetMainState() == TABLE_MS_PLAYING) flying = slot;
    }
    if (stepped) continue;
    ASSERT_LT(asked, 1e299);
    // Another timer of the table's may come before the landing.
    const double lands =
        flying >= 0 && on == 1 ? eng_main_current_time + table->GetCards()->AnimSecondsToEnd(flying) : 1e300;
    eng_main_current_time = std::max(eng_main_current_time, asked);
    if (asked < lands) continue;
    const int seat = passing->Block()->seats[flying].anim_seat;
    ASSERT_GE(seat, 0);
    CardGroup* hand = table->GetCardGroup(seat, HEARTS_HAND);
    const _CardsAnim* a = table->GetCards()->GetAnimSlot(flying);
    const int cards_left = hand->GetNumCards() - (a->cards[0].state == 0 ? 1 : 0);
    watch.Before(table.get());
    table->Tick();
    EngMainTakeTickNeededBy();
    if (cards_left > 0) {
      // Landed and re-aligned: the seat's cards no longer move.
      EXPECT_FALSE(table->IsSeatMoving(seat)) << "seat " << seat << " at " << eng_main_current_time;
      realigned++;
    } else {
      EXPECT_LE(asked, lands + 0.01) << "seat " << seat;
      last_cards++;
    }
  }
  EXPECT_GE(realigned, 40) << table->GetMainState();
  EXPECT_GE(last_cards, 1);
}
