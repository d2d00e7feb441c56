// The statistics screen's figures: wins, places and losses with ties, the
// rounding of percentages, the moons, empty sets and the range windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Stats.h"
#include "StatsScreen.h"

namespace {

StatsGame Record(std::vector<int> scores, int local, int hands, std::vector<int> moons = {}) {
  StatsGame g;
  memset(&g, 0, sizeof(g));
  g.num_players = static_cast<EngInt8>(scores.size());
  g.local_seat = static_cast<EngInt8>(local);
  g.hands_played = static_cast<EngInt16>(hands);
  for (size_t s = 0; s < scores.size(); s++) {
    g.players[s].score = static_cast<EngInt16>(scores[s]);
    if (s < moons.size()) g.players[s].moons = static_cast<EngUInt8>(moons[s]);
  }
  return g;
}

std::vector<std::string> Texts(const std::vector<StatsGame>& games) {
  ScCurStats set;
  StatsInitSet(&set);
  for (const StatsGame& g : games) StatsAddGameToSet(&set, &g);
  StatsFinaliseSet(&set);
  std::vector<std::string> out;
  for (int row = 0; row < STATS_NUM_ROWS; row++) out.push_back(StatsRowText(&set, row));
  return out;
}

TEST(StatsFigures, TableRowsFromRecords) {
  const StatsGame win = Record({40, 100, 60, 70}, 0, 10);
  const StatsGame lose = Record({100, 40, 60, 70}, 0, 10);
  const StatsGame place = Record({60, 40, 100, 70}, 0, 10);
  const StatsGame tie_low = Record({40, 40, 100, 70}, 1, 10);
  const StatsGame all_equal = Record({50, 50, 50}, 2, 10);
  const StatsGame moons = Record({40, 100, 60, 70}, 0, 8, {1, 1, 1, 0});
  const struct {
    const char* label;
    std::vector<StatsGame> games;
    std::vector<std::string> rows;
  } cases[] = {
      {"no records", {}, {"0", "", "", "", "", "", "", "0", "", "", "", ""}},
      {"one win in eight is 12%, seven in eight 87%",
       {win, lose, lose, lose, lose, lose, lose, lose},
       {"8", "1", "12%", "0", "0%", "7", "87%", "80", "0", "0%", "0", "0%"}},
      {"two in three is 67%", {win, win, place}, {"3", "2", "67%", "1", "33%", "0", "0%", "30", "0", "0%", "0", "0%"}},
      {"ties for the lowest and all equal win",
       {tie_low, all_equal},
       {"2", "2", "100%", "0", "0%", "0", "0%", "20", "0", "0%", "0", "0%"}},
      {"their moons add up over the opponents",
       {moons},
       {"1", "1", "100%", "0", "0%", "0", "0%", "8", "1", "12%", "2", "25%"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(c.games), c.rows) << c.label;
}

TEST(StatsFigures, ABadLocalSeatCountsTheGameAndItsHandsOnly) {
  StatsGame bad = Record({40, 100, 60}, 3, 7);
  ScCurStats set;
  StatsInitSet(&set);
  EXPECT_EQ(StatsAddGameToSet(&set, &bad), 1);
  EXPECT_EQ(set.games, 1u);
  EXPECT_EQ(set.hands, 7u);
  EXPECT_EQ(set.won + set.placed + set.lost, 0u);
  EXPECT_EQ(StatsAddGameToSet(nullptr, &bad), 0);
}

TEST(StatsFigures, RangesCountTheMostRecentRecords) {
  const struct {
    int count, range;
    std::vector<int> used;
  } cases[] = {{10, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {10, 1, {9}}, {10, 5, {5, 6, 7, 8, 9}}, {3, 5, {0, 1, 2}},
               {0, 1, {}}};
  for (const auto& c : cases) {
    std::vector<int> used;
    for (int n = -1; n <= c.count; n++) {
      if (StatsUseEntry(n, c.count, c.range)) used.push_back(n);
    }
    EXPECT_EQ(used, c.used) << c.count << " records, range " << c.range;
  }
}

}  // namespace
