#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "HeartsRules.h"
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
  void HostBrokeTheRules() override { broke++; }
  std::vector<std::pair<int, int>> sent;
  bool ended = false;
  int broke = 0;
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

namespace {
// A whole hand as the host's server tells it to a guest's seat (seat 1): the
// messages of a hand played with each seat's first legal card, and the hands
// once the passes have changed hands.
struct HostsHand {
  std::vector<RecordedMessage> messages;
  CardBasic hands[4][GS_MAX_CARDS_IN_HAND];
  int counts[4];
};

HostsHand PlayAHand(unsigned seed) {
  HostsHand h;
  HeartsTestTable host;
  EXPECT_TRUE(host.Start(4, {false, true, false, false}, seed));
  host.FinishDeal();
  host.PassFirstCards();
  const GameServerVars* v = host.server->GetVars();
  EXPECT_EQ(v->main_state, GS_MS_PLAYING);
  for (int p = 0; p < 4; p++) {
    h.counts[p] = v->piles[p].hand_count;
    memcpy(h.hands[p], v->piles[p].hand, sizeof(h.hands[p]));
  }
  for (int i = 0; i < 60 && v->main_state == GS_MS_PLAYING; i++) {
    const int seat = v->pv.cur_player;
    HeartsPlayContext ctx;
    EXPECT_TRUE(HeartsFillPlayContext(&ctx, v, &host.rules, seat));
    CardBasic legal[GS_MAX_CARDS_IN_HAND];
    EXPECT_GT(HeartsGetLegalCards(&ctx, legal), 0);
    GsMsgClientPlayCard m = {v->pv.trick_num, static_cast<EngInt8>(seat), legal[0].suit, legal[0].rank};
    host.Send(seat, GS_MSG_CLIENT_PLAY_CARD, &m, sizeof(m));
  }
  EXPECT_EQ(v->main_state, GS_MS_HAND_DONE);
  for (const RecordedMessage& m : host.remote_messages) {
    if (m.seat == 1) h.messages.push_back(m);
  }
  return h;
}

// Hands the messages to a guest's client of seat 1 in order: the index of
// the first it refuses, -1 when it takes them all.
int Feed(const std::vector<RecordedMessage>& messages, GuestTable* t) {
  GameClient c(t, 1);
  c.Setup();
  for (size_t i = 0; i < messages.size(); i++) {
    const RecordedMessage& m = messages[i];
    if (!c.IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                         static_cast<EngUInt32>(m.payload.size()), 0)) {
      // Nothing more is taken from a host that broke the rules.
      for (size_t j = i + 1; j < messages.size(); j++) {
        const RecordedMessage& n = messages[j];
        EXPECT_FALSE(c.IncomingMessageFromGameServer(static_cast<EngUInt8>(n.id), n.payload.data(),
                                                     static_cast<EngUInt32>(n.payload.size()), 0));
      }
      return static_cast<int>(i);
    }
  }
  return -1;
}

size_t IndexOf(const std::vector<RecordedMessage>& messages, int id, int nth = 0) {
  for (size_t i = 0; i < messages.size(); i++) {
    if (messages[i].id == id && nth-- == 0) return i;
  }
  ADD_FAILURE() << "no message " << id;
  return 0;
}

bool Holds(const HostsHand& h, int seat, int suit) {
  for (int i = 0; i < h.counts[seat]; i++) {
    if (h.hands[seat][i].suit == suit) return true;
  }
  return false;
}
}  // namespace

// A guest refuses a move of its host that its own copy of the table does
// not allow, and takes nothing from that host any more: the table is told
// once (and leaves the game). A whole legal hand is taken as it comes.
TEST(GameClientJudge, AGuestRefusesTheHostsMovesTheRulesDoNotAllow) {
  eng_main_current_time = 100.0;
  const HostsHand hand = PlayAHand(7);
  ASSERT_FALSE(hand.messages.empty());
  {
    GuestTable t;
    EXPECT_EQ(Feed(hand.messages, &t), -1);
    EXPECT_EQ(t.broke, 0);
  }
  struct Case {
    const char* what;
    // Changes one message; returns its index (the one to be refused).
    std::function<size_t(std::vector<RecordedMessage>*)> change;
  };
  const auto pass_of = [](std::vector<RecordedMessage>* m, size_t i) {
    return reinterpret_cast<GsMsgClientsCardsToPass*>((*m)[i].payload.data());
  };
  const auto played = [](std::vector<RecordedMessage>* m, size_t i) {
    return reinterpret_cast<GsMsgCardPlayed*>((*m)[i].payload.data());
  };
  const std::vector<Case> cases = {
      {"a passed card from another seat's hand",
       [&](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_CARDS_TO_PASS);
         pass_of(m, i)->cards[0] = pass_of(m, IndexOf(*m, GS_MSG_CARDS_TO_PASS, 1))->cards[0];
         return i;
       }},
      {"a pass of two cards when play begins",
       [&](std::vector<RecordedMessage>* m) {
         pass_of(m, IndexOf(*m, GS_MSG_CARDS_TO_PASS, 3))->count = 2;
         return IndexOf(*m, GS_MSG_READY_TO_PLAY);
       }},
      {"the first card from another seat's hand",
       [&](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_CARD_PLAYED);
         GameServerPlayingVars& pv = played(m, i)->pv;
         const int leader = pv.leader;
         const CardBasic other = hand.hands[(leader + 1) % 4][0];
         pv.players[leader].suit = other.suit;
         pv.players[leader].rank = other.rank;
         return i;
       }},
      {"a follower that does not follow suit",
       [&](std::vector<RecordedMessage>* m) {
         // The first follower of the first trick that holds clubs and another suit.
         for (int k = 1; k < 4; k++) {
           const size_t i = IndexOf(*m, GS_MSG_CARD_PLAYED, k);
           GameServerPlayingVars& pv = played(m, i)->pv;
           const int s = (pv.leader + k) % 4;
           if (!Holds(hand, s, CARDS_SUIT_CLUBS)) continue;
           for (int c = 0; c < hand.counts[s]; c++) {
             if (hand.hands[s][c].suit == CARDS_SUIT_CLUBS) continue;
             pv.players[s].suit = hand.hands[s][c].suit;
             pv.players[s].rank = hand.hands[s][c].rank;
             // The trick's record, when this card ends it, shows the same.
             if (pv.num_tricks == 1) pv.tricks[0].cards[s] = hand.hands[s][c];
             return i;
           }
         }
         ADD_FAILURE() << "no follower to change";
         return size_t{0};
       }},
      {"a trick given to the wrong seat",
       [&](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_CARD_PLAYED, 3);
         GameServerTrickRecord& rec = played(m, i)->pv.tricks[0];
         rec.winner = static_cast<EngInt8>((rec.winner + 1) % 4);
         return i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecordedMessage> changed = hand.messages;
    const size_t at = c.change(&changed);
    GuestTable t;
    LogReset();
    EXPECT_EQ(Feed(changed, &t), static_cast<int>(at));
    EXPECT_EQ(t.broke, 1);
    EXPECT_TRUE(LogContains("The host's move is refused:")) << LastLogLine();
  }
}
