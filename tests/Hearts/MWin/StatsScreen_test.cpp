// The statistics screen's figures: wins, places and losses with ties, the
// rounding of percentages, the moons, empty sets and the range windows; the
// screen over a statistics file and its bar graph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "HeartsMenusTest.h"
#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinGraph.h"
#include "MWinTestRoot.h"
#include "MainScreen.h"
#include "Program.h"
#include "Stats.h"
#include "StatsScreen.h"
#include "UserClass.h"
#include "UserInfo.h"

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

// Sums over a huge file stop at their limit instead of wrapping to a small
// figure.
TEST(StatsFigures, SumsStopAtTheirLimit) {
  ScCurStats set;
  StatsInitSet(&set);
  set.hands = 0xFFFFFF00u;
  set.my_moons = 0xFFFFFFF0u;
  const StatsGame big = Record({40, 100, 60}, 0, 32000, {255, 0, 0});
  StatsAddGameToSet(&set, &big);
  EXPECT_EQ(set.hands, 0xFFFFFFFFu);
  EXPECT_EQ(set.my_moons, 0xFFFFFFFFu);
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


// The screen over the player's statistics file. The fixture file
// (data/Stats4Seats.sta, written by Stats::SaveGamesToFile with the test
// folder's password) holds nine games, the player always at seat 0 of four
// with 10 hands each, oldest first:
//   1 scores 40 40 100 70, seat 1 shot the moon once: a win (tied lowest)
//   2 scores 60 40 100 70, seats 0, 1 and 2 shot once: placed
//   3 scores 100 40 60 70, seat 0 shot once: lost
//   4 scores 100 100 40 60: lost (tied highest)
//   5..8 scores 100 40 60 70: lost
//   9 a competitive network game of three seats, 12 hands: 30 50 80, a win
class StatsScreenTest : public HeartsMenusTest {
 protected:
  static std::string Fixture() {
    const char* src = getenv("FH_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/Hearts/MWin/data/Stats4Seats.sta";
  }
  UserOptions* Options() { return game_.GetUser()->GetOptions(); }
  // The player's statistics file read as the game reads it when the player
  // is loaded.
  void LoadPlayer() {
    game_.GetStats()->StartPlayerLoad();
    game_.GetStats()->FinishPlayerLoad();
  }
  // Opens the screen on a game type, range entry and table row.
  StatsCC* Open(int type, int range, int row) {
    Options()->stats_game_type = static_cast<EngInt8>(type);
    Options()->stats_panel = static_cast<EngUInt8>(range);
    Options()->stats_tab = static_cast<EngUInt8>(row);
    screens_->GotoScreen(STATS_SCREEN_ID, nullptr);
    EXPECT_EQ(screens_->GetCurrentScreen(), STATS_SCREEN_ID);
    return screens_->GetStatsCC();
  }
  void Close(StatsCC* cc) { cc->ButtonsCallback(cc->GetMainWin()->GetHideButton(), nullptr); }
  static std::vector<std::string> Shown(StatsCC* cc) {
    std::vector<std::string> out;
    for (int row = 0; row < STATS_NUM_ROWS; row++) out.push_back(cc->EntryText(row, 1));
    return out;
  }

};

TEST_F(StatsScreenTest, TheTableShowsTheFiguresOfTheFile) {
  const std::string fixture = ReadFileBytes(Fixture());
  ASSERT_FALSE(fixture.empty()) << Fixture();
  const struct {
    const char* label;
    std::string file;
    int type, range;
    std::vector<std::string> rows;
  } cases[] = {
      {"all local games: a tied win, halves rounded toward zero",
       fixture, 0, 0,
       {"8", "1", "12%", "1", "12%", "6", "75%", "80", "2", "2%", "3", "4%"}},
      {"the last game only", fixture, 0, 1, {"1", "0", "0%", "0", "0%", "1", "100%", "10", "0", "0%", "0", "0%"}},
      {"the last five (a tie for the highest loses)",
       fixture, 0, 2,
       {"5", "0", "0%", "0", "0%", "5", "100%", "50", "0", "0%", "0", "0%"}},
      {"another game type", fixture, 2, 0, {"1", "1", "100%", "0", "0%", "0", "0%", "12", "0", "0%", "0", "0%"}},
      {"an empty file", "", 0, 0, {"0", "", "", "", "", "", "", "0", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    WriteFileBytes(Users("Ann.sta"), c.file);
    LoadPlayer();
    StatsCC* cc = Open(c.type, c.range, 1);
    EXPECT_EQ(Shown(cc), c.rows) << c.label;
    Close(cc);
  }
}

TEST_F(StatsScreenTest, TheGraphShowsOneBarAGameOrSaysThereIsNotEnoughData) {
  WriteFileBytes(Users("Ann.sta"), ReadFileBytes(Fixture()));
  LoadPlayer();
  StatsCC* cc = Open(0, 0, 2);  // "Won Percentage" over the eight local games
  MWinGraph* graph = cc->GetGraph();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->shown);
  EXPECT_FALSE(cc->GetNoDataText()->shown);
  ASSERT_EQ(graph->GetHorzMarkCount(), 8);
  EXPECT_EQ(graph->GetVertMarkValue(0), 100);
  for (int k = 1; k < 8; k++) EXPECT_EQ(graph->GetVertMarkValue(k), 0) << k;
  EXPECT_STREQ(graph->GetText(0), "100%");
  EXPECT_STREQ(graph->GetText(1), "0%");
  EXPECT_EQ(graph->GetMarksType(), MWIN_GRAPH_MARKS_ALL);
  // "Games Played" has no bars, and says nothing either.
  Options()->stats_tab = 0;
  cc->UpdateGraph();
  EXPECT_FALSE(graph->shown);
  EXPECT_FALSE(cc->GetNoDataText()->shown);
  Close(cc);

  // 100 games: the most recent 80, without tick marks.
  cc = Open(1, 0, 7);  // "Hands Played" of the (empty) older network games
  graph = cc->GetGraph();
  ASSERT_NE(graph, nullptr);
  EXPECT_FALSE(graph->shown);
  EXPECT_TRUE(cc->GetNoDataText()->shown);
  EXPECT_STREQ(cc->GetNoDataText()->GetTextP(), "Not enough data.");
  Stats* stats = game_.GetStats();
  stats->Free();
  for (int n = 0; n < 100; n++) {
    StatsGame g;
    memset(&g, 0, sizeof(g));
    g.year = 2026;
    g.month = 1;
    g.day = 1;
    g.game_type = 1;
    g.num_players = 3;
    g.hands_played = static_cast<EngInt16>(n + 1);
    stats->AddStatsGame(g);
  }
  ASSERT_TRUE(stats->SaveGamesToFile(nullptr, nullptr));  // the player's records now
  cc->UpdateAll();
  EXPECT_TRUE(graph->shown);
  ASSERT_EQ(graph->GetHorzMarkCount(), STATS_GRAPH_MAX_BARS);
  EXPECT_EQ(graph->GetVertMarkValue(0), 21);
  EXPECT_EQ(graph->GetVertMarkValue(79), 100);
  EXPECT_STREQ(graph->GetText(0), "100");
  EXPECT_EQ(graph->GetMarksType(), MWIN_GRAPH_MARKS_NONE);
  Close(cc);
}

// While the player's statistics load, the screen opens at once and says how
// far the load has come, with no figures; the figures come when it has.
TEST_F(StatsScreenTest, WhileTheStatisticsLoadTheScreenSaysHowFar) {
  WriteFileBytes(Users("Ann.sta"), ReadFileBytes(Fixture()));
  static std::mutex gate;
  gate.lock();
  Stats::SetPlayerLoadStartHook([] { std::lock_guard<std::mutex> pass(gate); });
  Stats* stats = game_.GetStats();
  stats->StartPlayerLoad();
  MainCC* main = screens_->GetMainCC();
  main->UpdateStatsLoading();
  MWinButton* line = main->GetButton("StatsLoading");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->shown);
  EXPECT_STREQ(line->GetTextP(), "Loading statistics... 0%");
  StatsCC* cc = Open(0, 0, 2);
  // No figure while the load runs: the games read so far are not the player's record.
  EXPECT_EQ(Shown(cc), std::vector<std::string>(STATS_NUM_ROWS, ""));
  EXPECT_TRUE(cc->GetNoDataText()->shown);
  EXPECT_STREQ(cc->GetNoDataText()->GetTextP(), "Loading statistics... 0%");
  gate.unlock();
  stats->FinishPlayerLoad();
  Stats::SetPlayerLoadStartHook(nullptr);
  cc->TickCB();
  EXPECT_EQ(Shown(cc), (std::vector<std::string>{"8", "1", "12%", "1", "12%", "6", "75%", "80", "2", "2%", "3", "4%"}));
  EXPECT_TRUE(cc->GetGraph()->shown);
  EXPECT_FALSE(cc->GetNoDataText()->shown);
  Close(cc);
  // Leaving the screen makes the main menu's controls again: the line is looked up anew.
  main->UpdateStatsLoading();
  line = main->GetButton("StatsLoading");
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->shown);
}

}  // namespace
