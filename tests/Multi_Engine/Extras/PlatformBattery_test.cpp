// Platform letters and the battery indicator's segments.
#include <gtest/gtest.h>

#include "Battery.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "Platform.h"

namespace {

// The lookups are case sensitive: 'B' and 'b', 'R' and 'r' are different platforms, while 'M' and
// 'm' both give "Mac". The two current-platform checks hold only in a Linux build.
TEST(Platform, LettersNamesAndValidity) {
  EXPECT_EQ(PlatformGetCurrentPlatform(), 'L');
  EXPECT_STREQ(PlatformGetCurrentPlatformAsString(), "Linux");
  struct Case {
    char letter;
    const char* name;
    bool valid;
  } cases[] = {{'A', "Android", true}, {'B', "BlackBerry", true}, {'F', "Kindle", true},
               {'I', "iPhone", true},  {'L', "Linux", true},      {'M', "Mac", true},
               {'m', "Mac", true},     {'P', "iPad", true},       {'R', "Windows RT", true},
               {'W', "PC", true},      {'b', "PlayBook", true},   {'r', "Windows Phone", true},
               {'S', "Unknown", false}, {'X', "Unknown", false},  {0, "Unknown", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    EXPECT_STREQ(PlatformGetPlatformAsString(c.letter), c.name);
    EXPECT_EQ(PlatformIsPlatformValid(c.letter, 0) != 0, c.valid);
  }
  // The log is emptied first so that the message can only come from the next call. It prints the
  // letter as a number: 'X' is 88.
  LogReset();
  EXPECT_FALSE(PlatformIsPlatformValid('X', 1));
  EXPECT_TRUE(LogContains("Invalid platform '88'."));
  float l, t, r, b;
  ASSERT_TRUE(PlatformGetIconCell('L', &l, &t, &r, &b));
  EXPECT_FLOAT_EQ(l, 0.26f);
  EXPECT_FLOAT_EQ(t, 0.26f);
  ASSERT_TRUE(PlatformGetIconCell('S', &l, &t, &r, &b));  // drawn, though not a platform
  EXPECT_FLOAT_EQ(l, 0.76f);
  EXPECT_FALSE(PlatformGetIconCell('X', &l, &t, &r, &b));
}

// The indicator reads its settings and charge from globals, so each test's changes are undone
// here. The settings go back to the saved copy, the charge to a fixed 100.
class BatterySegmentsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = battery_render_settings; }
  void TearDown() override {
    battery_render_settings = saved;
    battery_details.percent = 100;
  }
  BatteryRenderSettings saved;
};

TEST_F(BatterySegmentsTest, HorizontalSegmentsByCharge) {
  // A horizontal battery at x 100, y 50, 200 wide and 60 high. The cap takes 15, a quarter of the
  // height, at the right end: 100 + 200 - 15 = 285. That leaves a body of 185.
  battery_render_settings = {1, 100, 50, 200, 60, 1, 1, 1, 1};
  BatterySegment p[3];
  battery_details.percent = 100;  // cap and filled only
  ASSERT_EQ(BatteryGetSegments(p), 2);
  EXPECT_FLOAT_EQ(p[0].x, 285.0f);
  EXPECT_FLOAT_EQ(p[0].w, 15.0f);
  EXPECT_FLOAT_EQ(p[0].cell.s0, 0.46f);
  EXPECT_FLOAT_EQ(p[1].x, 100.0f);
  EXPECT_FLOAT_EQ(p[1].w, 185.0f);
  EXPECT_FLOAT_EQ(p[1].cell.s1, 0.25f);

  battery_details.percent = 0;  // cap and empty, the empty part with the rounded end
  ASSERT_EQ(BatteryGetSegments(p), 2);
  EXPECT_FLOAT_EQ(p[1].x, 100.0f);
  EXPECT_FLOAT_EQ(p[1].w, 185.0f);
  EXPECT_FLOAT_EQ(p[1].cell.s0, 0.244f);

  // Partly charged, the order is cap, empty, filled. The empty part gets 60 % of 185 = 111 and
  // touches the cap (174 + 111 = 285); the filled part gets the other 74.
  battery_details.percent = 40;
  ASSERT_EQ(BatteryGetSegments(p), 3);
  EXPECT_FLOAT_EQ(p[1].w, 111.0f);
  EXPECT_FLOAT_EQ(p[1].x, 174.0f);
  EXPECT_FLOAT_EQ(p[1].cell.s0, 0.278f);
  EXPECT_FLOAT_EQ(p[2].w, 74.0f);

  battery_details.percent = -1;  // a maximum of 0: drawn empty, no wider than the body
  ASSERT_EQ(BatteryGetSegments(p), 2);
  EXPECT_FLOAT_EQ(p[1].w, 185.0f);
}

TEST_F(BatterySegmentsTest, VerticalSegmentsByCharge) {
  // Upright, 40 wide and 100 high from y 100: the cap is the top 10, a quarter of the width. Half
  // of the remaining 90 is 45, so the empty part runs from 110 to 155 and the filled part lies
  // below it.
  battery_render_settings = {0, 10, 100, 40, 100, 1, 1, 1, 1};
  BatterySegment p[3];
  battery_details.percent = 50;
  ASSERT_EQ(BatteryGetSegments(p), 3);
  EXPECT_FLOAT_EQ(p[0].h, 10.0f);
  EXPECT_FLOAT_EQ(p[0].cell.t1, 0.04f);
  EXPECT_FLOAT_EQ(p[1].y, 110.0f);
  EXPECT_FLOAT_EQ(p[1].h, 45.0f);
  EXPECT_FLOAT_EQ(p[1].cell.t1, 0.2f);
  EXPECT_FLOAT_EQ(p[2].y, 155.0f);
  EXPECT_FLOAT_EQ(p[2].cell.t0, 0.31f);
  battery_details.percent = 0;
  ASSERT_EQ(BatteryGetSegments(p), 2);
  EXPECT_FLOAT_EQ(p[1].cell.t1, 0.244f);
}

TEST(Battery, TextureNameChecksAndTheCornerWithoutABattery) {
  EXPECT_FALSE(BatterySetTextureFilename(nullptr));
  EXPECT_FALSE(BatterySetTextureFilename(""));
  LogReset();
  EXPECT_FALSE(BatterySetTextureFilename(std::string(511, 'a').c_str()));
  EXPECT_TRUE(LogContains("Filename too long"));
  EXPECT_FALSE(BatterySetTextureFilename("/no/such/Battery.tga"));
  EXPECT_TRUE(LogContains("File </no/such/Battery.tga> does not exist"));

  TempDir root;  // an empty power-supply tree: a desktop
  BatterySetPowerSupplyRoot_MAC(root.path().c_str());
  // The clock is set by hand, so the 5 s wait passes without sleeping. The read at 50.0 starts it:
  // 54.9 is still too early, 55.0 is just due.
  eng_main_current_time = 50.0;
  BatteryRefreshIfDue();
  EXPECT_EQ(battery_details.has_battery, 0);
  EXPECT_EQ(battery_details.percent, 100);
  // Without a battery the indicator shows only when the argument is 1; once one is found, 0 is
  // enough.
  EXPECT_FALSE(BatteryShouldShow(0));
  EXPECT_TRUE(BatteryShouldShow(1));
  // A battery appears; the next read is due 5 s after the last one.
  MakeDirs(root / "BAT0");
  WriteFileBytes(root / "BAT0/type", "Battery\n");
  WriteFileBytes(root / "BAT0/capacity", "30\n");
  WriteFileBytes(root / "BAT0/status", "Discharging\n");
  eng_main_current_time = 54.9;
  BatteryRefreshIfDue();
  EXPECT_EQ(battery_details.has_battery, 0);
  eng_main_current_time = 55.0;
  BatteryRefreshIfDue();
  EXPECT_EQ(battery_details.has_battery, 1);
  EXPECT_EQ(battery_details.percent, 30);
  EXPECT_TRUE(BatteryShouldShow(0));
  // The root outlives this test, so it is reset while the temporary folder is still in scope.
  BatterySetPowerSupplyRoot_MAC(nullptr);
}

}  // namespace
