/*
 * Drives the layout, device and orientation queries through their shared globals: a test sets a
 * device mode, an orientation, a turn or a window size, then checks what the query functions
 * derive from it. A layout index of -1 is resolved from device mode and orientation together,
 * while an explicit index is answered directly. The mouse conversions depend on the window size
 * and on eng_main_orientation_alt instead. Since this state outlives a test, the fixture puts it
 * back after each one.
 */
#include "EngTestFiles.h"
#include "EngLayouts.h"

#include <gtest/gtest.h>

#include <string>

#include "EngDebug.h"
#include "EngOrientation.h"
#include "EngWhichDevice.h"
#include "EngWindow.h"

namespace {

// Puts the device back on the desktop with the window size and turn restored.
class EngLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_w_ = eng_main_window_width;
    saved_h_ = eng_main_window_height;
    DebugClearLog(0);
    DebugAddTimeToLogs(0);
    // GoogleTest allows one stderr capture at a time, so this must stay paired with the
    // GetCapturedStderr in TearDown.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(1);
    // The hooks struct was a local of the test body, which has ended by now, so the hooks are
    // dropped before the desktop switch, a call that reports to them.
    EngWhichDeviceSetGuiHooks(nullptr);
    EngWhichDeviceSetDesktopMode(nullptr);
    // Setting the orientation also zeroes eng_main_orientation_alt, which is why the turn has no
    // line of its own here.
    EngMainSetOrientation(ENG_ORIENTATION_UNSET);
    eng_main_window_width = saved_w_;
    eng_main_window_height = saved_h_;
  }
  int saved_w_ = 0, saved_h_ = 0;
};

// Starts at -1 so that a reported layout 0 differs from a hook that was not called.
int layout_set = -1, orientation_updates = 0;
void SetLayout(MWin*, int layout) { layout_set = layout; }
void UpdateOrientation(MWin*) { orientation_updates++; }

}  // namespace

TEST_F(EngLayoutsTest, DesktopAlwaysUsesLayoutZero) {
  EXPECT_TRUE(IS_DESKTOP());
  EXPECT_FALSE(IS_MOBILE());
  EXPECT_FALSE(IS_TABLET());
  EXPECT_FALSE(IS_HANDHELD());
  for (EngOrientation o = -1; o <= 3; o++) {
    EngMainSetOrientation(o);
    EXPECT_EQ(EngLayoutsGetLayout(ENG_LAYOUT_CURRENT), ENG_LAYOUT_DESKTOP) << o;
  }
  // An explicit index comes back as given, even though the device is a desktop.
  EXPECT_EQ(EngLayoutsGetLayout(3), 3);
  EXPECT_EQ(EngLayoutsGetWidth(ENG_LAYOUT_CURRENT), 640);
  EXPECT_NE(LastLogLine().find("Not mobile."), std::string::npos);
  EXPECT_EQ(EngLayoutsGetHeight(ENG_LAYOUT_DESKTOP), 480);
  Vector2d text = EngLayoutsGetButtonTextSize(0);
  EXPECT_FLOAT_EQ(text.x, 0.9f);
  EXPECT_FLOAT_EQ(text.y, 0.99f);
  // 0.99 is 0.9 times the 1.1 ratio checked below; applying the ratio again on a second read would
  // give 1.089.
  text = EngLayoutsGetButtonTextSize(0);  // kept
  EXPECT_FLOAT_EQ(text.y, 0.99f);
  EXPECT_FLOAT_EQ(EngLayoutsGetButtonSize(0).x, 60.0f);
  EXPECT_FLOAT_EQ(EngLayoutsGetTextSizeRatio(0), 1.1f);
  EXPECT_TRUE(EngLayoutsIsPortrait(-1));  // the desktop counts as portrait
  EXPECT_FALSE(EngLayoutsIsMobile(-1));
  EXPECT_EQ(EngWhichDeviceGetDeviceOrientation(), 0);
  EXPECT_STREQ(EngWhichDeviceGetDeviceName(0), "Linux");
  // Position 0 makes rfind a starts-with test, so the text after the prefix may differ between
  // machines.
  EXPECT_EQ(std::string(EngWhichDeviceGetDeviceName(1)).rfind("Linux ", 0), 0u);
}

TEST_F(EngLayoutsTest, TabletModeFollowsTheOrientation) {
  EngWhichDeviceGuiHooks hooks = {SetLayout, UpdateOrientation};
  EngWhichDeviceSetGuiHooks(&hooks);
  MWin* gui = reinterpret_cast<MWin*>(&hooks);  // only passed through
  EngWhichDeviceSetTabletMode(1, gui);
  EXPECT_EQ(orientation_updates, 1);
  EXPECT_TRUE(IS_HD_TABLET());
  EXPECT_TRUE(IS_MOBILE());
  EngMainSetOrientation(ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN);
  EXPECT_EQ(EngLayoutsGetLayout(-1), ENG_LAYOUT_TABLET_PORTRAIT);
  // The answer is a layout number, not one of the ENG_ORIENTATION values.
  EXPECT_EQ(EngWhichDeviceGetDeviceOrientation(), ENG_LAYOUT_TABLET_PORTRAIT);
  EngMainSetOrientation(ENG_ORIENTATION_LANDSCAPE_RIGHT);
  EXPECT_EQ(EngLayoutsGetLayout(-1), ENG_LAYOUT_TABLET_LANDSCAPE);
  EXPECT_EQ(EngLayoutsGetWidth(-1), 1024);
  EXPECT_FLOAT_EQ(EngLayoutsGetRatio(-1), 1024.0f / 768.0f);
  EXPECT_TRUE(EngLayoutsIsTablet(-1));
  EXPECT_TRUE(EngLayoutsIsLandscape(-1));
  // Without an orientation even a tablet falls back to the desktop layout.
  EngMainSetOrientation(ENG_ORIENTATION_UNSET);
  EXPECT_EQ(EngLayoutsGetLayout(-1), ENG_LAYOUT_DESKTOP);
  EngWhichDeviceSetDesktopMode(gui);
  EXPECT_EQ(layout_set, 0);
  EXPECT_TRUE(IS_DESKTOP());

  // Covers the sentinel -1, the valid ends 0 and 4, and the first value beyond each side.
  struct {
    int layout;
    const char* name;
  } names[] = {{-1, "Unset"}, {0, "Desktop"}, {1, "Handheld Portrait"}, {4, "Tablet Landscape"},
               {5, "?"},      {-2, "?"}};
  for (auto& n : names) EXPECT_STREQ(EngLayoutsGetLayoutName(n.layout), n.name);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
  EXPECT_TRUE(EngLayoutsIsHandheldPotrait(1));
  EXPECT_TRUE(EngLayoutsIsHandheld(2));
  EXPECT_FLOAT_EQ(EngLayoutsGetTextSizeRatios(3).y, 0.55f);
}

TEST_F(EngLayoutsTest, OrientationNamesAndStartupOrientation) {
  EXPECT_STREQ(EngMainGetOrientationAsString(-1), "Unset");
  EXPECT_STREQ(EngMainGetOrientationAsString(2), "LandscapeLeft");
  EXPECT_STREQ(EngMainGetOrientationAsString(4), "?");
  EXPECT_NE(LastLogLine().find("Unexpected orientation 4."), std::string::npos);
  // A nonzero turn is planted first, so the reset by the next call shows.
  eng_main_orientation_alt = 2;
  EngMainSetOrientation(ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN);
  EXPECT_EQ(EngMainGetOrientationAlt(), 0);  // every set resets the turn
  // Startup value 1 asks for portrait, 2 for landscape and 0 for no change. An orientation already
  // of the requested kind is kept, so landscape right survives a 2, while a portrait one becomes
  // landscape left.
  EngMainSetOrientationFromStartupOrientation(1);
  EXPECT_EQ(EngMainGetOrientation(), ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN);  // already portrait
  EngMainSetOrientationFromStartupOrientation(2);
  EXPECT_EQ(EngMainGetOrientation(), ENG_ORIENTATION_LANDSCAPE_LEFT);
  EngMainSetOrientation(ENG_ORIENTATION_LANDSCAPE_RIGHT);
  EngMainSetOrientationFromStartupOrientation(2);
  EXPECT_EQ(EngMainGetOrientation(), ENG_ORIENTATION_LANDSCAPE_RIGHT);
  EngMainSetOrientationFromStartupOrientation(0);
  EXPECT_EQ(EngMainGetOrientation(), ENG_ORIENTATION_LANDSCAPE_RIGHT);
  EngMainSetOrientationFromStartupOrientation(1);
  EXPECT_EQ(EngMainGetOrientation(), ENG_ORIENTATION_PORTRAIT);
  EXPECT_TRUE(EngMainIsOrientationPortraitOrPortraitUpsideDown(ENG_ORIENTATION_UNSET));
  EXPECT_TRUE(EngMainIsOrientationLandscapeLeftOrLandscapeRight(ENG_ORIENTATION_LANDSCAPE_RIGHT));
}

TEST_F(EngLayoutsTest, MouseConversionsByTurn) {
  eng_main_window_width = 1280;
  eng_main_window_height = 960;
  // The window is twice the 640x480 desktop layout, so turn 0 halves both coordinates. Turn 1 then
  // mirrors both: (0, 0) becomes (640, 480). The corner rows tell the turns apart; the centre maps
  // to itself under turns 0 and 1.
  struct {
    int turn;
    float x, y, rx, ry;
  } cases[] = {{0, 640, 480, 320, 240}, {1, 640, 480, 320, 240}, {1, 0, 0, 640, 480},
               {0, 1280, 0, 640, 0},    {2, 0, 0, 0, 480},       {3, 0, 0, 640, 0}};
  for (auto& c : cases) {
    eng_main_orientation_alt = c.turn;
    float rx = -1, ry = -1;
    EXPECT_TRUE(EngMainChangeMousePosRatioedForOrientation(c.x, c.y, &rx, &ry));
    EXPECT_FLOAT_EQ(rx, c.rx) << c.turn << " " << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(ry, c.ry) << c.turn << " " << c.x << "," << c.y;
  }
  eng_main_orientation_alt = 1;
  float sx = 0, sy = 0;
  // This conversion stays in window pixels: 1280 - 100 and 960 - 200.
  EngMainChangeMousePosScreenForOrientation(100, 200, &sx, &sy);
  EXPECT_FLOAT_EQ(sx, 1180.0f);
  EXPECT_FLOAT_EQ(sy, 760.0f);
  // Here the input is already in layout units, so the mirror is taken within 640x480: 640 - 100
  // and 480 - 200.
  EngMainChangeRatioedPosForOrientation(100, 200, &sx, &sy);
  EXPECT_FLOAT_EQ(sx, 540.0f);
  EXPECT_FLOAT_EQ(sy, 280.0f);
  eng_main_orientation_alt = 0;
  int ix = 0, iy = 0;
  EXPECT_TRUE(EngMainChangeMousePosRatioedForOrientation(3, 3, &ix, &iy));
  EXPECT_EQ(ix, 1);  // 1.5 truncated
  float px = 640, py = 480;
  EXPECT_TRUE(EngMainChangeMousePosRatioedForOrientation(&px, &py));
  EXPECT_FLOAT_EQ(px, 320.0f);
  EXPECT_TRUE(EngMainChangeMousePosRatioedForOrientation(1.0f, 1.0f, nullptr, nullptr));
  // A zero width cannot serve as a divisor: the call must fail and leave the output at its old 5.
  eng_main_window_width = 0;
  px = 5;
  EXPECT_FALSE(EngMainChangeMousePosRatioedForOrientation(1.0f, 1.0f, &px, nullptr));
  EXPECT_EQ(px, 5.0f);
}
