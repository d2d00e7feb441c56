#include "EngTestFiles.h"
#include "EngScroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngOrientation.h"
#include "EngWhichDevice.h"
#include "EngWindow.h"

namespace {

struct Tap {
  int button, count;
  float x, y;
};

void RecordTap(int button, int count, void* data, float x, float y) {
  static_cast<std::vector<Tap>*>(data)->push_back({button, count, x, y});
}

// Drives the engine clock by hand at 60 frames a second.
class EngScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_time_ = eng_main_current_time;
    saved_frame_ = eng_main_frames_per_second;
    eng_main_current_time = 10.0;
    eng_main_frames_per_second = 1.0f / 60.0f;
    s_.tap_callback = RecordTap;
    s_.user_data = &taps_;
    DebugClearLog(0);
    DebugAddTimeToLogs(0);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(1);
    eng_main_current_time = saved_time_;
    eng_main_frames_per_second = saved_frame_;
    EngWhichDeviceSetDesktopMode(nullptr);
  }
  // A vertical scroller over the full screen: 0..200, 100 units per screen height.
  void TurnOnVertical(float pos, char free, float threshold = 3.0f, float deceleration = 2.0f) {
    ASSERT_TRUE(s_.TurnOn(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 1, pos, 0, 200, 100, threshold, free, deceleration));
  }
  void Advance(double seconds) { eng_main_current_time += seconds; }
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      Advance(1.0 / 60.0);
      s_.Tick();
    }
  }
  void Drag(float from_y, float to_y) {
    s_.MouseButtonPressed(0, 1, 300, from_y, 0, 1);
    for (int i = 0; i <= 10; i++) {
      Advance(0.01);
      s_.MouseMoved(300, from_y + (to_y - from_y) * i / 10.0f, 0);
    }
  }

  EngScroller s_;
  std::vector<Tap> taps_;
  double saved_time_ = 0;
  float saved_frame_ = 0;
};

}  // namespace

TEST_F(EngScrollerTest, ClicksBecomeCountedTapsAfterAPause) {
  TurnOnVertical(50, 0);
  EXPECT_TRUE(s_.MouseButtonPressed(0, 1, 100, 100, 0, 1));
  Advance(0.1);
  EXPECT_TRUE(s_.MouseButtonPressed(0, 0, 100, 100, 0, 1));
  Advance(0.2);
  EXPECT_TRUE(s_.Tick());  // waiting
  EXPECT_TRUE(taps_.empty());
  // A second click within the wait makes it a double tap and restarts the wait.
  s_.MouseButtonPressed(0, 1, 100, 100, 0, 1);
  Advance(0.05);
  s_.MouseButtonPressed(0, 0, 100, 100, 0, 1);
  Advance(0.29);
  s_.Tick();
  EXPECT_TRUE(taps_.empty());
  Advance(0.02);
  s_.Tick();
  ASSERT_EQ(taps_.size(), 1u);
  EXPECT_EQ(taps_[0].count, 2);
  EXPECT_EQ(taps_[0].button, 0);
  EXPECT_FLOAT_EQ(taps_[0].x, 100.0f);
  EXPECT_EQ(s_.tap_time, 0.0);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 50.0f);

  // A long press is no tap.
  s_.MouseButtonPressed(0, 1, 100, 100, 0, 1);
  Advance(0.25);
  s_.MouseButtonPressed(0, 0, 100, 100, 0, 1);
  EXPECT_EQ(s_.state[EngScroller::AXIS_Y], EngScroller::STATE_IDLE);
  Advance(1.0);
  s_.Tick();
  EXPECT_EQ(taps_.size(), 1u);

  // Without taps allowed the release is swallowed.
  s_.MouseButtonPressed(0, 1, 100, 100, 0, 1);
  EXPECT_FALSE(s_.MouseButtonPressed(0, 0, 100, 100, 0, 0));
  EXPECT_EQ(s_.state[EngScroller::AXIS_Y], EngScroller::STATE_PRESSED);
}

TEST_F(EngScrollerTest, DraggingMovesWithinLimitsOrSpringsBack) {
  TurnOnVertical(50, 0);
  Drag(100, 340);  // down by half the screen height: 50 units
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 0.0f);
  EXPECT_EQ(s_.state[EngScroller::AXIS_Y], EngScroller::STATE_DRAGGING);
  s_.MouseButtonPressed(0, 0, 300, 340, 0, 1);
  EXPECT_EQ(s_.state[EngScroller::AXIS_Y], EngScroller::STATE_IDLE);
  EXPECT_TRUE(taps_.empty());

  TurnOnVertical(20, 0);
  Drag(100, 340);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 0.0f);  // held at the limit

  TurnOnVertical(20, 1);
  Drag(100, 340);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], -30.0f);  // free while dragging
  s_.Tick();
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], -30.0f);  // no spring while held
  s_.MouseButtonPressed(0, 0, 300, 340, 0, 1);
  EXPECT_EQ(s_.speed[EngScroller::AXIS_Y], 0.0f);  // no fling on the desktop
  float before = s_.pos[EngScroller::AXIS_Y];
  Frames(1);
  EXPECT_GT(s_.pos[EngScroller::AXIS_Y], before);
  Frames(120);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 0.0f);
  EXPECT_FALSE(s_.Tick());
}

TEST_F(EngScrollerTest, DragThresholds) {
  struct {
    float threshold, move;
    bool drags;
  } cases[] = {{0, 0.5f, true}, {-1, 3.0f, false}, {-1, 3.5f, true}, {10, 9.0f, false}};
  for (auto& c : cases) {
    TurnOnVertical(100, 0, c.threshold);
    s_.MouseButtonPressed(0, 1, 300, 200, 0, 1);
    s_.MouseMoved(300, 200, 0);  // the drag starts counting here
    s_.MouseMoved(300, 200 + c.move, 0);
    EXPECT_EQ(s_.state[EngScroller::AXIS_Y] == EngScroller::STATE_DRAGGING, c.drags)
        << c.threshold << " " << c.move;
    s_.Reset();
  }
}

TEST_F(EngScrollerTest, LockMovesOnlyTheFirstDominantAxis) {
  ASSERT_TRUE(s_.TurnOn(nullptr, 1, 1, 50, 0, 100, 100, 3, 0, 1, 50, 0, 100, 100, 3, 0, 1.0f));
  s_.MouseButtonPressed(0, 1, 300, 200, 0, 1);
  s_.MouseMoved(320, 202, 0);  // mostly horizontal: only x is fed
  s_.MouseMoved(360, 210, 0);  // still mostly horizontal: x drags
  s_.MouseMoved(340, 300, 0);  // now mostly vertical, but x keeps the lock
  EXPECT_EQ(s_.state[EngScroller::AXIS_X], EngScroller::STATE_DRAGGING);
  EXPECT_NE(s_.state[EngScroller::AXIS_Y], EngScroller::STATE_DRAGGING);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 50.0f);
  EXPECT_LT(s_.pos[EngScroller::AXIS_X], 50.0f);
}

TEST_F(EngScrollerTest, WheelResetAndArea) {
  TurnOnVertical(1, 0);
  EXPECT_TRUE(s_.MouseWheelMoved(3));
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 0.0f);
  EXPECT_TRUE(s_.MouseWheelMoved(-500));
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 200.0f);
  EXPECT_FALSE(s_.MouseWheelMovedAxis(EngScroller::AXIS_X, 1));  // not enabled

  s_.TurnOff();
  s_.pos[EngScroller::AXIS_Y] = 500;
  s_.Reset();
  EXPECT_NE(LastLogLine().find("Not on"), std::string::npos);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 200.0f);
  EXPECT_FALSE(s_.MouseButtonPressed(0, 1, 10, 10, 0, 1));  // off

  Dimension area{100, 100, 200, 100};
  ASSERT_TRUE(s_.TurnOn(&area, 0, 0, 0, 0, 0, 0, 0, 0, 1, 10, 0, 50, 10, 3, 0, 1));
  EXPECT_FALSE(s_.MouseButtonPressed(0, 1, 50, 50, 0, 1));  // outside the area
  s_.MouseButtonPressed(0, 0, 50, 50, 0, 1);
  EXPECT_TRUE(s_.MouseButtonPressed(0, 1, 100, 100, 0, 1));  // on the top-left edge
  s_.Reset();
  s_.MouseMoved(300, 150, 0);
  EXPECT_FALSE(s_.IsPosInArea());
  Dimension empty{0, 0, 0, 10};
  EXPECT_FALSE(s_.TurnOn(&empty, 0, 0, 0, 0, 0, 0, 0, 0, 1, 10, 0, 50, 10, 3, 0, 1));
  EXPECT_FALSE(s_.on);
  s_.SetYPos(-7);
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], -7.0f);  // not clamped
}

TEST_F(EngScrollerTest, DesktopInputEvents) {
  eng_main_orientation_alt = 0;
  int saved_w = eng_main_window_width, saved_h = eng_main_window_height;
  eng_main_window_width = 1280;
  eng_main_window_height = 960;
  TurnOnVertical(50, 0);
  EXPECT_FALSE(s_.Input(1, 600, 200));  // a move while idle
  EXPECT_FLOAT_EQ(s_.pointer[EngScroller::AXIS_Y], 100.0f);
  EXPECT_TRUE(s_.Input(2, 0, 1));
  EXPECT_EQ(s_.state[EngScroller::AXIS_Y], EngScroller::STATE_PRESSED);
  EXPECT_FALSE(s_.Input(2, 1, 0));  // another button
  EXPECT_TRUE(s_.Input(2, 0, 0));
  EXPECT_TRUE(s_.Input(4, 2, 0));
  EXPECT_FLOAT_EQ(s_.pos[EngScroller::AXIS_Y], 48.0f);
  Advance(1.0);
  s_.Tick();
  ASSERT_EQ(taps_.size(), 1u);
  EXPECT_TRUE(s_.Input(3, 0, 0));  // a double click is a press and a release
  EXPECT_NE(s_.tap_time, 0.0);
  EXPECT_FALSE(s_.Input(9, 0, 0));
  eng_main_window_width = saved_w;
  eng_main_window_height = saved_h;
}

TEST_F(EngScrollerTest, TabletFlingSlowsAndStops) {
  EngWhichDeviceSetTabletMode(0, nullptr);
  TurnOnVertical(100, 0, 3.0f, 2.0f);
  s_.MouseButtonPressed(0, 1, 300, 300, 0, 1);
  s_.MouseMoved(300, 300, 0);
  for (int i = 1; i <= 5; i++) {
    Advance(0.01);
    s_.MouseMoved(300, 300.0f - 10.0f * i, 0);  // upwards: the position grows
  }
  float held = s_.pos[EngScroller::AXIS_Y];
  Advance(0.01);
  s_.MouseMoved(300, 240, 0);
  s_.MouseButtonPressed(0, 0, 300, 240, 0, 1);
  EXPECT_LT(s_.speed[EngScroller::AXIS_Y], 0.0f);  // the pointer went up: the position grows
  float before = s_.pos[EngScroller::AXIS_Y];
  EXPECT_GT(before, held);
  Frames(1);
  EXPECT_GT(s_.pos[EngScroller::AXIS_Y], before);
  Frames(600);
  // The speed decays by a share each frame; by now it moves nothing.
  EXPECT_LT(std::fabs(s_.speed[EngScroller::AXIS_Y]), 1e-6f);
  EXPECT_LE(s_.pos[EngScroller::AXIS_Y], 200.01f);  // sprung back to the limit
  // A press stops a fling at once.
  s_.speed[EngScroller::AXIS_Y] = 5.0f;
  s_.MouseButtonPressed(0, 1, 300, 300, 0, 1);
  EXPECT_EQ(s_.speed[EngScroller::AXIS_Y], 0.0f);
}
