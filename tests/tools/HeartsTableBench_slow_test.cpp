// hearts-table-bench's menus measure in a data folder of an earlier start:
// it makes a player through the players' screens (past the account choice)
// and ends as the program ends. It never waits in the start-up window, also
// where the folder keeps that window on, and leaves the player's choice of
// it as it found it.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
