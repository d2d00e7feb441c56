/*
 * Runs EngResModes against a made-up display, so the results do not depend on the screen of the
 * machine. The fixture hands EngResModesSetDisplay a table of three callbacks that answer from
 * display_modes and desktop_mode. EngResModes reads them while it is being constructed, so a test
 * has to fill display_modes before it creates the object. The tests then check the merged list,
 * its limits, the closest-mode search and the windowed-mode check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngDebug.h"
#include "EngDisplayModes.h"
#include "EngWindow.h"

namespace {

std::vector<EngResDisplayMode> display_modes;
EngResDisplayMode desktop_mode = {1440, 900, 32, 60};

int GetModes(EngResDisplayMode* modes, int max) {
  int n = 0;
  for (const auto& m : display_modes) {
    // The caller's array has room for max entries, so modes beyond that are skipped and the result
    // counts only what was copied.
    if (n < max) modes[n++] = m;
  }
  return n;
}
char GetCurrent(EngResDisplayMode* mode) {
  *mode = desktop_mode;
  return 1;
}
char GetBest(int width, int height, int bit_depth, int rate, EngResDisplayMode* mode) {
  *mode = {width, height, bit_depth, rate};
  return 1;
}
const EngResModesDisplay injected = {GetModes, GetCurrent, GetBest};

class DisplayModesTest : public ::testing::Test {
 protected:
  void SetUp() override { EngResModesSetDisplay(&injected); }
  // display_modes lives as long as the program, and NoModesMeansNotSetUp counts on finding it
  // empty.
  void TearDown() override {
    EngResModesSetDisplay(nullptr);
    display_modes.clear();
  }
};

TEST_F(DisplayModesTest, ModesMergeBySizeAndDepthSortedWithTheirRates) {
  display_modes = {{1024, 768, 32, 75}, {1024, 768, 16, 60}, {800, 600, 8, 60}, {1024, 768, 32, 60},
                   {640, 480, 32, 60}};
  EngResModes modes;
  ASSERT_TRUE(modes.IsSetup());
  ASSERT_EQ(modes.GetNumModes(), 3) << "8-bit modes never appear";
  // Depth sorts before size, so 1024 x 768 x 16 comes ahead of 640 x 480 x 32.
  EXPECT_EQ(modes.GetMode(0)->bit_depth, 16);
  EXPECT_EQ(modes.GetMode(1)->width, 640);
  EngResMode* m = modes.GetMode(2);
  EXPECT_EQ(m->width, 1024);
  ASSERT_EQ(m->num_refresh_rates, 2);
  EXPECT_EQ(m->refresh_rates[0], 60);
  EXPECT_EQ(m->refresh_rates[1], 75);
  EXPECT_STREQ(modes.GetFullScreenResModeEntryAsString(2), "1024 x 768 x 32");
  EXPECT_EQ(modes.GetMode(3), nullptr);
  EXPECT_EQ(modes.GetWindowedMode()->width, 1440);
}

TEST_F(DisplayModesTest, AtMostNineteenRatesAndFiveHundredTwelveModes) {
  for (int r = 0; r < 25; r++) display_modes.push_back({1024, 768, 32, 50 + r});
  // With the 1024 x 768 mode this makes 601 different modes for a list that holds 512.
  for (int w = 0; w < 600; w++) display_modes.push_back({100 + w, 100, 32, 60});
  EngResModes modes;
  ASSERT_TRUE(modes.IsSetup());
  EXPECT_EQ(modes.GetNumModes(), 512);
  int number = modes.GetFullscreenModeNumberFromSettings(1024, 768, 32);
  EXPECT_EQ(modes.GetMode(number)->width, 1024);
  EXPECT_EQ(modes.GetMode(number)->num_refresh_rates, 19);
}

TEST_F(DisplayModesTest, ClosestModeByWeightedDistanceFirstWinsTies) {
  display_modes = {{1280, 800, 16, 60}, {1280, 768, 32, 60}, {1024, 768, 32, 60}, {1024, 770, 32, 60}};
  EngResModes modes;
  ASSERT_TRUE(modes.IsSetup());
  // 1280 x 800 x 16 is off by 16 bits, which weigh 160; 1280 x 768 x 32 is off by 32 rows, which
  // weigh 32.
  int n = modes.GetFullscreenModeNumberFromSettings(1280, 800, 32);
  EXPECT_EQ(modes.GetMode(n)->height, 768) << "distance 32 beats 160";
  n = modes.GetFullscreenModeNumberFromSettings(1024, 769, 32);
  EXPECT_EQ(modes.GetMode(n)->height, 768) << "equal distances pick the lower number";
}

TEST_F(DisplayModesTest, WindowedModeChecksAgainstTheDesktop) {
  display_modes = {{1024, 768, 32, 60}};
  desktop_mode = {1440, 900, 32, 60};
  EngResModes modes;
  int w = 0, h = 5000, b = 16, r = 75;
  ASSERT_EQ(modes.EnsureWindowedModeOk(&w, &h, &b, &r), 1);
  // A width of 0 passes unchanged. Height 5000 is cut to the desktop's 900, and depth and rate
  // take the desktop's values.
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 900);
  EXPECT_EQ(b, 32);
  EXPECT_EQ(r, 60);
  EXPECT_EQ(modes.EnsureWindowedModeOk(nullptr, &h, &b, &r), 0);
  EXPECT_STREQ(modes.GetAAEntryForWindowedModeAsString(4), "???");
  EXPECT_STREQ(modes.GetAAEntryForWindowedModeAsString(2), "Medium [4x4]");
  EXPECT_EQ(modes.GetNumAAEntriesForFullscreenMode(0), 4);
  // A mode object that did not come from the list has no entries, even though it is a valid
  // pointer.
  EngResMode stranger = {};
  EXPECT_EQ(modes.GetNumAAEntriesForMode(&stranger), 0);
}

TEST_F(DisplayModesTest, NoModesMeansNotSetUp) {
  EngResModes modes;
  EXPECT_FALSE(modes.IsSetup());
  EXPECT_EQ(modes.GetNumModes(), 0);
  EXPECT_STREQ(modes.GetFullScreenResModeEntryAsString(0), "");
}

}  // namespace
