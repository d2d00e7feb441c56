// The splash without a device: set-up refusals and the picture's placement.
#include <gtest/gtest.h>

#include <string>

#include "EngTestFiles.h"
#include "EngWindow.h"
#include "Splash.h"

namespace {

TEST(Splash, SetupAndStartRefusals) {
  LogReset();
  EXPECT_FALSE(SplashSetup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
                           nullptr, nullptr, nullptr, 0));
  EXPECT_TRUE(LogContains("Parameter error"));
  const std::string long_name(130, 'a');
  EXPECT_FALSE(SplashSetup(long_name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                           nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_TRUE(LogContains("Tex 1 filename too long"));
  TempDir dir;
  // The file holds one byte that is no picture, yet the last set-up below succeeds: set-up looks
  // at names and existence, not at contents.
  WriteFileBytes(dir / "one.png", "x");
  // The first picture exists, so the refusal can only come from the second. The next call does the
  // same for the sound.
  EXPECT_FALSE(SplashSetup((dir / "one.png").c_str(), (dir / "two.png").c_str(), nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, 1));
  EXPECT_TRUE(LogContains("Tex 2 does not exist"));
  EXPECT_FALSE(SplashSetup((dir / "one.png").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                           (dir / "none.wav").c_str(), nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, 1));
  EXPECT_TRUE(LogContains("Sound file does not exist"));
  // This set-up has to succeed, or the refused start below would not show that the missing device
  // is the cause.
  ASSERT_TRUE(SplashSetup((dir / "one.png").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                          0, nullptr, nullptr, nullptr, nullptr, 1));
  LogReset();
  EXPECT_FALSE(SplashStart());  // set up, but there is no graphics device
  EXPECT_TRUE(LogContains("No device"));
  EXPECT_FALSE(SplashIsOn());
  EXPECT_FALSE(SplashTick());
  EXPECT_FALSE(SplashSetPictureDimension(nullptr, 0));
}

TEST(Splash, PlacementIsSquareInPixels) {
  // The window's size and ratio are globals shared with other tests. The loop uses only EXPECT
  // checks, which do not leave the test, so the restoring at the end is reached even after a
  // failure.
  const int w = eng_main_window_width, h = eng_main_window_height;
  const float narrow = eng_main_window_y_narrowscreen_ratio;
  struct Case {
    int width, height;
    float narrow_ratio;
    char narrow_switch;
    float x, y, w, h;
  } cases[] = {
      {640, 480, 1.0f, 0, 200, 135, 240, 240},
      {800, 480, 1.0f, 0, 224, 135, 192, 240},   // wide: narrower in layout units
      {640, 480, 0.8f, 1, 224, 159, 192, 192},   // narrow switch: shorter, same centre
      {640, 480, 0.8f, 0, 200, 135, 240, 240},
  };
  for (const Case& c : cases) {
    eng_main_window_width = c.width;
    eng_main_window_height = c.height;
    eng_main_window_y_narrowscreen_ratio = c.narrow_ratio;
    // At 800 by 480 the width becomes 240 * 640 / 800 = 192, and x moves by half of the lost 48,
    // from 200 to 224. With the switch on, the ratio 0.8 shrinks both sides to 192 and moves both
    // x and y by 24. With it off, the same ratio changes nothing.
    SplashSetPictureDimension(200, 135, 240, 240, c.narrow_switch);
    const Dimension a = SplashGetPictureArea();
    EXPECT_FLOAT_EQ(a.x, c.x);
    EXPECT_FLOAT_EQ(a.y, c.y);
    EXPECT_FLOAT_EQ(a.width, c.w);
    EXPECT_FLOAT_EQ(a.height, c.h);
  }
  eng_main_window_width = w;
  eng_main_window_height = h;
  eng_main_window_y_narrowscreen_ratio = narrow;
}

}  // namespace
