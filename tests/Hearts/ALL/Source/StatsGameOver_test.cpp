// The record of a finished game as it goes into the statistics file.
#include <gtest/gtest.h>

#include <cstring>

#include "GameProtocol.h"
#include "HeartsRules.h"
#include "Stats.h"

namespace {

// Builds a three-seat server state by hand, has it turned into a record, compares the fields, then
// spoils one input at a time to see the call refused.
TEST(StatsRecord, FilledFromTheServerState) {
  GameServerVars v;
  memset(&v, 0, sizeof(v));
  v.valid = 1;
  v.num_players = 3;
  v.hands_played = 57;  // more hands than the 50-row history
  v.history_count = 50;
  // The memset left zeros, which would read as a moon by seat 0 in each row; -1 means nobody.
  for (int h = 0; h < GS_HISTORY_SIZE; h++) v.moon_history[h] = -1;
  v.moon_history[0] = 2;
  v.moon_history[49] = 2;
  v.moon_history[10] = 0;
  const char* names[3] = {"Tester", "Rafael", "Astrid"};
  const int totals[3] = {-10, 140, 26};
  for (int p = 0; p < 3; p++) {
    strcpy(v.players[p].name, names[p]);
    // Gives personas -1, 4 and 5, so a seat index copied by mistake would show.
    v.players[p].persona = static_cast<EngInt8>(p == 0 ? -1 : p + 3);
    v.players[p].ai_level = static_cast<EngInt8>(p);
    // 300 does not fit in eight bits, so a narrowed id would fail.
    v.players[p].user_id = static_cast<EngUInt16>(p == 0 ? 300 : 0);
    v.players[p].total_score = totals[p];
  }
  GameRules rules;
  RulesSetDefaultRules(&rules);
  StatsGame g;
  // g starts uninitialised, so the checks below need this call to succeed.
  ASSERT_TRUE(StatsFillGameRecord(&v, &rules, STATS_GT_LOCAL, 0, 2026, 12, 14, &g));
  EXPECT_EQ(g.year, 2026u);
  EXPECT_EQ(g.month, 12);
  EXPECT_EQ(g.day, 14);
  EXPECT_EQ(g.num_players, 3);
  EXPECT_EQ(g.local_seat, 0);
  EXPECT_EQ(g.hands_played, 57);
  EXPECT_EQ(memcmp(&g.rules, &rules, sizeof(rules)), 0);
  // Seat 0 has row 10, seat 2 has rows 0 and 49, the history's two ends.
  const int moons[3] = {1, 0, 2};
  for (int p = 0; p < 3; p++) {
    SCOPED_TRACE(p);
    EXPECT_STREQ(g.players[p].name, names[p]);
    EXPECT_EQ(g.players[p].score, totals[p]);
    EXPECT_EQ(g.players[p].moons, moons[p]);
    EXPECT_EQ(g.players[p].ai_index, v.players[p].persona);
    EXPECT_EQ(g.players[p].user_id, v.players[p].user_id);
  }
  EXPECT_TRUE(Stats::IsStatsGameOk(&g));
  // Low score wins: -10 is the lowest, 140 the highest.
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 0), 1);
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 1), -1);

  // No state, or a bad seat count: no record.
  v.num_players = 6;
  EXPECT_FALSE(StatsFillGameRecord(&v, &rules, STATS_GT_LOCAL, 0, 2026, 12, 14, &g));
  // Restored so that only valid can cause the next refusal.
  v.num_players = 3;
  v.valid = 0;
  EXPECT_FALSE(StatsFillGameRecord(&v, &rules, STATS_GT_LOCAL, 0, 2026, 12, 14, &g));
}

}  // namespace
