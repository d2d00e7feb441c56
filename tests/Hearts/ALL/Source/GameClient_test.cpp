#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "HeartsTestTable.h"

namespace {
// A table whose client has no server on this machine: what the client sends
// is recorded, and the test plays the server.
class GuestTable : public HeartsTestTable {
 public:
  GameServer* GetGameServer() override { return nullptr; }
  char SendMessageFromGameClientToGameServer(int seat, EngUInt8 id, const void*, EngUInt32) override {
    sent.push_back({seat, id});
    return 1;
  }
  void EndGameBecauseVersionsDiffer() override { ended = true; }
  std::vector<std::pair<int, int>> sent;
  bool ended = false;
  int CountSent(int id) const {
    int n = 0;
    for (auto& s : sent) n += s.second == id;
    return n;
  }
};

// A sound state in wire order, changed first (in machine order) when asked.
GameServerVars MakeVars(int main_state, const std::function<void(GameServerVars*)>& change = nullptr) {
  GameServerVars v;
  memset(&v, 0, sizeof(v));
  v.valid = 1;
  v.program_version = GS_PROGRAM_VERSION;
  v.network_version = GS_NETWORK_VERSION;
  v.num_players = 4;
  v.cards_per_hand = 13;
  v.cards_to_pass = 3;
  v.main_state = static_cast<EngInt8>(main_state);
  for (int p = 0; p < 4; p++) {
    v.players[p].type = 1;
    snprintf(v.players[p].name, sizeof(v.players[p].name), "P%d", p);
  }
  if (change) change(&v);
  GameServer_ConvertVarsForNetwork(&v, 1);
  return v;
}
}  // namespace

TEST(GameClient, IgnoresARepeatedStateWithinFourSeconds) {
  GuestTable t;
  eng_main_current_time = 50.0;
  GameClient c(&t, 1);
  c.Setup();
  EXPECT_EQ(t.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), 1);
  GameServerVars v = MakeVars(1);
  ASSERT_TRUE(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &v, sizeof(v), 0));
  EXPECT_EQ(c.GetVars()->main_state, 1);
  EXPECT_STREQ(c.GetTag(), "C1 P1");
  eng_main_current_time = 53.0;
  GameServerVars v2 = MakeVars(2);
  c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &v2, sizeof(v2), 0);
  EXPECT_EQ(c.GetVars()->main_state, 1);
  c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS_NEED, &v2, sizeof(v2), 0);
  EXPECT_EQ(c.GetVars()->main_state, 2);
  // Wrong sizes are refused.
  EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS_NEED, &v2, sizeof(v2) - 1, 0));
  EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_CARD_PLAYED, &v2, 471, 0));
}

TEST(GameClient, AsksAgainWhileTheStateIsMissing) {
  GuestTable t;
  eng_main_current_time = 10.0;
  GameClient c(&t, 0);
  c.Setup();
  EXPECT_EQ(t.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), 1);
  eng_main_current_time = 10.9;
  c.Tick();
  EXPECT_EQ(t.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), 1);
  eng_main_current_time = 11.0;  // 4 s after the send time set 3 s back
  c.Tick();
  EXPECT_EQ(t.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), 2);
  eng_main_current_time = 14.9;
  c.Tick();
  EXPECT_EQ(t.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), 2);
  eng_main_current_time = 15.0;
  c.Tick();
  EXPECT_EQ(t.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), 3);
}

TEST(GameClient, DropsAStateOfAnotherNetworkVersion) {
  GuestTable t;
  eng_main_current_time = 10.0;
  GameClient c(&t, 0);
  c.Setup();
  GameServerVars v = MakeVars(1, [&](GameServerVars* w) { w->network_version = 2900; });
  EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &v, sizeof(v), 0));
  EXPECT_TRUE(t.ended);
  EXPECT_NE(c.GetVars()->valid, 1);
}

TEST(GameClient, QueuedMessagesKeepTheirOrder) {
  GuestTable t;
  eng_main_current_time = 10.0;
  GameClient c(&t, 2);
  c.Setup();
  // A state that names no such seat yet waits in the queue; what follows
  // waits behind it.
  GameServerVars v = MakeVars(1, [&](GameServerVars* w) { w->players[2].type = -1; });
  c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS_NEED, &v, sizeof(v), 0);
  EXPECT_EQ(c.GetQueueLength(), 1);
  GsMsgReadyForPassing rfp;
  memset(&rfp, 0, sizeof(rfp));
  rfp.main_state = 2;
  rfp.pass_kind = 4;
  EXPECT_TRUE(c.IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, &rfp, sizeof(rfp), 0));
  EXPECT_EQ(c.GetQueueLength(), 2);
  EXPECT_NE(c.GetVars()->pass_kind, 4);
  EXPECT_EQ(c.Tick(), 2);  // the state still does not fit: back in the queue, behind the pass message
  EXPECT_EQ(c.Tick(), 2);
  EXPECT_EQ(c.GetVars()->pass_kind, 4);
  // A full queue refuses more.
  GuestTable t2;
  GameClient full(&t2, 2);
  full.Setup();
  full.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS_NEED, &v, sizeof(v), 0);
  int accepted = 0;
  for (int i = 0; i < 105; i++) {
    accepted += full.IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, &rfp, sizeof(rfp), 0);
  }
  EXPECT_EQ(full.GetQueueLength(), 101);
  EXPECT_EQ(accepted, 100);
}

TEST(GameClient, AForeignPassRequestsASync) {
  struct SyncTable : GuestTable {
    void SendNeedSyncMessageToServer() override { syncs++; }
    int syncs = 0;
  } st;
  eng_main_current_time = 10.0;
  GameClient c(&st, 0);
  c.Setup();
  GameServerVars v = MakeVars(2, [&](GameServerVars* w) {
    w->piles[1].hand[0] = HeartsTestCard("2C");
    w->piles[1].hand_count = 1;
  });
  ASSERT_TRUE(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &v, sizeof(v), 0));
  GsMsgClientsCardsToPass pass = {1, 1, {HeartsTestCard("AS"), {-1, -1}, {-1, -1}}};
  EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_CARDS_TO_PASS, &pass, sizeof(pass), 0));
  EXPECT_EQ(st.syncs, 1);
  pass.cards[0] = HeartsTestCard("2C");
  EXPECT_TRUE(c.IncomingMessageFromGameServer(GS_MSG_CARDS_TO_PASS, &pass, sizeof(pass), 0));
  EXPECT_EQ(c.GetVars()->pass[1].count, 1);
}

// A host's state or pass block whose seats, counts or indexes do not fit
// its own seat count is refused before the client's copy changes.
TEST(GameClient, RefusesAStateWithAnIndexOutsideTheTable) {
  struct Case {
    const char* logged;
    void (*damage)(GameServerVars*);
  } cases[] = {
      {"dealer -1", [](GameServerVars* v) { v->dealer = -1; }},
      {"pass target 9", [](GameServerVars* v) { v->pass[2].target = 9; }},
      {"cards per hand 30", [](GameServerVars* v) { v->cards_per_hand = 30; }},
      {"trick count 40", [](GameServerVars* v) { v->pv.num_tricks = 40; }},
      {"hand count 18", [](GameServerVars* v) { v->piles[3].hand_count = 18; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.logged);
    GuestTable t;
    eng_main_current_time = 10.0;
    GameClient c(&t, 0);
    c.Setup();
    GameServerVars v = MakeVars(2, k.damage);
    LogReset();
    EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &v, sizeof(v), 0));
    EXPECT_TRUE(LogContains(std::string("Bad server state (") + k.logged + ")")) << LastLogLine();
    EXPECT_NE(c.GetVars()->valid, 1);
  }
  GuestTable t;
  eng_main_current_time = 10.0;
  GameClient c(&t, 0);
  c.Setup();
  GameServerVars v = MakeVars(2);
  ASSERT_TRUE(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &v, sizeof(v), 0));
  GsMsgReadyForPassing rfp;
  memset(&rfp, 0, sizeof(rfp));
  rfp.main_state = 2;
  rfp.pass[1].target = 7;
  EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, &rfp, sizeof(rfp), 0));
  EXPECT_EQ(c.GetVars()->pass[1].target, 0);
  rfp.pass[1].target = 2;
  EXPECT_TRUE(c.IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, &rfp, sizeof(rfp), 0));
  EXPECT_EQ(c.GetVars()->pass[1].target, 2);
}

TEST(GameClient, RefusesAStateWithAnImpossiblePlayerCount) {
  // A host's record with any count but 3 or 4 is refused, so seats from
  // later messages (up to the count) always index inside the arrays.
  for (int count : {-1, 0, 2, 5, 127}) {
    SCOPED_TRACE(count);
    GuestTable t;
    eng_main_current_time = 10.0;
    GameClient c(&t, 0);
    c.Setup();
    GameServerVars v = MakeVars(2, [&](GameServerVars* w) { w->num_players = static_cast<EngInt8>(count); });
    for (int id : {GS_MSG_SERVER_VARS, GS_MSG_SERVER_VARS_NEED}) {
      EXPECT_FALSE(c.IncomingMessageFromGameServer(static_cast<EngUInt8>(id), &v, sizeof(v), 0));
      EXPECT_NE(c.GetVars()->valid, 1);
    }
    GameServer_ConvertVarsForNetwork(&v, 0);
    v.main_state = GS_MS_HAND_DONE;
    GameServer_ConvertVarsForNetwork(&v, 1);
    EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_HAND_DONE, &v, sizeof(v), 0));
    EXPECT_NE(c.GetVars()->valid, 1);
    GsMsgClientsCardsToPass pass = {4, 1, {HeartsTestCard("AS"), {-1, -1}, {-1, -1}}};
    EXPECT_FALSE(c.IncomingMessageFromGameServer(GS_MSG_CARDS_TO_PASS, &pass, sizeof(pass), 0));
  }
}
