// The host's role taken over by a guest after any message of a hand: whole
// hands of a guest's table fed by a host's real server, played again up to
// each moment a take-over may come.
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
class HeartsTakeOverSlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
};
}  // namespace

namespace {
struct WalkCase {
  const char* what;
  int seats;
  bool resumed;
  bool computer_seat;
  bool person;  // a person plays the guest's seat (else its script)
};

// Sets the game up: seat 0 the host's (played by the host's computer), seat
// 1 the guest, seat 2 a computer seat whose player left before the game (or
// another guest), seat 3 (of four) another guest. A resumed game starts from
// a state the host's server saved in the middle of a hand.
void SetUpWalk(const WalkCase& k, HeartsTwoMachines* m) {
  EngRandomInitWithSeed(77);
  srand(77);
  eng_main_current_time = 100.0;
  GameRules rules;
  RulesSetDefaultRules(&rules);
  m->host.rules = rules;
  std::vector<bool> remote = {false, true, !k.computer_seat, true};
  remote.resize(static_cast<size_t>(k.seats));
  ASSERT_TRUE(m->host.Start(k.seats, remote, 23, !k.resumed));
  if (k.resumed) {
    HeartsTestTable before;
    ASSERT_TRUE(before.Start(k.seats, {}, 24));
    const GameServerVars* v = before.server->GetVars();
    while (!(v->hands_played == 1 && v->main_state == GS_MS_PLAYING && v->pv.num_tricks == 2 &&
             v->pv.players[v->pv.leader].played)) {
      ASSERT_TRUE(before.Step());
    }
    GameServerVars saved = *v;
    for (int p = 0; p < k.seats; p++) saved.players[p] = m->host.server->GetVars()->players[p];
    eng_main_current_time = 100.0;
    ASSERT_TRUE(m->host.server->UpdateFromVars(&saved));
  }
  const std::vector<int> left = k.computer_seat ? std::vector<int>{2} : std::vector<int>{};
  ASSERT_TRUE(m->guest.Start(k.seats, k.seats == 4 || k.computer_seat ? k.seats : 2, 1, rules, left, k.person));
}
}  // namespace

// The host is lost after any message of a hand, or while the guest's own
// move is on its way - in a game resumed from a saved state with a seat its
// player had left to the computer, and in a new game of four people - and
// the guest takes the game server's role over from what it has: the
// take-over succeeds whatever its table is showing at that moment (passes
// still being handed over, its own card played and not yet taken), the new
// server's state holds every card once, and the game goes on from it.
TEST_F(HeartsTakeOverSlow, TheHostsRoleIsTakenOverAfterAnyMessageOfAHand) {
  const WalkCase cases[] = {{"three seats, resumed, a computer seat, a person at the guest's seat", 3, true, true, true},
                            {"three seats, a new game, a computer seat", 3, false, true, false},
                            {"four seats, a new game, no computer seat", 4, false, false, false}};
  for (const WalkCase& k : cases) {
    SCOPED_TRACE(k.what);
    // The messages of the rest of the hand and the whole hand after it.
    size_t total = 0;
    {
      HeartsTwoMachines m;
      SetUpWalk(k, &m);
      const int until = m.host.server->GetVars()->hands_played + 2;
      for (int i = 0; i < 20000 && m.host.server->GetVars()->hands_played < until; i++) {
        if (!m.Round(static_cast<size_t>(-1))) break;
      }
      total = m.events;
      ASSERT_GT(total, 40u);
    }
    for (size_t limit = 1; limit <= total; limit++) {
      SCOPED_TRACE(limit);
      HeartsTwoMachines m;
      SetUpWalk(k, &m);
      for (int i = 0; i < 20000 && m.events < limit; i++) {
        if (!m.Round(limit)) break;
      }
      ASSERT_EQ(m.events, limit);
      LogReset();
      Hearts* t = m.guest.table.get();
      ASSERT_TRUE(t->TakeOverGameServerRole(0)) << LastLogLine();
      const GameServerVars* v = t->GetGameServer()->GetVars();
      GameStateCheck check;
      EXPECT_TRUE(GameServer_AreVarsSound(v, &check)) << check.Why();
      std::multiset<int> cards;
      for (int i = 0; i < v->deck_count; i++) cards.insert(v->deck[i].suit * 100 + v->deck[i].rank);
      for (int p = 0; p < v->num_players; p++) {
        const GameServerPileVars& pile = v->piles[p];
        for (int i = 0; i < pile.hand_count; i++) cards.insert(pile.hand[i].suit * 100 + pile.hand[i].rank);
        for (int i = 0; i < pile.pass_count; i++) cards.insert(pile.pass[i].suit * 100 + pile.pass[i].rank);
        for (int i = 0; i < pile.play_count; i++) cards.insert(pile.play[i].suit * 100 + pile.play[i].rank);
        for (int i = 0; i < pile.win_count; i++) cards.insert(pile.win[i].suit * 100 + pile.win[i].rank);
      }
      EXPECT_EQ(cards.size(), static_cast<size_t>(v->cards_per_hand * v->num_players));
      EXPECT_EQ(std::set<int>(cards.begin(), cards.end()).size(), cards.size());
      // The lost host's seat is a computer's now, with a computer's persona
      // (its picture and its play).
      EXPECT_EQ(v->players[0].type, 1);
      EXPECT_GE(t->GetCompPersonForPlayer(0, v), 0);
      // The game goes on: with no other people at a three-seat table the
      // new host plays the next hand's score on its own.
      if (k.seats == 3) {
        const int hands = v->hands_played + (v->main_state >= GS_MS_HAND_DONE ? 1 : 0);
        for (int i = 0; i < 4000 && v->hands_played <= hands && v->main_state != GS_MS_GAME_OVER; i++) m.GuestTick();
        EXPECT_TRUE(v->hands_played > hands || v->main_state == GS_MS_GAME_OVER) << LastLogLine();
      }
    }
  }
}
