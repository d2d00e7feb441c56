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

namespace {
// Watches the guest's copy through the table's state observer: the tricks
// its first hand's scored state holds, -1 until that state is seen.
struct FirstHandScoreWatch {
  explicit FirstHandScoreWatch(Hearts* t) : table(t) {
    t->SetStateObserver(
        [](void* c) {
          FirstHandScoreWatch* w = static_cast<FirstHandScoreWatch*>(c);
          const GameServerVars* s = w->table->GetVars();
          if (s->main_state == GS_MS_HAND_DONE && s->hands_played == 1) w->scored_tricks = s->pv.num_tricks;
        },
        this);
  }
  ~FirstHandScoreWatch() { table->SetStateObserver(nullptr, nullptr); }
  FirstHandScoreWatch(const FirstHandScoreWatch&) = delete;
  FirstHandScoreWatch& operator=(const FirstHandScoreWatch&) = delete;
  Hearts* table;
  int scored_tricks = -1;
};

// The host deals the next hand with the messages of the last one's end
// lost on the way: the guest gets the new deal's state.
void TheNextDealAloneComes(HeartsTwoMachines* m) {
  m->sent_index = m->host.remote_messages.size();
  ASSERT_TRUE(m->host.server->ReadyToStartNextNewHand(1));
  ASSERT_NE(m->Pending(), nullptr);
  LogReset();
  while (m->Pending()) m->Deliver();
}

std::multiset<int> KeysOf(const CardBasic* cards, int count) {
  std::multiset<int> out;
  for (int i = 0; i < count; i++) out.insert(cards[i].suit * 100 + cards[i].rank);
  return out;
}

// A game of four seats under the default rules: the host's server (seats 0,
// 2 and 3 its own) and the guest's table of seat 1, its script's.
bool StartFourSeats(HeartsTwoMachines* m, unsigned seed) {
  eng_main_current_time = 100.0;
  GameRules rules;
  RulesSetDefaultRules(&rules);
  m->host.rules = rules;
  return m->host.Start(4, {false, true, false, false}, seed) && m->guest.Start(4, 2, 1, rules, {});
}

// Both machines move on until the host has recorded part cards of the
// guest's pass (its script passes card by card) and the guest holds the
// host's word of them; false when that never came.
bool PlayUntilTheGuestPassed(HeartsTwoMachines* m, int part) {
  const GameServerVars* v = m->host.server->GetVars();
  for (int i = 0; i < 4000; i++) {
    while (m->Pending()) {
      m->Deliver();
      if (v->main_state == GS_MS_PASSING && v->pass[1].count == part) return true;
      m->guest.Tick(0.25);
    }
    m->guest.Tick(0.25);
    m->Forward();
    m->HostStep();
  }
  return false;
}
}  // namespace

// The host is lost while this machine's seat (played by its script) has
// passed part of its cards, which the new host's state - this machine's -
// holds: the script completes the pass, the cards passed already staying
// in it, so that once the passes are handed over every hand on the table
// is the one the server holds.
TEST_F(HeartsGuest, AScriptCompletesThePartOfItsPassANewHostsStateHolds) {
  for (int part : {1, 2}) {
    SCOPED_TRACE(part);
    HeartsTwoMachines m;
    ASSERT_TRUE(StartFourSeats(&m, 31));
    ASSERT_TRUE(PlayUntilTheGuestPassed(&m, part));
    const GameServerPassVars before = m.host.server->GetVars()->pass[1];
    Hearts* t = m.guest.table.get();
    for (int i = 0; i < 100 && t->IsAnyMoving(); i++) m.guest.Tick(0.25);
    LogReset();
    ASSERT_TRUE(t->TakeOverGameServerRole(0)) << LastLogLine();
    const GameServerVars* v = t->GetGameServer()->GetVars();
    for (int i = 0; i < 10000 && t->GetMainState() != TABLE_MS_PLAYING; i++) m.guest.Tick(0.05);
    ASSERT_EQ(t->GetMainState(), TABLE_MS_PLAYING) << LastLogLine();
    for (int k = 0; k < part; k++) {
      EXPECT_EQ(v->pass[1].cards[k].suit, before.cards[k].suit);
      EXPECT_EQ(v->pass[1].cards[k].rank, before.cards[k].rank);
    }
    // Each seat's cards, in its hand or played to the first trick.
    for (int s = 0; s < 4; s++) {
      SCOPED_TRACE(s);
      std::multiset<int> table = Held(t, TABLE_GROUP_HAND, s);
      const std::multiset<int> played = Held(t, TABLE_GROUP_PLAY, s);
      table.insert(played.begin(), played.end());
      std::multiset<int> server = KeysOf(v->piles[s].hand, v->piles[s].hand_count);
      const std::multiset<int> on_trick = KeysOf(v->piles[s].play, v->piles[s].play_count);
      server.insert(on_trick.begin(), on_trick.end());
      EXPECT_EQ(table, server);
    }
    EXPECT_FALSE(LogContains("is not in P")) << LastLogLine();
  }
}

// This machine's seat (played by its script) has sent its whole pass; the
// host is lost with its last card's word, and the new host's state holds
// only the first two cards. The table goes back to the pass, and the script
// completes it with the card it chose at first (the lost host, and the
// tables it told, had the whole pass), not with a new pick from the cards
// left in the hand.
TEST_F(HeartsGuest, AScriptSetBackInItsPassCompletesItWithTheCardItChoseAtFirst) {
  for (unsigned seed : {27u, 48u, 101u, 102u}) {
    SCOPED_TRACE(seed);
    HeartsTwoMachines m;
    ASSERT_TRUE(StartFourSeats(&m, seed));
    ASSERT_TRUE(PlayUntilTheGuestPassed(&m, 2));
    const GameServerVars* v = m.host.server->GetVars();
    const GameServerVars older = *v;
    for (int i = 0; i < 200 && v->pass[1].count < 3; i++) {
      m.guest.Tick(0.25);
      m.Forward();
    }
    ASSERT_EQ(v->pass[1].count, 3);
    const GameServerPassVars whole = v->pass[1];
    Hearts* t = m.guest.table.get();
    for (int i = 0; i < 100 && t->IsAnyMoving(); i++) m.guest.Tick(0.25);
    ASSERT_TRUE(m.host.server->UpdateFromVars(&older));
    ASSERT_EQ(v->pass[1].count, 2);
    for (int i = 0; i < 400 && v->pass[1].count < 3; i++) {
      while (m.Pending()) m.Deliver();
      m.guest.Tick(0.25);
      m.Forward();
    }
    EXPECT_EQ(KeysOf(v->pass[1].cards, v->pass[1].count), KeysOf(whole.cards, 3));
    EXPECT_EQ(t->GetGameClient(1)->RefusedTheHost(), 0);
  }
}

// A seat of another machine passes anew (its second message does not go
// on from its first): the table, which showed the first, starts again from
// the server's state, and every card it shows is where the server has it.
TEST_F(HeartsGuest, ATableShowsAPassMadeAnewAsTheServerHoldsIt) {
  HeartsTwoMachines m;
  ASSERT_TRUE(StartFourSeats(&m, 33));
  const GameServerVars* v = m.host.server->GetVars();
  Hearts* t = m.guest.table.get();
  for (int i = 0; i < 400 && !(v->main_state == GS_MS_PASSING && t->GetMainState() == TABLE_MS_PASSING &&
                               t->GetState()->pass.phase == PASS_STATE_CHOOSING);
       i++) {
    while (m.Pending()) m.Deliver();
    m.guest.Tick(0.25);
    m.Forward();
    if (v->main_state == GS_MS_DEALING) m.HostStep();
  }
  ASSERT_EQ(t->GetState()->pass.phase, PASS_STATE_CHOOSING);
  const CardBasic* hand = v->piles[2].hand;
  GsMsgClientsCardsToPass first = {2, 1, {hand[0], {-1, -1}, {-1, -1}}};
  ASSERT_TRUE(m.host.Send(2, GS_MSG_CLIENT_CARDS_TO_PASS, &first, sizeof(first)));
  for (int i = 0; i < 40; i++) {
    while (m.Pending()) m.Deliver();
    m.guest.Tick(0.25);
  }
  ASSERT_EQ(Held(t, TABLE_GROUP_PASS, 2), KeysOf(first.cards, 1));
  GsMsgClientsCardsToPass anew = {2, 2, {hand[1], hand[2], {-1, -1}}};
  ASSERT_TRUE(m.host.Send(2, GS_MSG_CLIENT_CARDS_TO_PASS, &anew, sizeof(anew)));
  LogReset();
  for (int i = 0; i < 40; i++) {
    while (m.Pending()) m.Deliver();
    m.guest.Tick(0.25);
    m.Forward();
  }
  EXPECT_TRUE(LogContains("P2's pass of 2 card(s) is not the 1 shown.")) << LastLogLine();
  EXPECT_EQ(Held(t, TABLE_GROUP_PASS, 2), KeysOf(anew.cards, 2));
  EXPECT_EQ(Held(t, TABLE_GROUP_HAND, 2), KeysOf(v->piles[2].hand, v->piles[2].hand_count));
  EXPECT_EQ(t->GetGameClient(1)->RefusedTheHost(), 0);
}

// A table that finds itself out of step with its copy of the server's state
// asks for the state, and the answer - a repeat of the state the copy holds -
// puts every card of the table back where the server has it.
TEST_F(HeartsGuest, ATableThatAsksForTheStateStartsAgainFromTheAnswer) {
  HeartsTwoMachines m;
  ASSERT_TRUE(StartFourSeats(&m, 35));
  const GameServerVars* v = m.host.server->GetVars();
  Hearts* t = m.guest.table.get();
  for (int i = 0; i < 3000 && !(v->main_state == GS_MS_PLAYING && v->pv.num_tricks == 3 &&
                                t->GetMainState() == TABLE_MS_PLAYING && !t->IsAnyMoving());
       i++) {
    m.Round(static_cast<size_t>(-1));
  }
  ASSERT_EQ(v->pv.num_tricks, 3);
  // A card of seat 3 goes missing from the table.
  CardBasic held[GS_MAX_CARDS_IN_HAND];
  const int n = t->GetTableCardGroup(TABLE_GROUP_HAND, 3, held, GS_MAX_CARDS_IN_HAND);
  ASSERT_GT(n, 1);
  Hearts_FillCardGroupFromBasicCards(t->GetCardGroup(3, HEARTS_HAND), held, static_cast<EngInt8>(n - 1), 0);
  LogReset();
  t->SendNeedSyncMessageToServer();
  for (int i = 0; i < 8; i++) {
    m.guest.Tick(0.25);
    m.Forward();
    while (m.Pending()) m.Deliver();
  }
  EXPECT_EQ(Held(t, TABLE_GROUP_HAND, 3), KeysOf(v->piles[3].hand, v->piles[3].hand_count)) << LastLogLine();
  EXPECT_EQ(t->GetGameClient(1)->RefusedTheHost(), 0);
}

// A burst of the host's moves comes together after a long wait: the
// guest's table, in the middle of a trick or collecting one, finds its copy
// two tricks further on. The table catches up with its copy (the tricks it
// missed go to their winners, the last one is played out) and plays on to
// the hand's end.
namespace {
// Both machines play until the guest's table is at its fourth trick in the
// play state given, at rest; then seat 1's moves so far reach the host,
// which plays on for two more tricks (seat 1's cards as its table would
// play them) while the guest hears nothing. False when that never came.
bool HostTwoTricksAheadOfTheGuest(HeartsTwoMachines* m, int state) {
  const GameServerVars* v = m->host.server->GetVars();
  Hearts* t = m->guest.table.get();
  const PlayRecord* rec = &t->GetState()->play;
  for (int i = 0; i < 3000 && !(v->main_state == GS_MS_PLAYING && t->GetMainState() == TABLE_MS_PLAYING &&
                                rec->trick_num == 3 && rec->play_state == state && !t->IsAnyMoving());
       i++) {
    m->Round(static_cast<size_t>(-1));
  }
  if (rec->trick_num != 3 || rec->play_state != state) return false;
  m->Forward();
  const int to = v->pv.num_tricks + 2;
  for (int i = 0; i < 100 && v->pv.num_tricks < to; i++) {
    m->host.now = eng_main_current_time;
    if (!m->host.Step(0, false)) return false;
  }
  return v->pv.num_tricks == to && v->main_state == GS_MS_PLAYING;
}
}  // namespace

TEST_F(HeartsGuest, ATableTwoTricksBehindItsCopyCatchesUpAndPlaysOn) {
  for (int state : {PLAY_STATE_DOING_ROUND, PLAY_STATE_AT_ROUND_END}) {
    SCOPED_TRACE(state);
    HeartsTwoMachines m;
    ASSERT_TRUE(StartFourSeats(&m, 37));
    const GameServerVars* v = m.host.server->GetVars();
    Hearts* t = m.guest.table.get();
    const PlayRecord* rec = &t->GetState()->play;
    ASSERT_TRUE(HostTwoTricksAheadOfTheGuest(&m, state));
    // The host's messages all come at once.
    LogReset();
    while (m.Pending()) m.Deliver();
    ASSERT_GT(t->GetVars()->pv.trick_num, rec->trick_num + 1);
    for (int i = 0; i < 3000 && v->hands_played < 1; i++) m.Round(static_cast<size_t>(-1));
    EXPECT_EQ(v->hands_played, 1) << "the table stalled at trick " << static_cast<int>(rec->trick_num) << ": "
                                  << LastLogLine();
    EXPECT_FALSE(LogContains("Bad round num")) << LastLogLine();
    EXPECT_FALSE(LogContains("Could not find card")) << LastLogLine();
    EXPECT_FALSE(LogContains("Sending need sync")) << LastLogLine();  // no whole state was needed
    EXPECT_EQ(t->GetGameClient(1)->RefusedTheHost(), 0);
  }
}

// The same, but a card of the tricks the table missed is not on it (the
// table out of step): the table asks for the host's whole state and waits
// for it, saying so once, not at each tick until the state comes.
TEST_F(HeartsGuest, ATableThatCannotCatchUpSaysSoOnceWhileItWaitsForTheState) {
  HeartsTwoMachines m;
  ASSERT_TRUE(StartFourSeats(&m, 37));
  Hearts* t = m.guest.table.get();
  ASSERT_TRUE(HostTwoTricksAheadOfTheGuest(&m, PLAY_STATE_DOING_ROUND));
  t->GetCardGroup(3, HEARTS_HAND)->RemoveAllCards();
  LogReset();
  while (m.Pending()) m.Deliver();
  for (int i = 0; i < 40; i++) m.guest.Tick(0.25);
  EXPECT_EQ(LogCount("is not on the table"), 1) << LastLogLine();
  EXPECT_EQ(LogCount("Catching up from trick"), 1) << LastLogLine();
  EXPECT_TRUE(LogContains("Sending need sync")) << LastLogLine();
}

// The host's last moves of a hand - a claim and its score - never reach the
// guest (the host is lost with them on the way), and the next state the
// guest gets is of the next hand. The guest takes the claim the state's
// scores show was made: whoever watches its copy sees the hand end, every
// trick of it recorded, before the next deal.
TEST_F(HeartsGuest, AClaimLostWithItsHostStillEndsTheHandInTheGuestsCopy) {
  int found = 0;
  for (unsigned seed = 41; seed < 61 && !found; seed++) {
    HeartsTwoMachines m;
    ASSERT_TRUE(StartFourSeats(&m, seed));
    const GameServerVars* v = m.host.server->GetVars();
    auto claim_next = [v] {
      const GameServerPlayingVars& pv = v->pv;
      bool none = true;
      for (int p = 0; p < v->num_players; p++) none &= pv.players[p].played == 0;
      return v->main_state == GS_MS_PLAYING && none && pv.leader >= 0 && pv.players[pv.leader].claim == 1 &&
             v->piles[pv.leader].hand_count > 2 && !(pv.cur_player == 1);
    };
    for (int i = 0; i < 3000 && v->hands_played == 0 && !claim_next(); i++) m.Round(static_cast<size_t>(-1));
    if (!claim_next()) continue;
    found = 1;
    SCOPED_TRACE(seed);
    while (m.Pending()) m.Deliver();
    Hearts* t = m.guest.table.get();
    FirstHandScoreWatch watch(t);
    // The claim and its score are lost; the next deal comes.
    const int leader = v->pv.leader;
    ASSERT_TRUE(m.host.Send(leader, GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0));
    ASSERT_EQ(v->main_state, GS_MS_HAND_DONE);
    ASSERT_NO_FATAL_FAILURE(TheNextDealAloneComes(&m));
    EXPECT_EQ(t->GetGameClient(1)->RefusedTheHost(), 0) << LastLogLine();
    EXPECT_EQ(t->GetVars()->hands_played, 1);
    EXPECT_EQ(t->GetVars()->main_state, GS_MS_DEALING);
    EXPECT_EQ(watch.scored_tricks, v->cards_per_hand) << "the copy never showed the claimed hand's end";
  }
  ASSERT_TRUE(found) << "no game of these seeds has a claim";
}

// The same for a hand's last trick: its cards are each seat's last, so the
// guest plays them out and its copy shows the hand scored, every trick in it.
TEST_F(HeartsGuest, ALastTrickLostWithItsHostStillEndsTheHandInTheGuestsCopy) {
  int found = 0;
  for (unsigned seed = 41; seed < 61 && !found; seed++) {
    HeartsTwoMachines m;
    ASSERT_TRUE(StartFourSeats(&m, seed));
    const GameServerVars* v = m.host.server->GetVars();
    auto last_trick_next = [v] {
      const GameServerPlayingVars& pv = v->pv;
      bool none = true;
      for (int p = 0; p < v->num_players; p++) none &= pv.players[p].played == 0;
      return v->main_state == GS_MS_PLAYING && none && pv.num_tricks == v->cards_per_hand - 1 && pv.cur_player != 1;
    };
    for (int i = 0; i < 3000 && v->hands_played == 0 && !last_trick_next(); i++) m.Round(static_cast<size_t>(-1));
    if (!last_trick_next()) continue;
    SCOPED_TRACE(seed);
    while (m.Pending()) m.Deliver();
    Hearts* t = m.guest.table.get();
    FirstHandScoreWatch watch(t);
    // The last trick, the guest's own card too (its move as the host took
    // it), and the score are lost; the next deal comes.
    for (int k = 0; k < v->num_players && v->main_state == GS_MS_PLAYING; k++) {
      const int seat = v->pv.cur_player;
      ASSERT_EQ(v->piles[seat].hand_count, 1);
      const GsMsgClientPlayCard msg = {v->pv.trick_num, static_cast<EngInt8>(seat), v->piles[seat].hand[0].suit,
                                       v->piles[seat].hand[0].rank};
      ASSERT_TRUE(m.host.Send(seat, GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg)));
    }
    if (v->main_state != GS_MS_HAND_DONE) continue;  // a moon to choose: another seed
    found = 1;
    ASSERT_NO_FATAL_FAILURE(TheNextDealAloneComes(&m));
    EXPECT_EQ(t->GetGameClient(1)->RefusedTheHost(), 0) << LastLogLine();
    EXPECT_EQ(t->GetVars()->hands_played, 1);
    EXPECT_EQ(t->GetVars()->main_state, GS_MS_DEALING);
    EXPECT_EQ(watch.scored_tricks, v->cards_per_hand) << "the copy never showed the hand's last trick and score";
  }
  ASSERT_TRUE(found) << "no game of these seeds reaches its last trick";
}
