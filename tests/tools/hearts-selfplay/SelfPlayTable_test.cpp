// The network game log: the lines a machine writes from the states its copy
// of the game takes, fed here in turn from a real server's game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "HeartsTestTable.h"
#include "Scripts.h"
#include "SelfPlayTable.h"

namespace {
class SelfPlayNetworkLog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
};

// The log a machine writes from the states given, in order.
std::string LogOf(const std::vector<GameServerVars>& states, const GameRules& rules) {
  TempDir dir;
  FILE* f = fopen((dir / "game.log").c_str(), "wb");
  if (!f) return "";
  {
    SelfPlayTable table(4, rules, f);
    SelfPlayStats stats;
    table.BeginNetworkGameLog(0, &stats);
    for (const GameServerVars& v : states) table.ObserveState(v);
  }
  fclose(f);
  return ReadFileBytes(dir / "game.log");
}

bool ClaimNext(const GameServerVars& v) {
  const GameServerPlayingVars& pv = v.pv;
  if (v.main_state != GS_MS_PLAYING || pv.leader < 0 || pv.players[pv.leader].claim != 1) return false;
  for (int p = 0; p < v.num_players; p++) {
    if (pv.players[p].played) return false;
  }
  return v.cards_per_hand - pv.num_tricks >= 2;
}
}  // namespace

// A new host's state sets a machine's copy back into a hand the log has
// scored, before that hand's claim, and the claim is made again: the log
// goes on as if the copy had not gone back (before, the next hand's log
// marked its tricks from the old claim's on as a claim it never had).
TEST_F(SelfPlayNetworkLog, AClaimMadeAgainInAScoredHandLeavesTheNextHandsLogAsItWas) {
  GameRules rules;
  RulesSetDefaultRules(&rules);
  int found = 0;
  for (unsigned seed = 41; seed < 81 && !found; seed++) {
    HeartsTestTable host;
    host.rules = rules;
    ASSERT_TRUE(host.Start(4, {false, false, false, false}, seed));
    const GameServerVars* v = host.server->GetVars();
    std::vector<GameServerVars> states = {*v};
    int before_claim = -1;
    int claimed = -1;
    for (int i = 0; i < 4000 && v->hands_played < 2 && v->main_state != GS_MS_GAME_OVER; i++) {
      const bool claim_next = v->hands_played == 0 && ClaimNext(*v);
      if (!host.Step()) break;
      states.push_back(*v);
      if (claim_next && before_claim < 0) {
        before_claim = static_cast<int>(states.size()) - 2;
        claimed = static_cast<int>(states.size()) - 1;
      }
    }
    if (before_claim < 0 || v->hands_played < 2) continue;
    found = 1;
    SCOPED_TRACE(seed);
    const std::string plain = LogOf(states, rules);
    ASSERT_NE(plain.find("claim "), std::string::npos);
    // The copy goes back to the claim's eve once the hand is scored, and the
    // claim is made again.
    std::vector<GameServerVars> back(states.begin(), states.begin() + claimed + 1);
    back.push_back(states[static_cast<size_t>(before_claim)]);
    back.push_back(states[static_cast<size_t>(claimed)]);
    back.insert(back.end(), states.begin() + claimed + 1, states.end());
    EXPECT_EQ(LogOf(back, rules), plain);
  }
  ASSERT_TRUE(found) << "no game of these seeds has a claim in its first hand";
}
