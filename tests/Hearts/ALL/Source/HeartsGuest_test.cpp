// A guest's whole table in a network game, fed by a host's real server in
// the order the transport delivers: how the table follows the host's states
// when a slow link brings them late or together.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "EngMainClock.h"
#include "EngRandom.h"
#include "EngTestFiles.h"
#include "HeartsGuestTable.h"
#include "HeartsTestTable.h"
#include "Scripts.h"

namespace {
class HeartsGuest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
};

std::multiset<int> Held(Hearts* t, int type, int seat) {
  CardBasic cards[GS_DECK_SIZE];
  const int n = t->GetTableCardGroup(type, seat, cards, GS_DECK_SIZE);
  std::multiset<int> out;
  for (int i = 0; i < n; i++) out.insert(cards[i].suit * 100 + cards[i].rank);
  return out;
}
}  // namespace

// The guest's table has shown the deal and waits for the passes to begin
// while the host still waits for another seat's deal. The host's answer to
// the guest's earlier question (the same deal again) and the host's whole
// state (which the table must follow) leave the dealt hands as they are:
// the table does not deal again, and the hand goes on from the passes.
TEST_F(HeartsGuest, TheDealShownHereIsNotDealtAgainForALateState) {
  eng_main_current_time = 100.0;
  GameRules rules;
  RulesSetDefaultRules(&rules);
  HeartsTwoMachines m;
  m.host.rules = rules;
  ASSERT_TRUE(m.host.Start(4, {false, true, false, false}, 8));
  ASSERT_TRUE(m.guest.Start(4, 2, 1, rules, {}));
  m.Deliver();  // the deal
  for (int i = 0; i < 200 && m.guest.table->GetMainState() != TABLE_MS_PASSING; i++) m.guest.Tick(0.25);
  ASSERT_EQ(m.guest.table->GetMainState(), TABLE_MS_PASSING);
  const std::multiset<int> hand = Held(m.guest.table.get(), TABLE_GROUP_HAND, 1);
  ASSERT_EQ(hand.size(), 13u);
  m.Forward();  // the guest's deal shown; seat 3's report is still on its way
  for (int p : {0, 2}) m.host.Send(p, GS_MSG_CLIENT_DEALING_DONE, nullptr, 0);
  ASSERT_EQ(m.host.server->GetVars()->main_state, GS_MS_DEALING);
  LogReset();
  GsMsgClientClientNeedsServerVars ask = {1};
  m.host.Send(1, GS_MSG_CLIENT_NEEDS_SERVER_VARS, &ask, sizeof(ask));
  m.host.server->TellAllClientsToUpdateTheirServerVars();
  while (m.Pending()) {
    m.Deliver();
    m.guest.Tick(1.0);
    EXPECT_EQ(m.guest.table->GetMainState(), TABLE_MS_PASSING);
    EXPECT_EQ(Held(m.guest.table.get(), TABLE_GROUP_HAND, 1), hand);
  }
  EXPECT_FALSE(LogContains("Re-dealing")) << LastLogLine();
  // Seat 3's report comes; the hand is played out.
  m.host.Send(3, GS_MSG_CLIENT_DEALING_DONE, nullptr, 0);
  m.host.now = eng_main_current_time;
  m.host.Tick(0.1);
  for (int i = 0; i < 3000 && m.host.server->GetVars()->hands_played < 1; i++) m.Round(static_cast<size_t>(-1));
  EXPECT_EQ(m.host.server->GetVars()->hands_played, 1);
  EXPECT_EQ(m.guest.table->GetGameClient(1)->RefusedTheHost(), 0) << LastLogLine();
}

// However many of the host's messages one tick brings - a hand's score and
// the next hand's deal together, as a lossy link releases them - whoever
// watches the table's copy sees every state it takes, every hand's score
// among them.
TEST_F(HeartsGuest, AnObserverSeesEveryHandsScoreWhenMessagesComeTogether) {
  eng_main_current_time = 100.0;
  GameRules rules;
  RulesSetDefaultRules(&rules);
  rules.game_length = 0;
  HeartsTwoMachines m;
  m.host.rules = rules;
  ASSERT_TRUE(m.host.Start(4, {false, true, false, false}, 12));
  ASSERT_TRUE(m.guest.Start(4, 2, 1, rules, {}));
  std::set<int> scored;
  struct Watch {
    Hearts* table;
    std::set<int>* scored;
  } watch = {m.guest.table.get(), &scored};
  m.guest.table->SetStateObserver(
      [](void* c) {
        Watch* w = static_cast<Watch*>(c);
        const GameServerVars* v = w->table->GetVars();
        if (v->main_state >= GS_MS_HAND_DONE) w->scored->insert(v->hands_played);
      },
      &watch);
  // Every message waits for the next round, then they all come at once.
  for (int i = 0; i < 20000 && m.host.server->GetVars()->main_state != GS_MS_GAME_OVER; i++) {
    m.Forward();
    m.guest.Tick(0.25);
    if (!m.HostStep() || i % 5 == 0) {
      while (m.Pending()) m.Deliver();
      m.guest.Tick(0.25);
    }
  }
  while (m.Pending()) m.Deliver();
  ASSERT_EQ(m.host.server->GetVars()->main_state, GS_MS_GAME_OVER);
  std::set<int> all;
  for (int h = 1; h <= m.host.server->GetVars()->hands_played; h++) all.insert(h);
  EXPECT_EQ(scored, all);
  m.guest.table->SetStateObserver(nullptr, nullptr);
}

// The guest's table has made its pass and waits for play; the host holds an
// older message of that pass (its last card's message lost in a take-over,
// or overtaken) and asks the guest's seat for its cards: the table sends its
// pass again, and the hand goes on.
TEST_F(HeartsGuest, ATablePastItsPassSendsItAgainWhenTheHostAsks) {
  eng_main_current_time = 100.0;
  GameRules rules;
  RulesSetDefaultRules(&rules);
  HeartsTwoMachines m;
  m.host.rules = rules;
  ASSERT_TRUE(m.host.Start(4, {false, true, false, false}, 14));
  ASSERT_TRUE(m.guest.Start(4, 2, 1, rules, {}));
  // Every seat passes (the host's server not yet on to play); the guest's
  // table hands the passes over and waits for play.
  const GameServerVars* v = m.host.server->GetVars();
  for (int i = 0; i < 400 && m.guest.table->GetMainState() != TABLE_MS_READY_TO_PLAY; i++) {
    while (m.Pending()) {
      m.Deliver();
      m.GuestTick();
    }
    m.GuestTick();
    m.Forward();
    if (v->main_state == GS_MS_DEALING) m.HostStep();
    for (int p : {0, 2, 3}) {
      if (v->main_state != GS_MS_PASSING || v->pass[p].count) continue;
      GsMsgClientsCardsToPass pass = {static_cast<EngInt8>(p), 3, {v->piles[p].hand[0], v->piles[p].hand[1], v->piles[p].hand[2]}};
      m.host.Send(p, GS_MSG_CLIENT_CARDS_TO_PASS, &pass, sizeof(pass));
    }
  }
  ASSERT_EQ(m.guest.table->GetMainState(), TABLE_MS_READY_TO_PLAY);
  ASSERT_EQ(v->pass[1].count, 3);
  // The host's record of the guest's pass falls back to its first two cards.
  m.host.server->GetVarsForChange()->pass[1].count = 2;
  GsMsgNeedCardsPassed need;
  memset(&need, 0, sizeof(need));
  need.seat = 1;
  need.hand_count = v->piles[1].hand_count;
  memcpy(need.hand, v->piles[1].hand, sizeof(need.hand));
  m.host.SendMessageToMpOpp(1, GS_MSG_NEED_CARDS_PASSED, &need, sizeof(need));
  const size_t sent = m.guest.to_host.size();
  while (m.Pending()) m.Deliver();
  m.GuestTick();
  ASSERT_GT(m.guest.to_host.size(), sent);
  EXPECT_EQ(m.guest.to_host.back().id, GS_MSG_CLIENT_CARDS_TO_PASS);
  m.Forward();
  EXPECT_EQ(v->pass[1].count, 3);
  m.HostStep();
  EXPECT_EQ(v->main_state, GS_MS_PLAYING);
}
