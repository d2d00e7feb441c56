// The long histories stats-bench writes: the statistics keep one copy of
// records that are alike byte for byte, so a history of N games must hold N
// different records, or loading it finds fewer games than were written.
#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "Stats.h"
#include "StatsBenchGames.h"

namespace {

TEST(StatsBenchGames, AMillionGamesAreDifferentValidAndInDateOrder) {
  const long kGames = 1100000;
  std::vector<size_t> hashes;
  hashes.reserve(kGames);
  long previous_date = -1;
  for (long n = 0; n < kGames; n++) {
    const StatsGame g = StatsBenchMakeGame(n);
    ASSERT_TRUE(Stats::IsStatsGameOk(&g)) << "game " << n;
    const long date = Stats::EncodeDate(g.year, g.month, g.day);
    ASSERT_GE(date, previous_date) << "game " << n;
    previous_date = date;
    hashes.push_back(std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&g), sizeof(g))));
  }
  std::sort(hashes.begin(), hashes.end());
  const auto repeat = std::adjacent_find(hashes.begin(), hashes.end());
  EXPECT_EQ(repeat, hashes.end()) << "two games of the history are alike";
}

}  // namespace
