#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "EngTestFiles.h"
#include "EngDebug.h"
#include "EngMainClock.h"
#include "HeartsRules.h"
#include "HeartsTestTable.h"

namespace {
// Puts the game into the last trick of a hand: every seat holds one card and
// the given win piles; seat 0 leads.
void SetupLastTrick(HeartsTestTable* t, const std::vector<const char*>& last,
                    const std::vector<std::vector<const char*>>& won) {
  GameServerVars* v = t->server->GetVarsForChange();
  v->main_state = GS_MS_PLAYING;
  v->ready_to_play = 1;
  v->deck_count = 0;
  for (int p = 0; p < v->num_players; p++) {
    GameServerPileVars& pile = v->piles[p];
    memset(&pile, 0, sizeof(pile));
    pile.hand[0] = HeartsTestCard(last[p]);
    pile.hand_count = 1;
    for (const char* c : won[p]) pile.win[pile.win_count++] = HeartsTestCard(c);
  }
  GameServerPlayingVars& pv = v->pv;
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    pv.players[p] = {0, -1, -1, -1, -1};
  }
  pv.trick_num = static_cast<EngInt8>(v->cards_per_hand - 1);
  pv.leader = 0;
  pv.cur_player = 0;
  pv.num_tricks = 0;
  pv.winner = -1;
  pv.waiting_for_shoot = 0;
  pv.no_points_left = 0;
}

std::vector<const char*> AllHeartsBut(const char* missing) {
  static const char* const kHearts[] = {"2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH", "AH"};
  std::vector<const char*> out;
  for (const char* h : kHearts) {
    if (strcmp(h, missing) != 0) out.push_back(h);
  }
  return out;
}

void PlayLastTrick(HeartsTestTable* t, const std::vector<const char*>& cards) {
  for (size_t p = 0; p < cards.size(); p++) t->Play(static_cast<int>(p), cards[p]);
}
}  // namespace

TEST(GameServer, DealsFourAndThreeSeats) {
  for (int seats : {4, 3}) {
    HeartsTestTable t;
    ASSERT_TRUE(t.Start(seats, {}, 77));
    const GameServerVars* v = t.server->GetVars();
    ASSERT_EQ(v->main_state, GS_MS_DEALING);
    ASSERT_EQ(v->deck_count, seats == 4 ? 52 : 51);
    const CardBasic last = v->deck[v->deck_count - 1];
    const int first_seat = (v->dealer + 1) % seats;
    t.FinishDeal();
    ASSERT_EQ(v->main_state, GS_MS_PASSING);
    EXPECT_EQ(v->deck_count, 0);
    std::set<int> cards;
    for (int p = 0; p < seats; p++) {
      EXPECT_EQ(v->piles[p].hand_count, seats == 4 ? 13 : 17);
      for (int i = 0; i < v->piles[p].hand_count; i++) cards.insert(v->piles[p].hand[i].suit * 100 + v->piles[p].hand[i].rank);
    }
    EXPECT_EQ(cards.size(), seats == 4 ? 52u : 51u);
    EXPECT_EQ(cards.count(CARDS_SUIT_DIAMONDS * 100 + 2), seats == 4 ? 1u : 0u);
    // The last card of the deck goes first, to the seat after the dealer.
    EXPECT_EQ(v->piles[first_seat].hand[0].suit, last.suit);
    EXPECT_EQ(v->piles[first_seat].hand[0].rank, last.rank);
  }
  HeartsTestTable five;
  EXPECT_FALSE(five.Start(5, {}, 1));
}

TEST(GameServer, PassKindsFollowThePassingRule) {
  struct Case {
    int seats;
    int passing;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {4, 0, {2, 3, 4, 5, 2, 3}},
      {3, 0, {2, 3, 5, 2, 3, 5}},
      {4, 1, {0, 0, 0}},
      {3, 2, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    HeartsTestTable t;
    t.rules.passing = static_cast<EngUInt8>(c.passing);
    ASSERT_TRUE(t.Start(c.seats, {}, 5));
    GameServerVars* v = t.server->GetVarsForChange();
    for (size_t h = 0; h < c.kinds.size(); h++) {
      EXPECT_EQ(v->pass_kind, c.kinds[h]) << c.seats << " seats, rule " << c.passing << ", hand " << h;
      for (int p = 0; p < c.seats; p++) {
        int want = -1;
        if (v->pass_kind == 0 || v->pass_kind == 2) want = (p + 1) % c.seats;
        if (v->pass_kind == 1 || v->pass_kind == 3) want = (p + c.seats - 1) % c.seats;
        if (v->pass_kind == 4) want = c.seats == 4 ? (p + 2) % 4 : -1;
        EXPECT_EQ(v->pass[p].target, want);
      }
      v->main_state = GS_MS_HAND_DONE;
      ASSERT_TRUE(t.server->ReadyToStartNextNewHand(1));
    }
  }
}

TEST(GameServer, PassingMovesCardsAndTwoOfClubsLeads) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 9));
  t.FinishDeal();
  const GameServerVars* v = t.server->GetVars();
  CardBasic passed[4][3];
  for (int p = 0; p < 4; p++) memcpy(passed[p], v->piles[p].hand, sizeof(passed[p]));
  t.PassFirstCards();
  ASSERT_EQ(v->main_state, GS_MS_PLAYING);
  for (int p = 0; p < 4; p++) {
    const GameServerPileVars& to = v->piles[(p + 1) % 4];
    EXPECT_EQ(to.hand_count, 13);
    for (const CardBasic& c : passed[p]) EXPECT_TRUE(CardsIsCardBasicInCardBasicGroup(to.hand, to.hand_count, &c));
  }
  const CardBasic two = {CARDS_SUIT_CLUBS, 2};
  EXPECT_TRUE(CardsIsCardBasicInCardBasicGroup(v->piles[v->pv.leader].hand, 13, &two));
  EXPECT_EQ(v->pv.cur_player, v->pv.leader);
  EXPECT_EQ(v->ready_to_play, 1);
}

TEST(GameServer, TrickGoesToTheHighestCardOfTheLedSuit) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 3));
  const GameServerVars* v = t.server->GetVars();
  SetupLastTrick(&t, {"5C", "AH", "9C", "3C"}, {{}, {}, {}, {}});
  t.server->GetVarsForChange()->pv.trick_num = 5;  // not the last: the hand goes on
  for (int p = 0; p < 4; p++) {
    GameServerPileVars& pile = t.server->GetVarsForChange()->piles[p];
    pile.hand[1] = HeartsTestCard(p == 0 ? "2S" : p == 1 ? "3S" : p == 2 ? "4S" : "QS");
    pile.hand_count = 2;
  }
  PlayLastTrick(&t, {"5C", "AH", "9C", "3C"});
  EXPECT_EQ(v->prev_pv.winner, 2);
  EXPECT_EQ(v->pv.leader, 2);
  EXPECT_EQ(v->pv.trick_num, 6);
  EXPECT_EQ(v->piles[2].win_count, 4);
  EXPECT_EQ(v->pv.num_tricks, 1);
  EXPECT_EQ(v->pv.tricks[0].winner, 2);
  // A card out of turn, or for another trick, changes nothing.
  t.Play(0, "2S");
  EXPECT_EQ(v->piles[0].hand_count, 1);
  GsMsgClientPlayCard old = {5, 2, CARDS_SUIT_SPADES, 4};
  t.Send(2, GS_MSG_CLIENT_PLAY_CARD, &old, sizeof(old));
  EXPECT_EQ(v->piles[2].hand_count, 1);
}

TEST(GameServer, MoonScoring) {
  struct Case {
    int moon;
    int bonus;
    int pips;
    std::vector<int> scores;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 26, 26, 26}},
      {1, 0, 0, {-26, 0, 0, 0}},
      {0, 1, 0, {-10, 26, 26, 26}},
      {1, 1, 1, {-139, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HeartsTestTable t;
    t.rules.moon = static_cast<EngUInt8>(c.moon);
    t.rules.bonus_card = static_cast<EngUInt8>(c.bonus);
    t.rules.pip_values = static_cast<EngUInt8>(c.pips);
    ASSERT_TRUE(t.Start(4, {}, 3));
    std::vector<const char*> won = AllHeartsBut("AH");
    won.push_back("QS");
    won.push_back("JD");
    SetupLastTrick(&t, {"AH", "2C", "3C", "4C"}, {won, {}, {}, {}});
    PlayLastTrick(&t, {"AH", "2C", "3C", "4C"});
    const GameServerVars* v = t.server->GetVars();
    ASSERT_EQ(v->main_state, GS_MS_HAND_DONE) << c.moon;
    EXPECT_EQ(v->moon_history[0], 0);
    for (int p = 0; p < 4; p++) EXPECT_EQ(v->players[p].hand_scores[0], c.scores[p]) << "moon " << c.moon << " seat " << p;
    EXPECT_EQ(v->hands_played, 1);
  }
}

TEST(GameServer, ShooterChoosesOnlyForItsOwnSeat) {
  HeartsTestTable t;
  t.rules.moon = 2;
  ASSERT_TRUE(t.Start(4, {false, false, false, true}, 3));
  std::vector<const char*> won = AllHeartsBut("AH");
  won.push_back("QS");
  SetupLastTrick(&t, {"AH", "2C", "3C", "4C"}, {won, {}, {}, {}});
  PlayLastTrick(&t, {"AH", "2C", "3C", "4C"});
  const GameServerVars* v = t.server->GetVars();
  EXPECT_EQ(v->main_state, GS_MS_PLAYING);
  EXPECT_EQ(v->pv.waiting_for_shoot, 1);
  EXPECT_EQ(t.CountTo(3, GS_MSG_HAND_DONE), 0);
  // The remote seat cannot choose for the shooter.
  GsMsgClientShootType msg = {v->pv.trick_num, 0, 1};
  EXPECT_FALSE(t.Send(3, GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg)));
  EXPECT_EQ(v->main_state, GS_MS_PLAYING);
  // The watchdog asks the shooter.
  t.Tick(16.0);
  t.Tick(0.1);
  EXPECT_TRUE(t.Send(0, GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg)));
  EXPECT_EQ(v->main_state, GS_MS_HAND_DONE);
  EXPECT_EQ(v->players[0].hand_scores[0], -26);
  EXPECT_EQ(t.CountTo(3, GS_MSG_HAND_DONE), 1);
  EXPECT_EQ(t.CountTo(3, GS_MSG_CLIENT_SHOOT_TYPE), 1);
}

TEST(GameServer, PipValuesAndTheEndOfTheGame) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 3));
  GameServerVars* v = t.server->GetVarsForChange();
  v->players[0].total_score = 99;
  v->players[1].total_score = 99;
  v->players[2].total_score = 40;
  v->players[3].total_score = 40;
  std::vector<const char*> won = AllHeartsBut("AH");
  won.push_back("QS");
  SetupLastTrick(&t, {"2C", "AH", "3C", "4C"}, {{}, {}, won, {}});
  t.server->GetVarsForChange()->pv.leader = 1;
  t.server->GetVarsForChange()->pv.cur_player = 1;
  t.Play(1, "AH");
  t.Play(2, "3C");
  t.Play(3, "4C");
  t.Play(0, "2C");
  EXPECT_EQ(v->main_state, GS_MS_GAME_OVER);
  EXPECT_EQ(t.game_over_calls, 1);
  EXPECT_EQ(v->players[1].total_score, 100);
  EXPECT_EQ(v->players[2].total_score, 65);
  ASSERT_EQ(v->num_winners, 1);
  EXPECT_EQ(v->winners[0], 3);
  ASSERT_EQ(v->num_losers, 1);
  EXPECT_EQ(v->losers[0], 1);
}

TEST(GameServer, HistoryKeepsTheLastFiftyHands) {
  HeartsTestTable t;
  t.rules.game_length = 2;
  ASSERT_TRUE(t.Start(4, {}, 3));
  GameServerVars* v = t.server->GetVarsForChange();
  v->history_count = 50;
  v->hands_played = 50;
  v->players[1].hand_scores[0] = 7;
  v->players[1].hand_scores[1] = 9;
  std::vector<const char*> won = AllHeartsBut("AH");
  SetupLastTrick(&t, {"QS", "AH", "3S", "4S"}, {{}, won, {}, {}});
  PlayLastTrick(&t, {"QS", "AH", "3S", "4S"});
  EXPECT_EQ(v->history_count, 50);
  EXPECT_EQ(v->hands_played, 51);
  EXPECT_EQ(v->players[1].hand_scores[0], 9);
  EXPECT_EQ(v->players[1].hand_scores[49], 12);
  EXPECT_EQ(v->players[0].hand_scores[49], 14);
}

TEST(GameServer, WatchdogResendsToAStalledSeat) {
  HeartsTestTable t;
  LogReset();
  ASSERT_TRUE(t.Start(4, {false, false, false, true}, 3));
  for (int p = 0; p < 3; p++) t.Send(p, GS_MSG_CLIENT_DEALING_DONE, nullptr, 0);
  t.Tick(1.0);
  t.Tick(13.0);
  EXPECT_EQ(t.CountTo(3, GS_MSG_NEED_DEALING_DONE), 0);
  t.Tick(2.0);  // 15 s after the last progress
  EXPECT_EQ(t.CountTo(3, GS_MSG_NEED_DEALING_DONE), 1);
  t.Tick(15.0);
  EXPECT_EQ(t.CountTo(3, GS_MSG_NEED_DEALING_DONE), 2);
  EXPECT_EQ(LogCount("Frozen while dealing"), 1) << "a stall is logged once, not at each re-send";
  // A repeated report changes nothing.
  t.Send(0, GS_MSG_CLIENT_DEALING_DONE, nullptr, 0);
  EXPECT_EQ(t.server->GetVars()->players[0].deal_state, 1);
}

TEST(GameServer, SyncAtMostOnceIn15Seconds) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {false, false, false, true}, 3));
  const int before = t.CountTo(3, GS_MSG_SERVER_VARS);
  const unsigned char zero = 0;
  t.Send(0, GS_MSG_CLIENT_NEEDS_SYNC, &zero, 1);
  t.Tick(0.1);
  t.Send(1, GS_MSG_CLIENT_NEEDS_SYNC, &zero, 1);
  t.Tick(0.1);
  EXPECT_EQ(t.CountTo(3, GS_MSG_SERVER_VARS), before + 1);
  t.Tick(15.0);
  t.Send(1, GS_MSG_CLIENT_NEEDS_SYNC, &zero, 1);
  t.Tick(0.1);
  EXPECT_EQ(t.CountTo(3, GS_MSG_SERVER_VARS), before + 2);
  // A request that waits for the pass phase is answered by nothing.
  const unsigned char three = 3;
  EXPECT_TRUE(t.Send(3, GS_MSG_CLIENT_NEEDS_SERVER_VARS, &three, 1));
  EXPECT_EQ(t.CountTo(3, GS_MSG_SERVER_VARS), before + 2);
}

TEST(GameServer, RefusesBadMessagesAndOtherSeats) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {false, false, false, true}, 21));
  t.FinishDeal();
  const GameServerVars* v = t.server->GetVars();
  // Wrong sizes and ids.
  GsMsgClientPlayCard play = {0, 3, 0, 5};
  EXPECT_FALSE(t.Send(3, GS_MSG_CLIENT_PLAY_CARD, &play, 5));
  EXPECT_FALSE(t.Send(3, 75, nullptr, 0));
  EXPECT_FALSE(t.Send(3, 150, nullptr, 0));
  // A remote seat passes only for itself, and only cards it holds.
  GsMsgClientsCardsToPass pass;
  pass.seat = 0;
  pass.count = 3;
  memcpy(pass.cards, v->piles[0].hand, sizeof(pass.cards));
  EXPECT_FALSE(t.Send(3, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  EXPECT_EQ(v->pass[0].count, 0);
  pass.seat = 3;
  EXPECT_FALSE(t.Send(3, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  EXPECT_GE(t.CountTo(3, GS_MSG_SERVER_VARS_NEED), 1);
  memcpy(pass.cards, v->piles[3].hand, sizeof(pass.cards));
  pass.cards[2] = pass.cards[0];
  EXPECT_FALSE(t.Send(3, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  memcpy(pass.cards, v->piles[3].hand, sizeof(pass.cards));
  EXPECT_TRUE(t.Send(3, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  EXPECT_EQ(v->pass[3].count, 3);
}

TEST(GameServer, ChecksTheCardsOfRemoteSeats) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {false, true, false, false}, 3));
  // Seat 1 (remote) follows a club lead; it holds a club.
  SetupLastTrick(&t, {"5C", "AH", "9C", "3C"}, {{}, {}, {}, {}});
  GameServerVars* v = t.server->GetVarsForChange();
  v->pv.trick_num = 4;
  const char* second[4] = {"2S", "KC", "4S", "QS"};
  for (int p = 0; p < 4; p++) {
    v->piles[p].hand[1] = HeartsTestCard(second[p]);
    v->piles[p].hand_count = 2;
  }
  t.Play(0, "5C");
  const int resyncs = t.CountTo(1, GS_MSG_SERVER_VARS_NEED);
  EXPECT_FALSE(t.Play(1, "AH"));   // must follow suit
  EXPECT_FALSE(t.Play(1, "QC"));   // not in the hand
  GsMsgClientPlayCard low = {4, 1, CARDS_SUIT_CLUBS, 1};
  EXPECT_FALSE(t.Send(1, GS_MSG_CLIENT_PLAY_CARD, &low, sizeof(low)));  // no rank 1 in this deck
  EXPECT_EQ(t.CountTo(1, GS_MSG_SERVER_VARS_NEED), resyncs + 3);
  // Nor may it play for another seat.
  GsMsgClientPlayCard other = {4, 2, CARDS_SUIT_CLUBS, 9};
  EXPECT_FALSE(t.Send(1, GS_MSG_CLIENT_PLAY_CARD, &other, sizeof(other)));
  EXPECT_EQ(v->pv.cur_player, 1);
  EXPECT_TRUE(t.Play(1, "KC"));
  EXPECT_EQ(v->pv.cur_player, 2);
}

TEST(GameServer, NoPointCardsLeftEndsTheHand) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 3));
  std::vector<const char*> won = AllHeartsBut("AH");
  won.push_back("QS");
  SetupLastTrick(&t, {"AH", "2C", "3C", "4C"}, {{}, won, {}, {}});
  GameServerVars* v = t.server->GetVarsForChange();
  v->pv.trick_num = 10;
  const char* rest[4][2] = {{"2D", "3D"}, {"4D", "5D"}, {"6D", "7D"}, {"8D", "9D"}};
  for (int p = 0; p < 4; p++) {
    v->piles[p].hand[1] = HeartsTestCard(rest[p][0]);
    v->piles[p].hand[2] = HeartsTestCard(rest[p][1]);
    v->piles[p].hand_count = 3;
  }
  PlayLastTrick(&t, {"AH", "2C", "3C", "4C"});
  EXPECT_EQ(v->main_state, GS_MS_HAND_DONE);
  EXPECT_EQ(v->players[0].hand_scores[0], 1);
  EXPECT_EQ(v->players[1].hand_scores[0], 25);
  for (int p = 0; p < 4; p++) EXPECT_EQ(v->piles[p].hand_count, 0);
  EXPECT_EQ(v->piles[3].win_count, 2);
}

TEST(GameServer, ComputerTakesOverALeavingGuest) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {false, false, true, false}, 8));
  t.FinishDeal();
  const GameServerVars* v = t.server->GetVars();
  GsMsgClientsCardsToPass pass;
  pass.seat = 2;
  pass.count = 3;
  memcpy(pass.cards, v->piles[2].hand, sizeof(pass.cards));
  ASSERT_TRUE(t.Send(2, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  EXPECT_FALSE(t.server->TakeOverFromDisconnectedPlayer(1));  // not a guest's seat
  DebugClearLog(0);
  EXPECT_FALSE(t.server->SetupPlayer(7, 0, "X", 0, 1));
  EXPECT_NE(LastLogLine().find("Bad player num 7 (4)."), std::string::npos);
  ASSERT_TRUE(t.server->TakeOverFromDisconnectedPlayer(2));
  EXPECT_EQ(v->players[2].type, 1);
  // The seat is played as a computer player the other computer seats are not.
  EXPECT_GE(v->players[2].persona, 0);
  EXPECT_LE(v->players[2].persona, 5);
  for (int p : {0, 1, 3}) {
    if (v->players[p].type == 1) {
      EXPECT_NE(v->players[p].persona, v->players[2].persona) << p;
    }
  }
  EXPECT_EQ(v->pass[2].count, 0);  // every seat passes again
  ASSERT_NE(t.clients[2], nullptr);
  EXPECT_EQ(t.clients[2]->GetVars()->valid, 1);
  EXPECT_EQ(t.clients[2]->GetVars()->piles[2].hand_count, 13);
}

TEST(GameServer, FindsASeatByUserAndName) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 8, false));
  t.server->SetupPlayer(1, 1, "Robin", 300, 1);
  EXPECT_EQ(t.server->GetPlayerNumForUserIdAndName(300, "Robin"), 1);
  EXPECT_EQ(t.server->GetPlayerNumForUserIdAndName(301, "Robin"), -1);
  EXPECT_EQ(t.server->GetPlayerNumForUserIdAndName(0, "Robin"), -1);
}

namespace {
// The seat to play plays its lowest legal card.
void PlayALegalCard(HeartsTestTable* t) {
  const GameServerVars* v = t->server->GetVars();
  const int seat = v->pv.cur_player;
  HeartsPlayContext ctx;
  ASSERT_TRUE(HeartsFillPlayContext(&ctx, v, &t->rules, seat));
  CardBasic legal[GS_DECK_SIZE];
  ASSERT_GT(HeartsGetLegalCards(&ctx, legal), 0);
  GsMsgClientPlayCard msg = {v->pv.trick_num, static_cast<EngInt8>(seat), legal[0].suit, legal[0].rank};
  ASSERT_TRUE(t->Send(seat, GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg)));
  t->Tick(0.1);
}

std::multiset<int> CardSet(const CardBasic* cards, int count) {
  std::multiset<int> out;
  for (int i = 0; i < count; i++) out.insert(cards[i].suit * 100 + cards[i].rank);
  return out;
}
}  // namespace

// A new host makes its server from its own client's copy of the state, which
// follows the hand through the trick records while its piles stay as the
// deal left them. Rebuilt from the records and the cards on the table, the
// copy holds the old server's piles, and a server made from it takes the
// next card; cards that do not add up are refused.
TEST(GameServer, ACopyTakenOverMidHandGetsTheServersPilesBack) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 21));
  t.FinishDeal();
  t.PassFirstCards();
  const GameServerVars* v = t.server->GetVars();
  ASSERT_EQ(v->main_state, GS_MS_PLAYING);
  for (int k = 0; k < 3 * 4 + 2; k++) PlayALegalCard(&t);
  ASSERT_EQ(v->pv.num_tricks, 3);
  GameServerVars copy = *t.clients[1]->GetVars();
  ASSERT_EQ(copy.pv.num_tricks, 3);
  ASSERT_NE(copy.piles[0].hand_count, v->piles[0].hand_count);  // the stale piles

  // The table's hands; the last card played has not left its hand yet there.
  CardBasic hands[GS_MAX_PLAYERS][GS_MAX_CARDS_IN_HAND];
  int counts[GS_MAX_PLAYERS] = {0, 0, 0, 0, 0};
  for (int p = 0; p < 4; p++) {
    counts[p] = v->piles[p].hand_count;
    memcpy(hands[p], v->piles[p].hand, sizeof(CardBasic) * counts[p]);
  }
  const int last = (v->pv.cur_player + 3) % 4;
  ASSERT_EQ(v->piles[last].play_count, 1);
  hands[last][counts[last]++] = v->piles[last].play[0];

  struct Case {
    const char* what;
    void (*spoil)(CardBasic (*)[GS_MAX_CARDS_IN_HAND], int*);
  };
  const Case bad[] = {
      {"a card in two hands", [](CardBasic (*h)[GS_MAX_CARDS_IN_HAND], int*) { h[2][0] = h[3][0]; }},
      {"a hand a card short", [](CardBasic (*)[GS_MAX_CARDS_IN_HAND], int* c) { c[2]--; }},
      {"a hand a card long", [](CardBasic (*h)[GS_MAX_CARDS_IN_HAND], int* c) { h[2][c[2]++] = h[3][0]; }},
  };
  for (const Case& k : bad) {
    SCOPED_TRACE(k.what);
    CardBasic h[GS_MAX_PLAYERS][GS_MAX_CARDS_IN_HAND];
    int c[GS_MAX_PLAYERS];
    memcpy(h, hands, sizeof(h));
    memcpy(c, counts, sizeof(c));
    k.spoil(h, c);
    GameServerVars spoilt = copy;
    EXPECT_FALSE(GameServer_RebuildPilesFromRecords(&spoilt, h, c));
    EXPECT_EQ(memcmp(&spoilt, &copy, sizeof(copy)), 0);
  }

  ASSERT_TRUE(GameServer_RebuildPilesFromRecords(&copy, hands, counts));
  for (int p = 0; p < 4; p++) {
    SCOPED_TRACE(p);
    const GameServerPileVars& want = v->piles[p];
    const GameServerPileVars& got = copy.piles[p];
    EXPECT_EQ(CardSet(got.hand, got.hand_count), CardSet(want.hand, want.hand_count));
    EXPECT_EQ(CardSet(got.play, got.play_count), CardSet(want.play, want.play_count));
    EXPECT_EQ(CardSet(got.win, got.win_count), CardSet(want.win, want.win_count));
  }

  HeartsTestTable next;
  ASSERT_TRUE(next.Start(4, {}, 21, false));
  ASSERT_TRUE(next.server->UpdateFromVars(&copy));
  for (int k = 0; k < 2; k++) PlayALegalCard(&next);
  EXPECT_EQ(next.server->GetVars()->pv.num_tricks, 4);
}

// A state set from elsewhere (a copy taken over by a new host, a resumed
// network game) is judged by the server: the clients on its machine take its
// messages without judging them again.
TEST(GameServer, SetsItsStateOnlyFromASoundCopy) {
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {}, 21));
  t.FinishDeal();
  GameServerVars bad = *t.server->GetVars();
  bad.piles[2].hand_count = GS_MAX_CARDS_IN_HAND + 1;
  HeartsTestTable next;
  ASSERT_TRUE(next.Start(4, {}, 21, false));
  const GameServerVars before = *next.server->GetVars();
  EXPECT_FALSE(next.server->UpdateFromVars(&bad));
  EXPECT_TRUE(LogContains("Bad state (hand count " + std::to_string(GS_MAX_CARDS_IN_HAND + 1) + ")"));
  EXPECT_EQ(memcmp(next.server->GetVars(), &before, sizeof(before)), 0);
  EXPECT_TRUE(next.server->UpdateFromVars(t.server->GetVars()));
}
