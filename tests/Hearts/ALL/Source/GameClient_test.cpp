#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>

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
  int HostLinkRenewals() override { return renewals; }
  std::vector<std::pair<int, int>> sent;
  int renewals = 0;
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


namespace {
// A host's game - its server, every seat played by the test as its clients
// would play it - and a guest's client of seat 1 that takes each of the
// host's messages to seat 1 as the host sends it.
struct HostAndGuest {
  HeartsTestTable host;
  GuestTable guest_table;
  std::unique_ptr<GameClient> guest;
  size_t fed = 0;

  // Sets the game up (before_start may set the next deck); starts it.
  // other_remote: further seats played on other machines (whose messages
  // are recorded, as seat 1's are).
  HostAndGuest(int seats, const GameRules& rules, unsigned seed,
               const std::function<void(HeartsTestTable*)>& before_start = nullptr,
               const std::vector<int>& other_remote = {}) {
    host.rules = rules;
    guest_table.rules = rules;
    std::vector<bool> remote(static_cast<size_t>(seats), false);
    remote[1] = true;
    for (int r : other_remote) remote[static_cast<size_t>(r)] = true;
    EXPECT_TRUE(host.Start(seats, remote, seed, false));
    if (before_start) before_start(&host);
    EXPECT_TRUE(host.server->NewGame());
    guest.reset(new GameClient(&guest_table, 1));
    guest->Setup();
  }
  const std::vector<RecordedMessage>& Sent() { return host.remote_messages; }
  // Hands the guest what the host sent since the last call, up to the
  // message upto; false at the first message it refuses.
  bool Feed(size_t upto = SIZE_MAX) {
    for (; fed < Sent().size() && fed < upto; fed++) {
      const RecordedMessage& m = Sent()[fed];
      if (m.seat != 1) continue;  // another remote seat's
      if (!guest->IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                static_cast<EngUInt32>(m.payload.size()), 0)) {
        return false;
      }
    }
    return true;
  }
};

std::multiset<int> Cards(const CardBasic* cards, int count) {
  std::multiset<int> out;
  for (int i = 0; i < count; i++) out.insert(cards[i].suit * 100 + cards[i].rank);
  return out;
}

// The guest's replica holds the host's game: state, scores, trick block and
// every pile.
void ExpectSameGame(const GameServerVars& host, const GameServerVars& guest) {
  EXPECT_EQ(guest.main_state, host.main_state);
  const int hands[2] = {guest.hands_played, host.hands_played};
  EXPECT_EQ(hands[0], hands[1]);
  EXPECT_EQ(memcmp(&guest.pv, &host.pv, sizeof(host.pv)), 0);
  for (int p = 0; p < host.num_players; p++) {
    SCOPED_TRACE(p);
    const int totals[2] = {guest.players[p].total_score, host.players[p].total_score};
    EXPECT_EQ(totals[0], totals[1]);
    EXPECT_EQ(Cards(guest.piles[p].hand, guest.piles[p].hand_count), Cards(host.piles[p].hand, host.piles[p].hand_count));
    EXPECT_EQ(Cards(guest.piles[p].win, guest.piles[p].win_count), Cards(host.piles[p].win, host.piles[p].win_count));
  }
}

GameRules Rules(const char* text) {
  GameRules r;
  EngUInt8* b = &r.game_length;
  for (int i = 0; i < RULES_NUM_CHOICES; i++) b[i] = static_cast<EngUInt8>(text[2 * i] - '0');
  return r;
}

// Plays the scripted tricks (from each trick's leader), then the rest of
// the game as Step plays it, feeding the guest after every move.
void PlayOut(HostAndGuest* g, const std::vector<std::vector<const char*>>& tricks, int moon_choice) {
  HeartsTestTable& h = g->host;
  while (h.server->GetVars()->main_state != GS_MS_PLAYING && h.Step()) ASSERT_TRUE(g->Feed());
  for (const auto& trick : tricks) {
    const int leader = h.server->GetVars()->pv.leader;
    for (size_t k = 0; k < trick.size(); k++) {
      ASSERT_TRUE(h.Play((leader + static_cast<int>(k)) % 4, trick[k])) << trick[k];
      ASSERT_TRUE(g->Feed());
    }
  }
  for (int i = 0; i < 3000 && h.Step(moon_choice); i++) {
    ASSERT_TRUE(g->Feed()) << g->guest_table.broke;
    ASSERT_TRUE(g->guest->GetHostState());
    ExpectSameGame(*h.server->GetVars(), *g->guest->GetHostState());
  }
  EXPECT_EQ(h.server->GetVars()->main_state, GS_MS_GAME_OVER);
}
}  // namespace

namespace {
// An honest hand's messages to seat 1, with a whole state the host sends in
// the middle of the hand (seat 1 asked for it), and the index of that state.
std::vector<RecordedMessage> HonestHand(size_t* mid_state, std::vector<CardBasic>* seat2_hand) {
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 9);
  HeartsTestTable& h = g.host;
  while (h.server->GetVars()->main_state != GS_MS_PLAYING) h.Step();
  const GameServerPileVars& p2 = h.server->GetVars()->piles[2];
  seat2_hand->assign(p2.hand, p2.hand + p2.hand_count);
  for (int i = 0; i < 6; i++) h.Step();
  GsMsgClientClientNeedsServerVars ask = {2};
  h.Send(1, GS_MSG_CLIENT_NEEDS_SERVER_VARS, &ask, sizeof(ask));
  *mid_state = h.remote_messages.size() - 1;
  while (h.server->GetVars()->main_state == GS_MS_PLAYING) h.Step();
  return h.remote_messages;
}

size_t IndexOf(const std::vector<RecordedMessage>& messages, int id, int nth = 0, size_t from = 0) {
  for (size_t i = from; i < messages.size(); i++) {
    if (messages[i].id == id && nth-- == 0) return i;
  }
  ADD_FAILURE() << "no message " << id;
  return 0;
}

GameServerVars StateOf(const RecordedMessage& m) {
  GameServerVars v;
  memcpy(&v, m.payload.data(), sizeof(v));
  GameServer_ConvertVarsForNetwork(&v, 0);
  return v;
}

void SetState(RecordedMessage* m, const GameServerVars& machine_order) {
  GameServerVars v = machine_order;
  GameServer_ConvertVarsForNetwork(&v, 1);
  memcpy(m->payload.data(), &v, sizeof(v));
}

GsMsgCardPlayed* Played(std::vector<RecordedMessage>* m, size_t i) {
  return reinterpret_cast<GsMsgCardPlayed*>((*m)[i].payload.data());
}
}  // namespace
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

// Whole states follow one another as closely as the host sends them: the
// copy takes each (none is dropped for coming soon after another).
TEST(GameClient, TakesEveryStateHoweverCloseTogether) {
  eng_main_current_time = 50.0;
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 2);
  ASSERT_TRUE(g.Feed());
  EXPECT_EQ(g.guest->GetVars()->main_state, GS_MS_DEALING);
  EXPECT_STREQ(g.guest->GetTag(), "C1 Guest");
  g.host.FinishDeal();
  eng_main_current_time = 51.0;
  GsMsgClientClientNeedsServerVars ask = {1};
  g.host.Send(1, GS_MSG_CLIENT_NEEDS_SERVER_VARS, &ask, sizeof(ask));
  ASSERT_EQ(g.Sent().back().id, GS_MSG_SERVER_VARS);
  ASSERT_TRUE(g.Feed());
  EXPECT_EQ(g.guest->GetVars()->main_state, GS_MS_PASSING);
  EXPECT_EQ(g.guest->GetVars()->piles[1].hand_count, 13);
  // Wrong sizes are refused.
  const RecordedMessage& m = g.Sent().back();
  EXPECT_FALSE(g.guest->IncomingMessageFromGameServer(GS_MSG_SERVER_VARS_NEED, m.payload.data(), sizeof(GameServerVars) - 1, 0));
  EXPECT_FALSE(g.guest->IncomingMessageFromGameServer(GS_MSG_CARD_PLAYED, m.payload.data(), 471, 0));
}

TEST(GameClient, QueuedMessagesKeepTheirOrder) {
  eng_main_current_time = 10.0;
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 2);
  g.host.FinishDeal();
  ASSERT_EQ(g.Sent().size(), 2u);  // the deal and the start of the passes
  GuestTable t;
  GameClient c(&t, 1);
  c.Setup();
  // A state that names no such seat yet waits in the queue; what follows
  // waits behind it, and is taken in order once it can be.
  GameServerVars early = StateOf(g.Sent()[0]);
  early.players[1].type = -1;
  RecordedMessage waiting = g.Sent()[0];
  SetState(&waiting, early);
  c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, waiting.payload.data(), sizeof(GameServerVars), 0);
  EXPECT_EQ(c.GetQueueLength(), 1);
  for (const RecordedMessage& m : g.Sent()) {
    EXPECT_TRUE(c.IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                static_cast<EngUInt32>(m.payload.size()), 0));
  }
  EXPECT_EQ(c.GetQueueLength(), 3);
  EXPECT_NE(c.GetVars()->valid, 1);
  EXPECT_EQ(c.Tick(), 2);  // the state still does not fit: back in the queue, behind the others
  EXPECT_EQ(c.Tick(), 2);
  EXPECT_EQ(c.GetVars()->main_state, GS_MS_DEALING);
  EXPECT_EQ(c.Tick(), 2);
  EXPECT_EQ(c.GetVars()->main_state, GS_MS_PASSING);
  EXPECT_EQ(t.broke, 0);
  // A full queue refuses more.
  GuestTable t2;
  GameClient full(&t2, 1);
  full.Setup();
  full.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, waiting.payload.data(), sizeof(GameServerVars), 0);
  int accepted = 0;
  const RecordedMessage& rfp = g.Sent()[1];
  for (int i = 0; i < 105; i++) {
    accepted += full.IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, rfp.payload.data(),
                                                   static_cast<EngUInt32>(rfp.payload.size()), 0);
  }
  EXPECT_EQ(full.GetQueueLength(), 101);
  EXPECT_EQ(accepted, 100);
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
  eng_main_current_time = 10.0;
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 2);
  g.host.FinishDeal();
  ASSERT_EQ(g.Sent().size(), 2u);
  RecordedMessage deal = g.Sent()[0];
  ASSERT_TRUE(g.guest->IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, deal.payload.data(), sizeof(GameServerVars), 0));
  RecordedMessage rfp = g.Sent()[1];
  auto* msg = reinterpret_cast<GsMsgReadyForPassing*>(rfp.payload.data());
  const EngInt8 target = msg->pass[1].target;
  msg->pass[1].target = 7;
  EXPECT_FALSE(g.guest->IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, rfp.payload.data(), sizeof(*msg), 0));
  EXPECT_NE(g.guest->GetVars()->main_state, GS_MS_PASSING);
  msg->pass[1].target = target;
  EXPECT_TRUE(g.guest->IncomingMessageFromGameServer(GS_MSG_READY_FOR_PASSING, rfp.payload.data(), sizeof(*msg), 0));
  EXPECT_EQ(g.guest->GetVars()->pass[1].target, target);
}

// A guest takes whole games of an honest host as they come, claims, moon
// shots and the hands that end with no points left included, and its
// replica of the host's server holds the host's game after every message.
TEST(GameReplica, AGuestFollowsWholeGamesOfItsHost) {
  eng_main_current_time = 100.0;
  struct Case {
    const char* what;
    int seats;
    const char* rules;
    int moon_choice;
  } cases[] = {
      {"four seats, default rules", 4, "2,0,1,1,0,0,0,0,0", 0},
      {"three seats, default rules", 3, "2,0,1,1,0,0,0,0,0", 1},
      {"four seats, pips, bonus card, moon asked", 4, "0,1,1,0,1,0,0,1,2", 1},
      {"three seats, open rules, moon asked", 3, "1,0,0,0,2,1,1,2,2", 0},
      {"four seats, the seat after the dealer starts", 4, "0,0,1,1,0,0,1,0,1", 0},
  };
  for (const Case& k : cases) {
    for (unsigned seed : {3u, 4u}) {
      SCOPED_TRACE(std::string(k.what) + " seed " + std::to_string(seed));
      LogReset();
      HostAndGuest g(k.seats, Rules(k.rules), seed);
      PlayOut(&g, {}, k.moon_choice);
      EXPECT_EQ(g.guest_table.broke, 0) << LastLogLine();
      EXPECT_GT(g.host.server->GetVars()->hands_played, 1);
    }
  }
}

// Every machine reads each seat's end state of a ranked result from the
// game's record: a seat the host's server gave to the computer has left (by
// agreement when its player was winning at that moment), a departure after
// the final score changes nothing, and a guest's replica holds the same notes
// as the host's server, whatever this machine saw of the departure itself.
TEST(GameReplica, EveryMachineReadsTheSameEndStatesFromTheGamesRecord) {
  eng_main_current_time = 100.0;
  enum Moment { kNever, kFirstTrick, kWhileBehind, kAfterTheEnd };
  struct Case {
    const char* what;
    Moment leaves;
    int states[4];
  } cases[] = {
      {"nobody leaves", kNever, {1, 1, 1, 1}},
      {"seat 2 leaves in the first trick, level with everyone: winning", kFirstTrick, {1, 1, 2, 1}},
      {"seat 2 leaves while behind", kWhileBehind, {1, 1, 0, 1}},
      {"seat 2 leaves right after the final score", kAfterTheEnd, {1, 1, 1, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 5, nullptr, {2});
    HeartsTestTable& h = g.host;
    const GameServerVars* v = h.server->GetVars();
    bool left = false;
    for (int i = 0; i < 3000 && h.Step(); i++) {
      ASSERT_TRUE(g.Feed()) << LastLogLine();
      const bool due = v->main_state == GS_MS_PLAYING &&
                       ((k.leaves == kFirstTrick && v->hands_played == 0) ||
                        (k.leaves == kWhileBehind && v->hands_played > 0 && !h.server->IsPlayerWinning(2)));
      if (due && !left) {
        ASSERT_TRUE(h.server->TakeOverFromDisconnectedPlayer(2));
        ASSERT_TRUE(g.Feed()) << LastLogLine();
        left = true;
      }
    }
    ASSERT_EQ(v->main_state, GS_MS_GAME_OVER);
    ASSERT_EQ(left, k.leaves == kFirstTrick || k.leaves == kWhileBehind);
    if (k.leaves == kAfterTheEnd) {
      EXPECT_FALSE(h.server->TakeOverFromDisconnectedPlayer(2));
      ASSERT_TRUE(g.Feed());
    }
    const GameServerVars* guest = g.guest->GetHostState();
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(guest->game_over);
    for (int p = 0; p < 4; p++) {
      SCOPED_TRACE(p);
      EXPECT_EQ(GameServer_SeatEndState(*v, h.server->GetDepartures(), p), k.states[p]);
      EXPECT_EQ(GameServer_SeatEndState(*guest, g.guest->GetDepartures(), p), k.states[p]);
    }
  }
}

// With the moon rule "ask", a moon shot and a hand that ends early, the
// host's last CARD_PLAYED (the shooter asked) comes before the score, and
// the score with the shooter's choice comes after it: all of it is the
// host's honest game, which the guest takes.
TEST(GameReplica, AMoonAskedInAHandThatEndsEarlyIsTaken) {
  eng_main_current_time = 100.0;
  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice);
    std::vector<std::vector<const char*>> tricks;
    HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,2"), 5, [&](HeartsTestTable* t) { tricks = HeartsTestMoonAskEarlyEnd(t); });
    HeartsTestTable& h = g.host;
    while (h.server->GetVars()->main_state != GS_MS_PLAYING && h.Step()) ASSERT_TRUE(g.Feed());
    for (const auto& trick : tricks) {
      const int leader = h.server->GetVars()->pv.leader;
      for (size_t k = 0; k < trick.size(); k++) ASSERT_TRUE(h.Play((leader + static_cast<int>(k)) % 4, trick[k]));
    }
    const GameServerVars* v = h.server->GetVars();
    ASSERT_EQ(v->pv.waiting_for_shoot, 1);  // seat 0 shot the moon, six tricks in
    ASSERT_EQ(v->pv.no_points_left, 1);
    ASSERT_TRUE(g.Feed()) << LastLogLine();
    ASSERT_TRUE(h.Step(choice));
    ASSERT_EQ(v->main_state, GS_MS_HAND_DONE);
    const int ids[] = {g.Sent()[g.fed].id, g.Sent()[g.fed + 1].id};
    EXPECT_EQ(ids[0], GS_MSG_HAND_DONE);
    EXPECT_EQ(ids[1], GS_MSG_CLIENT_SHOOT_TYPE);
    ASSERT_TRUE(g.Feed()) << LastLogLine();
    EXPECT_EQ(g.guest_table.broke, 0);
    EXPECT_EQ(g.guest->GetVars()->main_state, GS_MS_HAND_DONE);
    // Packed fields are read into values first.
    const int totals[2] = {g.guest->GetVars()->players[0].total_score, g.guest->GetVars()->players[1].total_score};
    EXPECT_EQ(totals[0], choice ? -26 : 0);
    EXPECT_EQ(totals[1], choice ? 0 : 26);
  }
}


// A guest refuses whatever of its host's no legal move of the game gives -
// a deal that is no deck, a score or total the hand does not make, a pass or
// card the rules do not allow, a whole state mid-hand and anything after it -
// before its copy takes it (so before anything is logged or shown), and
// takes nothing from that host any more; the table is told once.
TEST(GameReplica, AGuestRefusesEveryMoveOfItsHostTheRulesDoNotGive) {
  eng_main_current_time = 100.0;
  size_t mid = 0;
  std::vector<CardBasic> seat2;
  const std::vector<RecordedMessage> honest = HonestHand(&mid, &seat2);
  ASSERT_EQ(honest[mid].id, GS_MSG_SERVER_VARS);
  struct Case {
    const char* what;
    // Changes the messages; returns the index of the one to be refused.
    std::function<size_t(std::vector<RecordedMessage>*)> lie;
  };
  const std::vector<Case> cases = {
      {"a deal with a card twice",
       [](std::vector<RecordedMessage>* m) {
         GameServerVars v = StateOf((*m)[0]);
         v.deck[7] = v.deck[8];
         SetState(&(*m)[0], v);
         return size_t{0};
       }},
      {"a pass from another seat's hand",
       [](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_CARDS_TO_PASS);
         auto* pass = reinterpret_cast<GsMsgClientsCardsToPass*>((*m)[i].payload.data());
         pass->cards[0] = reinterpret_cast<GsMsgClientsCardsToPass*>((*m)[IndexOf(*m, GS_MSG_CARDS_TO_PASS, 1)].payload.data())->cards[1];
         return i;
       }},
      {"play begins before a seat passed",
       [](std::vector<RecordedMessage>* m) {
         m->erase(m->begin() + static_cast<long>(IndexOf(*m, GS_MSG_CARDS_TO_PASS, 3)));
         return IndexOf(*m, GS_MSG_READY_TO_PLAY);
       }},
      {"a first card from another seat's hand",
       [&](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_CARD_PLAYED);
         GameServerPlayingVars& pv = Played(m, i)->pv;
         const int leader = pv.leader;
         const CardBasic other = seat2[seat2.size() - 1];
         pv.players[leader].suit = other.suit;
         pv.players[leader].rank = other.rank;
         return i;
       }},
      {"a trick given to the wrong seat",
       [](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_CARD_PLAYED, 3);
         GameServerTrickRecord& rec = Played(m, i)->pv.tricks[0];
         rec.winner = static_cast<EngInt8>((rec.winner + 1) % 4);
         Played(m, i)->pv.leader = rec.winner;
         Played(m, i)->pv.cur_player = rec.winner;
         return i;
       }},
      {"a forged hand score",
       [](std::vector<RecordedMessage>* m) {
         const size_t i = IndexOf(*m, GS_MSG_HAND_DONE);
         GameServerVars v = StateOf((*m)[i]);
         v.players[2].total_score -= 999999;
         v.players[2].hand_scores[0] = static_cast<EngInt16>(v.players[2].hand_scores[0] - 9999);
         SetState(&(*m)[i], v);
         return i;
       }},
      {"a whole state mid-hand with a total of 777777",
       [mid](std::vector<RecordedMessage>* m) {
         GameServerVars v = StateOf((*m)[mid]);
         v.players[3].total_score = 777777;
         SetState(&(*m)[mid], v);
         return mid;
       }},
      {"a whole state mid-hand with a card in two hands",
       [mid](std::vector<RecordedMessage>* m) {
         GameServerVars v = StateOf((*m)[mid]);
         v.piles[2].hand[0] = v.piles[3].hand[0];
         SetState(&(*m)[mid], v);
         return mid;
       }},
      {"a card that does not follow suit after a whole state mid-hand",
       [mid](std::vector<RecordedMessage>* m) {
         // The state itself is honest; the check goes on after it.
         const GameServerVars v = StateOf((*m)[mid]);
         const size_t i = IndexOf(*m, GS_MSG_CARD_PLAYED, 0, mid + 1);
         GameServerPlayingVars& pv = Played(m, i)->pv;
         const int seat = v.pv.cur_player;
         if (seat == v.pv.leader) {
           ADD_FAILURE() << "the state should be mid-trick";
           return i;
         }
         const int led = v.pv.players[v.pv.leader].suit;
         const GameServerPileVars& hand = v.piles[seat];
         for (int c = 0; c < hand.hand_count; c++) {
           if (hand.hand[c].suit == led) continue;
           bool has_led = false;
           for (int d = 0; d < hand.hand_count; d++) has_led |= hand.hand[d].suit == led;
           if (!has_led) break;
           pv.players[seat].suit = hand.hand[c].suit;
           pv.players[seat].rank = hand.hand[c].rank;
           if (pv.num_tricks > v.pv.num_tricks) pv.tricks[v.pv.num_tricks].cards[seat] = hand.hand[c];
           return i;
         }
         ADD_FAILURE() << "no card to change";
         return i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecordedMessage> lied = honest;
    const size_t at = c.lie(&lied);
    GuestTable t;
    GameClient client(&t, 1);
    client.Setup();
    LogReset();
    size_t refused = lied.size();
    GameServerVars before;
    for (size_t i = 0; i < lied.size(); i++) {
      const RecordedMessage& m = lied[i];
      if (i == at) before = *client.GetVars();
      if (!client.IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                static_cast<EngUInt32>(m.payload.size()), 0) &&
          refused == lied.size()) {
        refused = i;
        EXPECT_EQ(memcmp(client.GetVars(), &before, sizeof(before)), 0) << "the copy took the lie";
      }
    }
    EXPECT_EQ(refused, at);
    EXPECT_EQ(t.broke, 1);
    EXPECT_TRUE(LogContains("The host's move is refused:")) << LastLogLine();
    EXPECT_TRUE(client.RefusedTheHost());
  }
}

// What a real host sends when a slow link makes its guest ask again and
// again, its watchdog re-sends, a re-sync, and a new host's state after a
// take-over - an earlier state of the hand, its piles in the new host's
// order - all reach the guest in order (as the transport delivers them) and
// are the honest game, which the guest takes to the end.
TEST(GameReplica, AGuestTakesRepeatsResyncsAndANewHostsState) {
  eng_main_current_time = 100.0;
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 11);
  HeartsTestTable& h = g.host;
  GsMsgClientClientNeedsServerVars ask = {1};
  for (int step = 0; step < 60 && h.Step(); step++) {
    if (step % 3 == 0) h.Send(1, GS_MSG_CLIENT_NEEDS_SERVER_VARS, &ask, sizeof(ask));
    if (step % 7 == 0) h.Tick(16.0);  // the watchdog re-sends what a stalled seat needs
    if (step % 11 == 0) {
      h.Send(1, GS_MSG_CLIENT_NEEDS_SYNC, &ask, sizeof(ask));
      h.Tick(0.1);
    }
    ASSERT_TRUE(g.Feed()) << LastLogLine();
  }
  ASSERT_EQ(h.server->GetVars()->main_state, GS_MS_PLAYING);
  // The host is lost; a new host had seen one card less and made its hands
  // again from its table, in the table's order.
  GameServerVars before = *h.server->GetVars();
  HeartsTestTable next;
  next.rules = h.rules;
  ASSERT_TRUE(next.Start(4, {false, true, false, false}, 12, false));
  for (int p = 0; p < 4; p++) {
    GameServerPileVars& pile = before.piles[p];
    std::reverse(pile.hand, pile.hand + pile.hand_count);
  }
  ASSERT_TRUE(next.server->UpdateFromVars(&before));
  h.Step();  // the old host's last card, which the new host never saw
  ASSERT_TRUE(g.Feed());
  g.guest->IncomingMessageFromGameServer(GS_MSG_SERVER_VARS_NEED, next.remote_messages.back().payload.data(),
                                         sizeof(GameServerVars), 0);
  EXPECT_EQ(g.guest_table.broke, 0) << LastLogLine();
  EXPECT_EQ(memcmp(&g.guest->GetVars()->pv, &before.pv, sizeof(before.pv)), 0);
  // The game goes on from the new host.
  size_t fed = next.remote_messages.size();
  for (int i = 0; i < 3000 && next.Step(); i++) {
    for (; fed < next.remote_messages.size(); fed++) {
      const RecordedMessage& m = next.remote_messages[fed];
      ASSERT_TRUE(g.guest->IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                         static_cast<EngUInt32>(m.payload.size()), 0))
          << LastLogLine();
    }
  }
  EXPECT_EQ(next.server->GetVars()->main_state, GS_MS_GAME_OVER);
  EXPECT_EQ(g.guest_table.broke, 0);
}

// The guest's link to its host was made anew after a silence (its peer
// layer gave the old one up): the moves the old link still carried never
// come. The guest asks for the host's state at once, takes no move that
// does not follow until the state comes, and leaves no game for it; the
// state is judged and taken, and the game goes on with every move judged
// again, so the same gap without a new link is a lie.
TEST(GameReplica, AGuestWhoseLinkToItsHostIsMadeAnewWaitsForTheStateAndPlaysOn) {
  eng_main_current_time = 100.0;
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 21);
  HeartsTestTable& h = g.host;
  while (h.server->GetVars()->main_state != GS_MS_PLAYING && h.Step()) ASSERT_TRUE(g.Feed()) << LastLogLine();
  for (int i = 0; i < 5; i++) {
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(g.Feed()) << LastLogLine();
  }
  // Three moves lost with the old link.
  for (int i = 0; i < 3; i++) ASSERT_TRUE(h.Step());
  g.fed = g.Sent().size();
  g.guest_table.renewals = 1;
  const int asked = g.guest_table.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS);
  g.guest->Tick();
  EXPECT_EQ(g.guest_table.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), asked + 1);
  // The next move comes before the answer: it waits, and nothing is asked again.
  ASSERT_TRUE(h.Step());
  EXPECT_FALSE(g.Feed());
  g.fed = g.Sent().size();
  EXPECT_EQ(g.guest_table.broke, 0) << LastLogLine();
  EXPECT_FALSE(g.guest->RefusedTheHost());
  g.guest->Tick();
  EXPECT_EQ(g.guest_table.CountSent(GS_MSG_CLIENT_NEEDS_SERVER_VARS), asked + 1);
  // The host answers; the guest holds the host's game and follows it.
  GsMsgClientClientNeedsServerVars ask = {7};
  h.Send(1, GS_MSG_CLIENT_NEEDS_SERVER_VARS, &ask, sizeof(ask));
  ASSERT_TRUE(g.Feed()) << LastLogLine();
  ASSERT_TRUE(g.guest->GetHostState());
  ExpectSameGame(*h.server->GetVars(), *g.guest->GetHostState());
  EXPECT_EQ(memcmp(&g.guest->GetVars()->pv, &h.server->GetVars()->pv, sizeof(GameServerPlayingVars)), 0);
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(g.Feed()) << LastLogLine();
  }
  // A gap on the same link is refused.
  ASSERT_TRUE(h.Step());
  g.fed = g.Sent().size();
  ASSERT_TRUE(h.Step());
  EXPECT_FALSE(g.Feed());
  EXPECT_EQ(g.guest_table.broke, 1);
  EXPECT_TRUE(g.guest->RefusedTheHost());
}

// A hand whose leaders, free to claim every remaining trick, played their
// cards instead, trick after trick (the server lets them): a whole state of
// it that a guest has not followed is judged by replaying the hand, where
// each trick a claim was possible is tried as a claim and then without one.
// The search ends whatever the state says: the honest state is taken, and
// one with a hand score the hand does not make (its total to match) is
// refused once every way through the hand has been tried.
TEST(GameReplica, AWholeStateWhereLeadersFreeToClaimPlayedOnIsJudgedToTheEnd) {
  eng_main_current_time = 100.0;
  for (int seats : {3, 4}) {
    SCOPED_TRACE(seats);
    // A scored hand with two tricks or more whose leader could have claimed.
    GameServerVars scored;
    bool found = false;
    for (unsigned seed = 1; seed < 60 && !found; seed++) {
      HeartsTestTable host;
      host.rules = Rules("2,0,1,1,0,0,0,0,0");
      ASSERT_TRUE(host.Start(seats, std::vector<bool>(static_cast<size_t>(seats), false), seed));
      const GameServerVars* v = host.server->GetVars();
      int could_claim = 0;
      for (int i = 0; i < 3000 && v->main_state != GS_MS_GAME_OVER && !found; i++) {
        bool none_played = true;
        for (int p = 0; p < v->num_players; p++) none_played &= v->pv.players[p].played == 0;
        if (v->main_state == GS_MS_PLAYING && none_played && v->pv.players[v->pv.leader].claim == 1) could_claim++;
        const int hands = v->hands_played;
        if (!host.Step(0, false)) break;
        if (v->hands_played != hands) {
          found = could_claim >= 2;
          scored = *v;
          could_claim = 0;
        }
      }
    }
    ASSERT_TRUE(found) << "no hand where a leader could claim twice";
    const int h = scored.history_count - 1;
    GameServerVars forged = scored;
    forged.players[0].hand_scores[h] = static_cast<EngInt16>(forged.players[0].hand_scores[h] + 1);
    forged.players[0].total_score += 1;
    for (const GameServerVars* state : {&scored, &forged}) {
      const bool honest = state == &scored;
      SCOPED_TRACE(honest ? "the honest state" : "a forged hand score");
      GameServerVars wire = *state;
      GameServer_ConvertVarsForNetwork(&wire, 1);
      GuestTable t;
      t.rules = Rules("2,0,1,1,0,0,0,0,0");
      GameClient c(&t, 1);
      c.Setup();
      LogReset();
      EXPECT_EQ(c.IncomingMessageFromGameServer(GS_MSG_SERVER_VARS, &wire, sizeof(wire), 0), honest ? 1 : 0)
          << LastLogLine();
      EXPECT_EQ(t.broke, honest ? 0 : 1);
      if (honest) {
        ASSERT_TRUE(c.GetHostState());
        ExpectSameGame(scored, *c.GetHostState());
      } else {
        EXPECT_TRUE(LogContains("The host's move is refused:")) << LastLogLine();
      }
    }
  }
}

namespace {
// A host's table whose own seat's client follows the server's state as the
// window's table does: a scored hand it takes starts the next hand at once.
class TableThatDealsOn : public HeartsTestTable {
 public:
  int GetLocalSeat() override { return 0; }
  void UpdateStateFromServerVars(char) override {
    if (server && server->GetVars()->main_state == GS_MS_HAND_DONE) server->ReadyToStartNextNewHand(0);
  }
};
}  // namespace

// The host is lost after the first hand's score and its next deal, which
// the guest took; the new host had not got that deal, so its state is the
// scored hand, and its table deals anew as it takes that state. The guest
// hears the scored hand (forced on every seat) before the new host's deal,
// and takes both: the old host's deal is replaced by the new host's.
TEST(GameReplica, AGuestTakesTheScoredHandBeforeTheDealANewHostStartsWithIt) {
  eng_main_current_time = 100.0;
  HostAndGuest g(4, Rules("2,0,1,1,0,0,0,0,0"), 13);
  HeartsTestTable& h = g.host;
  while (h.server->GetVars()->main_state != GS_MS_HAND_DONE) ASSERT_TRUE(h.Step());
  const GameServerVars scored = *h.server->GetVars();
  ASSERT_TRUE(h.Step());  // the old host's next deal
  ASSERT_EQ(h.server->GetVars()->main_state, GS_MS_DEALING);
  ASSERT_TRUE(g.Feed());
  TableThatDealsOn next;
  next.rules = h.rules;
  ASSERT_TRUE(next.Start(4, {false, true, false, false}, 14, false));
  ASSERT_TRUE(next.server->UpdateFromVars(&scored));
  ASSERT_EQ(next.server->GetVars()->main_state, GS_MS_DEALING) << "the new host's table dealt on";
  std::vector<int> ids;
  LogReset();
  for (const RecordedMessage& m : next.remote_messages) {
    if (m.seat != 1) continue;
    ids.push_back(m.id);
    EXPECT_TRUE(g.guest->IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                       static_cast<EngUInt32>(m.payload.size()), 0))
        << LastLogLine();
  }
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids[0], GS_MSG_SERVER_VARS_NEED);
  EXPECT_EQ(g.guest_table.broke, 0);
  ExpectSameGame(*next.server->GetVars(), *g.guest->GetHostState());
}

// The host is lost in the second hand's deal or pass, and the guest's link
// had lost the end of the first hand on the way (the score, or the last card
// and the score): the new host's whole state of the second hand is the
// game, which the guest takes and follows to the end. A state of that hand
// that contradicts the hand the guest saw scored, or deals it from the
// wrong seat, is refused.
TEST(GameReplica, AGuestBehindTakesANewHostsStateOfTheNextHandButNotOneThatChangesWhatItSaw) {
  eng_main_current_time = 100.0;
  struct Case {
    const char* name;
    bool saw_score;  // the guest saw the first hand scored; else its last card and score were lost
    bool in_pass;    // the new host's state: two seats passed; else the fresh deal
    std::function<void(GameServerVars*)> lie;
  };
  const std::vector<Case> cases = {
      {"scored, then the pass", true, true, nullptr},
      {"scored, then the deal", true, false, nullptr},
      {"the last card unseen, then the pass", false, true, nullptr},
      {"the last card unseen, then the deal", false, false, nullptr},
      {"the scored hand's score changed", true, true,
       [](GameServerVars* v) {
         v->players[0].hand_scores[0] = static_cast<EngInt16>(v->players[0].hand_scores[0] + 1);
         v->players[0].total_score += 1;
         v->players[1].hand_scores[0] = static_cast<EngInt16>(v->players[1].hand_scores[0] - 1);
         v->players[1].total_score -= 1;
       }},
      {"dealt by the wrong seat", true, true, [](GameServerVars* v) { v->dealer = (v->dealer + 1) % v->num_players; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostAndGuest g(4, Rules("0,0,1,0,0,0,0,0,0"), 302);
    HeartsTestTable& h = g.host;
    while (h.server->GetVars()->main_state != GS_MS_HAND_DONE) ASSERT_TRUE(h.Step());
    ASSERT_TRUE(g.Feed(c.saw_score ? SIZE_MAX : IndexOf(g.Sent(), GS_MSG_HAND_DONE)));
    ASSERT_EQ(g.guest->GetHostState()->main_state, c.saw_score ? GS_MS_HAND_DONE : GS_MS_PLAYING);
    g.fed = g.Sent().size();  // the rest never reaches the guest
    ASSERT_TRUE(h.Step());    // the old host's next deal
    if (c.in_pass) {
      while (h.server->GetVars()->main_state != GS_MS_PASSING) ASSERT_TRUE(h.Step());
      const GameServerVars* v = h.server->GetVars();
      ASSERT_GE(v->pass[0].target, 0) << "no pass in the second hand";
      for (int p : {0, 2}) {
        GsMsgClientsCardsToPass msg = {static_cast<EngInt8>(p), 3, {}};
        memcpy(msg.cards, v->piles[p].hand, sizeof(msg.cards));
        ASSERT_TRUE(h.Send(p, GS_MSG_CLIENT_CARDS_TO_PASS, &msg, sizeof(msg)));
      }
    }
    GameServerVars state = *h.server->GetVars();
    if (c.lie) c.lie(&state);
    HeartsTestTable next;
    next.rules = h.rules;
    ASSERT_TRUE(next.Start(4, {false, true, false, false}, 303, false));
    ASSERT_TRUE(next.server->UpdateFromVars(&state));
    LogReset();
    size_t fed = 0;
    const auto feed = [&]() {
      for (; fed < next.remote_messages.size(); fed++) {
        const RecordedMessage& m = next.remote_messages[fed];
        if (!g.guest->IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                    static_cast<EngUInt32>(m.payload.size()), 0)) {
          return false;
        }
      }
      return true;
    };
    if (c.lie) {
      EXPECT_FALSE(feed());
      EXPECT_EQ(g.guest_table.broke, 1);
      EXPECT_TRUE(LogContains("The host's move is refused:")) << LastLogLine();
      continue;
    }
    ASSERT_TRUE(feed()) << LastLogLine();
    ExpectSameGame(*next.server->GetVars(), *g.guest->GetHostState());
    for (int i = 0; i < 3000 && next.Step(); i++) ASSERT_TRUE(feed()) << LastLogLine();
    EXPECT_EQ(next.server->GetVars()->main_state, GS_MS_GAME_OVER);
    EXPECT_EQ(g.guest_table.broke, 0);
    ExpectSameGame(*next.server->GetVars(), *g.guest->GetHostState());
  }
}
