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
  EXPECT_EQ(t.CountTo(1, GS_MSG_SERVER_VARS_NEED), resyncs + 2);
  // Nor may it play for another seat.
  GsMsgClientPlayCard other = {4, 2, CARDS_SUIT_CLUBS, 9};
  EXPECT_FALSE(t.Send(1, GS_MSG_CLIENT_PLAY_CARD, &other, sizeof(other)));
  EXPECT_EQ(v->pv.cur_player, 1);
  EXPECT_TRUE(t.Play(1, "KC"));
  EXPECT_EQ(v->pv.cur_player, 2);
  // A seat played on the server's own machine is judged alike.
  GsMsgClientPlayCard low = {4, 2, CARDS_SUIT_CLUBS, 1};
  EXPECT_FALSE(t.Send(2, GS_MSG_CLIENT_PLAY_CARD, &low, sizeof(low)));  // no rank 1 in this deck
  EXPECT_FALSE(t.Play(2, "4S"));  // must follow suit
  EXPECT_EQ(v->pv.cur_player, 2);
  EXPECT_TRUE(t.Play(2, "9C"));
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

namespace {
// A host whose seat 1 is played on another machine; the table is told when
// the server gives a seat to the computer.
struct RefusingHost : HeartsTestTable {
  void SeatGivenToTheComputer(int seat) override { given.push_back(seat); }
  std::vector<int> given;
};

// Plays the game on until the seat is to lead, free to claim, with no card
// down; false when no such moment comes in the seeds tried.
bool PlayUntilFreeToClaim(HeartsTestTable* t, int seat, unsigned* seed) {
  for (*seed = 1; *seed < 200; (*seed)++) {
    t->remote_messages.clear();
    if (!t->Start(4, {false, true, false, true}, *seed)) return false;
    const GameServerVars* v = t->server->GetVars();
    for (int i = 0; i < 400 && v->main_state != GS_MS_GAME_OVER; i++) {
      const GameServerPlayingVars& pv = v->pv;
      if (v->main_state == GS_MS_PLAYING && !pv.waiting_for_shoot && pv.leader == seat && pv.cur_player == seat &&
          pv.players[seat].claim == 1 && v->piles[seat].play_count == 0) {
        return true;
      }
      if (!t->Step(0, false)) break;
    }
  }
  return false;
}
}  // namespace

// A leader free to claim who plays a card instead has that trick played out
// and recorded as any other; the hand does not end through the claim. The
// other guests' replicas of the server take what the host sends.
TEST(GameServer, ALeaderFreeToClaimWhoPlaysACardPlaysTheTrickOut) {
  eng_main_current_time = 100.0;
  HeartsTestTable t;
  unsigned seed = 0;
  ASSERT_TRUE(PlayUntilFreeToClaim(&t, 1, &seed));
  const GameServerVars* v = t.server->GetVars();
  const int tricks = v->pv.num_tricks;
  const int left = v->piles[1].hand_count;
  ASSERT_GT(left, 2);
  CardBasic played[4];
  for (int k = 0; k < 4; k++) {
    const int seat = (1 + k) % 4;
    HeartsPlayContext ctx;
    CardBasic legal[GS_DECK_SIZE];
    ASSERT_TRUE(HeartsFillPlayContext(&ctx, v, &t.rules, seat));
    ASSERT_GT(HeartsGetLegalCards(&ctx, legal), 0);
    played[seat] = legal[0];
    GsMsgClientPlayCard m = {v->pv.trick_num, static_cast<EngInt8>(seat), legal[0].suit, legal[0].rank};
    ASSERT_TRUE(t.Send(seat, GS_MSG_CLIENT_PLAY_CARD, &m, sizeof(m)));
  }
  EXPECT_EQ(v->pv.num_tricks, tricks + 1) << "seed " << seed;
  const GameServerTrickRecord& rec = v->pv.tricks[tricks];
  EXPECT_EQ(rec.leader, 1);
  for (int p = 0; p < 4; p++) EXPECT_TRUE(rec.cards[p].suit == played[p].suit && rec.cards[p].rank == played[p].rank);
  for (int p = 0; p < 4; p++) EXPECT_EQ(v->piles[p].hand_count, left - 1);
  // Seat 3's guest takes the host's messages from the deal on.
  struct Guest : HeartsTestTable {
    GameServer* GetGameServer() override { return nullptr; }
    void HostBrokeTheRules() override { broke++; }
    int broke = 0;
  } guest;
  GameClient client(&guest, 3);
  client.Setup();
  for (const RecordedMessage& m : t.remote_messages) {
    if (m.seat != 3) continue;
    EXPECT_TRUE(client.IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                     static_cast<EngUInt32>(m.payload.size()), 0))
        << LastLogLine();
  }
  EXPECT_EQ(guest.broke, 0);
}

// A remote seat whose cards the rules refuse is told the state again; after
// kMaxRefusals refusals in a row the computer plays the seat and the table
// tells the players (once). A move taken in between starts the count again.
TEST(GameServer, ASeatThatSendsOnlyIllegalCardsIsGivenToTheComputer) {
  eng_main_current_time = 100.0;
  RefusingHost t;
  ASSERT_TRUE(t.Start(4, {false, true, false, false}, 31));
  const GameServerVars* v = t.server->GetVars();
  while (!(v->main_state == GS_MS_PLAYING && v->pv.cur_player == 1)) ASSERT_TRUE(t.Step(0, false));
  // A card of seat 2's hand is never in seat 1's.
  const CardBasic foreign = v->piles[2].hand[0];
  GsMsgClientPlayCard bad = {v->pv.trick_num, 1, foreign.suit, foreign.rank};
  const int states = t.CountTo(1, GS_MSG_SERVER_VARS_NEED);
  for (int i = 1; i < GameServer::kMaxRefusals; i++) {
    EXPECT_FALSE(t.Send(1, GS_MSG_CLIENT_PLAY_CARD, &bad, sizeof(bad)));
    EXPECT_EQ(v->players[1].type, 2);
    EXPECT_EQ(t.CountTo(1, GS_MSG_SERVER_VARS_NEED), states + i);  // the seat starts again from the state
  }
  // A legal card starts the count again.
  ASSERT_TRUE(t.Step(0, false));
  while (v->main_state != GS_MS_PLAYING || v->pv.cur_player != 1) ASSERT_TRUE(t.Step(0, false));
  bad.trick_num = v->pv.trick_num;
  for (int i = 1; i < GameServer::kMaxRefusals; i++) EXPECT_FALSE(t.Send(1, GS_MSG_CLIENT_PLAY_CARD, &bad, sizeof(bad)));
  EXPECT_EQ(v->players[1].type, 2);
  EXPECT_TRUE(t.given.empty());
  EXPECT_FALSE(t.Send(1, GS_MSG_CLIENT_PLAY_CARD, &bad, sizeof(bad)));
  EXPECT_EQ(v->players[1].type, 1);
  ASSERT_NE(t.clients[1], nullptr);
  EXPECT_EQ(t.given, std::vector<int>{1});
  // The seat's cards are taken from its new client.
  const int held = v->piles[1].hand_count;
  EXPECT_TRUE(t.Step(0, false));
  EXPECT_EQ(v->piles[1].hand_count, held - 1);
}

// Every hand of a game resumed from a saved state is dealt anew: the next
// hand after the resume is none of the game's earlier deals, in the
// reproducible deals of the tools too (the same seed given again).
TEST(GameServer, AResumedGameDealsNoEarlierDeal) {
  eng_main_current_time = 100.0;
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(3, {}, 41));
  const GameServerVars* v = t.server->GetVars();
  std::vector<std::vector<int>> decks;
  auto deck = [](const GameServerVars* s) {
    std::vector<int> d;
    for (int i = 0; i < s->deck_count; i++) d.push_back(s->deck[i].suit * 100 + s->deck[i].rank);
    return d;
  };
  GameServerVars saved;
  for (int i = 0; i < 2000; i++) {
    if (v->main_state == GS_MS_DEALING && (decks.empty() || decks.back() != deck(v))) decks.push_back(deck(v));
    if (v->hands_played == 2 && v->main_state == GS_MS_PLAYING && v->pv.num_tricks == 4) break;
    ASSERT_TRUE(t.Step());
  }
  ASSERT_EQ(decks.size(), 3u);
  saved = *v;
  HeartsTestTable resumed;
  ASSERT_TRUE(resumed.Start(3, {}, 41, false));  // the same seed
  ASSERT_TRUE(resumed.server->UpdateFromVars(&saved));
  const GameServerVars* r = resumed.server->GetVars();
  while (r->main_state != GS_MS_DEALING) ASSERT_TRUE(resumed.Step());
  EXPECT_EQ(r->hands_played, 3);
  for (const std::vector<int>& earlier : decks) EXPECT_NE(deck(r), earlier);
  // The seed still makes the deals: the same hand of the same game again.
  HeartsTestTable again;
  ASSERT_TRUE(again.Start(3, {}, 41, false));
  ASSERT_TRUE(again.server->UpdateFromVars(&saved));
  while (again.server->GetVars()->main_state != GS_MS_DEALING) ASSERT_TRUE(again.Step());
  EXPECT_EQ(deck(again.server->GetVars()), deck(r));
}

// A seat passes one card at a time, each message with its cards so far, and
// its last message is its pass. A state sent meanwhile puts the cards passed
// so far on the seat's pass pile; the seat's next pass still counts, and may
// change a card it passed before.
TEST(GameServer, APassGoesOnAfterAStateMovedItsFirstCards) {
  eng_main_current_time = 100.0;
  HeartsTestTable t;
  ASSERT_TRUE(t.Start(4, {false, true, false, false}, 51));
  t.FinishDeal();
  const GameServerVars* v = t.server->GetVars();
  ASSERT_EQ(v->main_state, GS_MS_PASSING);
  const CardBasic* hand = v->piles[1].hand;
  const CardBasic first = hand[0], second = hand[1], third = hand[2];
  GsMsgClientsCardsToPass pass = {1, 1, {first, {-1, -1}, {-1, -1}}};
  ASSERT_TRUE(t.Send(1, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  t.server->TellAllClientsToUpdateTheirServerVars();
  ASSERT_EQ(v->piles[1].pass_count, 1);  // moved to the pass pile as the state went out
  pass = {1, 2, {first, second, {-1, -1}}};
  EXPECT_TRUE(t.Send(1, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  t.server->TellAllClientsToUpdateTheirServerVars();
  ASSERT_EQ(v->piles[1].pass_count, 2);
  const CardBasic fourth = hand[3];
  pass = {1, 3, {second, third, fourth}};  // the first card back in the hand
  EXPECT_TRUE(t.Send(1, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass)));
  EXPECT_EQ(v->pass[1].count, 3);
  EXPECT_EQ(v->piles[1].pass_count, 0);
  EXPECT_EQ(v->piles[1].hand_count, 13);
  // A message of the pass card by card that comes after the whole pass
  // leaves it standing.
  const int echoes = t.CountTo(1, GS_MSG_CARDS_TO_PASS);
  GsMsgClientsCardsToPass late = {1, 1, {second, {-1, -1}, {-1, -1}}};
  EXPECT_TRUE(t.Send(1, GS_MSG_CLIENT_CARDS_TO_PASS, &late, sizeof(late)));
  EXPECT_EQ(v->pass[1].count, 3);
  EXPECT_EQ(t.CountTo(1, GS_MSG_CARDS_TO_PASS), echoes);
  t.PassFirstCards();  // the other seats
  ASSERT_EQ(v->main_state, GS_MS_PLAYING);
  bool back = false;
  for (int i = 0; i < v->piles[1].hand_count; i++) {
    back |= v->piles[1].hand[i].suit == first.suit && v->piles[1].hand[i].rank == first.rank;
  }
  EXPECT_TRUE(back);
}
