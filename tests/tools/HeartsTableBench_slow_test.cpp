// hearts-table-bench's menus measure in a data folder of an earlier start:
// it makes a player through the players' screens (past the account choice)
// and ends as the program ends. It never waits in the start-up window, also
// where the folder keeps that window on, and leaves the player's choice of
// it as it found it. Its start measure without --first-start ends, saying
// why, where the agreement or the start-up window would wait for a player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "StartupSettingsSeed.h"
#include "ToolRun.h"

namespace {

TEST(HeartsTableBench, TheMenusMeasureMakesAPlayerWithoutTheStartupWindowAndKeepsItsChoice) {
  for (const bool window_on : {false, true}) {
    SCOPED_TRACE(window_on ? "start-up window on" : "start-up window off");
    TempDir home;
    SeedStartupSettings(home / "data", 1024, 768, window_on);
    // Bounded: a bench waiting in the start-up window is killed and fails.
    const ToolRun bench =
        RunTool("hearts-table-bench", {"--menus", "0.2", "--width", "640", "--height", "480"}, 240.0,
                {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / "data", "XDG_CONFIG_HOME=" + home / "config"});
    EXPECT_EQ(bench.status, 0) << bench.err;
    EXPECT_NE(bench.out.find("menu_idle_cpu_percent="), std::string::npos) << bench.out;
    EXPECT_NE(bench.out.find("awards_cpu_ms_per_frame="), std::string::npos) << bench.out;
    const std::string settings = ReadFileBytes(home / "data/Fernhollow/Fernhollow Hearts/Resolution.dat");
    ASSERT_GT(settings.size(), 8u);
    EXPECT_EQ(settings[8], window_on ? 1 : 0) << "the player's choice of the start-up window";
  }
}

// A start measured without --first-start in a fresh data folder (the
// agreement window) and in the folder a --first-start left (its player keeps
// the start-up window on): each window is closed at once and the bench ends
// with the reason, instead of waiting for a player who is not there.
TEST(HeartsTableBench, AStartWithoutFirstStartEndsWhereAWindowWouldWaitForAPlayer) {
  TempDir home;
  const std::vector<std::string> env = {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / "data",
                                        "XDG_CONFIG_HOME=" + home / "config"};
  const std::vector<std::string> start = {"--start", "screen", "--width", "640", "--height", "480"};
  const ToolRun fresh = RunTool("hearts-table-bench", start, 120.0, env);
  EXPECT_EQ(fresh.status, 1) << fresh.err;
  EXPECT_NE(fresh.err.find("the data folder's agreement was never accepted"), std::string::npos) << fresh.err;

  std::vector<std::string> first = start;
  first.push_back("--first-start");
  const ToolRun answered = RunTool("hearts-table-bench", first, 240.0, env);
  ASSERT_EQ(answered.status, 0) << answered.err;
  EXPECT_NE(answered.out.find("start_screen_ms="), std::string::npos) << answered.out;

  // Bounded: a bench waiting in the start-up window is killed and fails.
  const ToolRun again = RunTool("hearts-table-bench", start, 120.0, env);
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_NE(again.err.find("the data folder shows the start-up window at every start"), std::string::npos)
      << again.err;
  EXPECT_EQ(again.out.find("start_screen_ms="), std::string::npos) << again.out;
}

}  // namespace
