/*
 * Tests the helpers that animate values frame by frame: moves at a given speed, bounces, pulses,
 * blend cycles, traverse curves and randomly wandering values. They keep their state in variables
 * or structs owned by the caller and advance by one step per call. The timed ones read the global
 * clock and frame time, so the fixture pins both and the tests move the clock by hand to reach
 * each transition. Expected values follow from a frame of 1/60 s: a speed of 30 per second gives
 * 0.5 a tick.
 */
#include "EngTestFiles.h"
#include "EngMiscMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMainClock.h"

namespace {

// Sets the engine clock and frame time the functions read, and restores them.
class EngMiscMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_time_ = eng_main_current_time;
    saved_frame_ = eng_main_frames_per_second;
    eng_main_current_time = 100.0;
    // Whatever its name suggests, this global holds the length of a frame in seconds, so speed
    // times this value is the step per tick.
    eng_main_frames_per_second = 1.0f / 60.0f;
  }
  // The clock and frame time are globals shared with other tests in the same program, so they must
  // be put back.
  void TearDown() override {
    eng_main_current_time = saved_time_;
    eng_main_frames_per_second = saved_frame_;
  }
  double saved_time_ = 0;
  float saved_frame_ = 0;
};

}  // namespace

TEST_F(EngMiscMotionTest, VectorsMoveAlongTheLineByTheLargestComponent) {
  Vector3d pos{0, 0, 0}, target{10, 5, 0};
  float fraction = -1;
  // The step is measured on the component with the longest way to go: 2 of 10 on x is a fraction
  // of 0.2, so y covers 0.2 of its 5. The path stays on the straight line to the target.
  EXPECT_FALSE(EngMiscMoveVectorAtSpeed(&pos, &target, 2.0f, &fraction));
  EXPECT_FLOAT_EQ(pos.x, 2.0f);
  EXPECT_FLOAT_EQ(pos.y, 1.0f);
  EXPECT_FLOAT_EQ(fraction, 0.2f);
  // Only 8 remain on x, so a step of 10 lands exactly on the target instead of passing it; hence
  // the exact comparisons.
  EXPECT_TRUE(EngMiscMoveVectorAtSpeed(&pos, &target, 10.0f, &fraction));
  EXPECT_EQ(pos.x, 10.0f);
  EXPECT_EQ(pos.y, 5.0f);
  EXPECT_EQ(fraction, 1.0f);
  fraction = -1;
  EXPECT_TRUE(EngMiscMoveVectorAtSpeed(&pos, &target, 1.0f, &fraction));  // already there
  EXPECT_EQ(fraction, -1.0f);                                               // nothing written

  Vector3d p2{0, 0, 0};
  // The last argument is how much of the way may be missing for the move to count as finished. A
  // step of 9 out of 10 leaves 0.1, which is too much for 0.05 but accepted with 0.1.
  EXPECT_FALSE(EngMiscMoveVectorAtSpeed2(&p2, &target, 9.0f, 0.05f));  // 0.9 taken
  Vector3d p3{0, 0, 0};
  EXPECT_TRUE(EngMiscMoveVectorAtSpeed2(&p3, &target, 9.0f, 0.1f));

  Vector2d a{0, 0}, b{-4, 2};
  // The longest component is chosen by absolute value: 1 of the 4 units on x gives a quarter of
  // the way on both axes.
  EXPECT_FALSE(EngMiscMoveVectorAtSpeed2D(&a, &b, 1.0f));
  EXPECT_FLOAT_EQ(a.x, -1.0f);
  EXPECT_FLOAT_EQ(a.y, 0.5f);
  Vector4d c{0, 0, 0, 0}, d{0, 0, 0, 8};
  EXPECT_FALSE(EngMiscMoveVectorAtSpeed4D(&c, &d, 2.0f, &fraction));
  EXPECT_FLOAT_EQ(c.w, 2.0f);
  EXPECT_FLOAT_EQ(fraction, 0.25f);
}

TEST_F(EngMiscMotionTest, FloatsStepToTheirTargets) {
  float v = 0.9f;
  // 0.9 plus 0.25 would pass the target, so the value is set to it exactly.
  EXPECT_TRUE(EngMiscMoveFloatAtSpeed(&v, 1.0f, 0.25f));
  EXPECT_EQ(v, 1.0f);
  v = 5.0f;
  // The speed is given as a positive number in both directions; here it is subtracted because the
  // target lies below.
  EXPECT_FALSE(EngMiscMoveFloatAtSpeed(&v, 1.0f, 1.5f));
  EXPECT_FLOAT_EQ(v, 3.5f);
  EXPECT_TRUE(EngMiscMoveFloatAtSpeed(&v, 3.5f, 1.0f));
  EXPECT_FALSE(EngMiscMoveFloatAtSpeed(nullptr, 1.0f, 1.0f));
  // Null counts as finished here but as not finished in EngMiscMoveFloatAtSpeed, which matters to
  // callers that wait for the result to become true.
  EXPECT_TRUE(EngMiscChangeVariableAtSpeedToDesiredAmount(nullptr, 1.0f, 1.0f));
  v = 0.0f;
  // The third argument is the speed up and the fourth the speed down, so the value climbs by 3
  // from 0 and then falls by only 1.
  EXPECT_FALSE(EngMiscChangeVariableAtSpeedToDesiredAmount(&v, 10.0f, 3.0f, 1.0f));
  EXPECT_EQ(v, 3.0f);
  EXPECT_FALSE(EngMiscChangeVariableAtSpeedToDesiredAmount(&v, -10.0f, 3.0f, 1.0f));
  EXPECT_EQ(v, 2.0f);

  v = -3.0f;
  EngMiscKeepInRangeFloat(&v, 0.0f, 1.0f);
  EXPECT_EQ(v, 0.0f);
  v = 0.5f;
  EngMiscKeepInRangeFloat(&v, 2.0f, 1.0f);  // max wins
  EXPECT_EQ(v, 1.0f);
  EngMiscKeepInRangeFloat(nullptr, 0.0f, 1.0f);
}

TEST_F(EngMiscMotionTest, RepeatsAndBounces) {
  double next = 0.0;
  // A due time of 0 has long passed, so the first call fires at once and sets the next one to the
  // current time plus the interval, 100 + 2. Reaching the due time exactly is enough.
  EXPECT_TRUE(EngMiscHasTimeRepeated(&next, 2.0));
  EXPECT_EQ(next, 102.0);
  eng_main_current_time = 101.9;
  EXPECT_FALSE(EngMiscHasTimeRepeated(&next, 2.0));
  eng_main_current_time = 102.0;
  EXPECT_TRUE(EngMiscHasTimeRepeated(&next, 2.0));
  EXPECT_FALSE(EngMiscHasTimeRepeated(nullptr, 2.0));

  float v = 9.5f, dir = 1.0f;
  // 9.5 + 1 would pass 10, so the value stops at the limit and the direction flips. The next call
  // already moves down.
  EXPECT_TRUE(EngMiscBounceVariable(&v, &dir, 0.0f, 10.0f, 1.0f));
  EXPECT_EQ(v, 10.0f);
  EXPECT_EQ(dir, -1.0f);
  EXPECT_FALSE(EngMiscBounceVariable(&v, &dir, 0.0f, 10.0f, 1.0f));
  EXPECT_EQ(v, 9.0f);
  DebugClearLog(0);
  // This fixture does not capture stderr, so each test that provokes a log message does it around
  // the calls.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(EngMiscBounceVariable(nullptr, &dir, 0.0f, 10.0f, 1.0f));
  testing::internal::GetCapturedStderr();
  ASSERT_GE(DebugGetNumMessages(), 1);
  EXPECT_NE(LastLogLine().find("Bad parameters."),
            std::string::npos);
}

TEST_F(EngMiscMotionTest, ThrobPulsesTwicePerFourPi) {
  struct {
    // The phase advances by twice the step: 6.2 with a step of 0.1 becomes 6.4. The wrapped flag
    // is set on crossing 2 pi, on wrapping at 4 pi, and also whenever the phase went down.
    float phase, step, after;
    char wrapped;
  } cases[] = {{6.2f, 0.1f, 6.4f, 1},                     // crosses 2 pi
               {12.5f, 0.1f, 12.7f - 12.566371f, 1},      // wraps at 4 pi
               {1.0f, 0.1f, 1.2f, 0},
               {1.0f, -0.1f, 0.8f, 1},                    // went down
               {-1.5f, -0.1f, -1.7f + 12.566371f, 1}};   // below -pi/2
  for (auto& c : cases) {
    float phase = c.phase;
    // 9 is neither of the expected results, so the comparison fails unless the function writes the
    // flag itself.
    char wrapped = 9;
    float level = EngMiscThrobEffect(&phase, c.step, &wrapped);
    EXPECT_NEAR(phase, c.after, 1e-5f) << c.phase;
    EXPECT_EQ(wrapped, c.wrapped) << c.phase;
    EXPECT_NEAR(level, (1.0f - std::cos(phase)) / 2.0f, 1e-5f);
  }
  float phase = ENG_MATH_PI / 2.0f;  // halfway: the pulse peaks at pi
  // pi/2 plus twice pi/4 is pi, where (1 - cos) / 2 reaches its maximum of 1. The wrapped output
  // may be null.
  EXPECT_NEAR(EngMiscThrobEffect(&phase, ENG_MATH_PI / 4.0f, nullptr), 1.0f, 1e-6f);
  EXPECT_EQ(EngMiscThrobEffect(nullptr, 0.1f, nullptr), 0.0f);
}

TEST_F(EngMiscMotionTest, WavesWrapAtTwoPiAndPi) {
  float phase = 6.0f;
  char wrapped = 0;
  EngMiscSineWaveEffect(&phase, 0.2f, &wrapped);
  EXPECT_TRUE(wrapped);
  EXPECT_NEAR(phase, 6.4f - ENG_MATH_TWO_PI, 1e-5f);
  phase = 3.0f;
  // The half wave wraps at pi, where the level is at its top, and starts again near 0: 3.2 - pi is
  // about 0.058. The value therefore rises smoothly and then drops in one step.
  float v = EngMiscHalfSineWaveEffect(&phase, 0.1f, &wrapped);
  EXPECT_TRUE(wrapped);
  EXPECT_NEAR(phase, 3.2f - ENG_MATH_PI, 1e-5f);
  EXPECT_NEAR(v, (1.0f - std::cos(phase)) / 2.0f, 1e-5f);
  phase = 1.0f;
  v = EngMiscSineWaveEffect(&phase, 0.5f, &wrapped);
  EXPECT_FALSE(wrapped);
  EXPECT_NEAR(v, (1.0f - std::cos(2.0f)) / 2.0f, 1e-5f);
}

TEST_F(EngMiscMotionTest, BlendCycleWithSpeedFactor) {
  // The state numbers run from 0 for a fresh variable through 1 set to the start value, 2 delay, 3
  // rising, 4 held high, 5 falling and 6 held low, then back to 1. A call makes at most one such
  // transition, so the test ticks once per state. The speed factor multiplies the speeds and
  // divides the waiting times.
  EngMiscBlendVar b{};
  b.speed_factor = 2.0f;
  b.start_value = 0.5f;
  b.low_value = 0.0f;
  b.high_value = 1.0f;
  b.rise_speed = 30.0f;  // with k = 2 and 1/60 s frames: 1 per tick
  b.fall_speed = 30.0f;
  b.delay = 1.0;
  b.hold_high = 4.0;  // held for 2 s at k = 2
  b.hold_low = 0.0;
  EXPECT_FALSE(EngMiscUpdateBlendVar(&b));
  EXPECT_EQ(b.state, 1);
  EXPECT_EQ(b.value, 0.5f);
  EXPECT_FALSE(EngMiscUpdateBlendVar(&b));
  EXPECT_EQ(b.state, 2);
  // A delay of 1 s at factor 2 lasts 0.5 s from the clock's 100.
  EXPECT_DOUBLE_EQ(b.next_time, 100.5);
  EngMiscUpdateBlendVar(&b);
  EXPECT_EQ(b.state, 2);  // the delay has not passed
  eng_main_current_time = 100.6;
  EngMiscUpdateBlendVar(&b);
  EXPECT_EQ(b.state, 3);
  EngMiscUpdateBlendVar(&b);  // rises by 1: reaches the top
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_EQ(b.state, 4);
  // The hold is counted from the tick that reached the top: 100.6 + 4 / 2.
  EXPECT_DOUBLE_EQ(b.next_time, 102.6);
  eng_main_current_time = 102.6;
  EngMiscUpdateBlendVar(&b);
  EXPECT_EQ(b.state, 4);  // strictly after the hold
  eng_main_current_time = 102.61;
  EngMiscUpdateBlendVar(&b);
  EXPECT_EQ(b.state, 5);
  EngMiscUpdateBlendVar(&b);
  EXPECT_EQ(b.value, 0.0f);
  EXPECT_EQ(b.state, 6);
  // Even without a low hold the clock has to move on, since the waits end only strictly after
  // their time.
  eng_main_current_time = 102.62;
  EXPECT_TRUE(EngMiscUpdateBlendVar(&b));  // the cycle completes
  EXPECT_EQ(b.state, 1);
  EXPECT_TRUE(EngMiscRestartBlendVar(&b));
  EXPECT_EQ(b.state, 0);
  // An unknown state is ignored and reports no completed cycle.
  b.state = -3;
  EXPECT_FALSE(EngMiscUpdateBlendVar(&b));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(EngMiscUpdateBlendVar(nullptr));
  testing::internal::GetCapturedStderr();
}

TEST_F(EngMiscMotionTest, TraverseCurves) {
  EngMiscTraverseVar t;
  char done = 0;
  // Linear back and forth may overshoot by one step before turning.
  EngMiscSetupTraverseVar(&t, ENG_TRAVERSE_LINEAR_BACK_AND_FORTH, 1.0f);
  int ticks = 0;
  // The limit on ticks keeps a curve that never completes from hanging the test.
  while (!done && ticks < 100) {
    EngMiscTraverseVarTick(&t, &done);
    ticks++;
  }
  EXPECT_GE(ticks, 60);  // float sums of 1/60 may need one more tick
  EXPECT_LE(ticks, 61);
  EXPECT_GE(t.value, 1.0f);
  // One step is 1/60, so the largest overshoot is about 1.017.
  EXPECT_LT(t.value, 1.02f);
  EXPECT_EQ(t.direction, -1);
  EngMiscTraverseVarTick(&t, &done);
  EXPECT_FALSE(done);
  EXPECT_LT(t.value, 1.0f);

  // Linear once stays at 1 and keeps reporting completion.
  EngMiscSetupTraverseVar(&t, ENG_TRAVERSE_LINEAR_ONCE, 30.0f);
  // Speed 30 gives 0.5 a tick, so the second tick reaches 1 and completes the curve.
  EngMiscTraverseVarTick(&t, &done);
  EXPECT_FALSE(done);
  EXPECT_EQ(EngMiscTraverseVarTick(&t, &done), 1.0f);
  EXPECT_TRUE(done);
  EXPECT_EQ(EngMiscTraverseVarTick(&t, &done), 1.0f);
  EXPECT_TRUE(done);

  // Linear repeating wraps to the start.
  EngMiscSetupTraverseVar(&t, ENG_TRAVERSE_LINEAR_REPEAT, 24.0f);  // 0.4 a tick
  EngMiscTraverseVarTick(&t, &done);
  EngMiscTraverseVarTick(&t, &done);
  float v = EngMiscTraverseVarTick(&t, &done);
  EXPECT_TRUE(done);
  // Three ticks of 0.4 make 1.2, and the excess of 0.2 is kept when the value wraps, so the repeat
  // does not lose pace.
  EXPECT_NEAR(v, 0.2f, 1e-5f);

  // Eased once ends at exactly 1.
  EngMiscSetupTraverseVar(&t, ENG_TRAVERSE_EASED_ONCE, 60.0f);  // phase +2 a tick
  EngMiscTraverseVarTick(&t, &done);
  EXPECT_FALSE(done);
  // The phase goes from 2 to 4 and passes pi, the top of the eased curve, so the result is pinned
  // to 1 instead of sliding down again.
  EXPECT_EQ(EngMiscTraverseVarTick(&t, &done), 1.0f);
  EXPECT_TRUE(done);
  EXPECT_EQ(EngMiscTraverseVarTick(&t, &done), 1.0f);
  EXPECT_TRUE(done);

  EngMiscSetupTraverseVar(&t, ENG_TRAVERSE_NONE, 5.0f);
  EXPECT_EQ(EngMiscTraverseVarTick(&t, &done), 0.0f);
  EXPECT_FALSE(done);

  EngMiscSetupTraverseVar(&t, 42, 1.0f);
  // The log is cleared after the setup call, so the two messages counted below come from the
  // ticks: one for the unknown type, one for the null variable.
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  testing::internal::CaptureStderr();
  EngMiscTraverseVarTick(&t, nullptr);
  EXPECT_EQ(EngMiscTraverseVarTick(nullptr, &done), 0.0f);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DebugGetNumMessages(), 2);
  EXPECT_NE(std::string(DebugGetMessage(0)->text).find("Unknown type: 42"), std::string::npos);
  DebugAddTimeToLogs(1);
}

TEST_F(EngMiscMotionTest, WanderingValueWaitsThenMovesToARandomTarget) {
  // A fixed seed makes a run with the same C library repeatable. Its random sequence can differ
  // elsewhere, so the checks below test ranges, not exact numbers.
  srand(7);
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  testing::internal::CaptureStderr();
  EngMiscChangeVarFloat2 v{};
  v.value = 3.0f;
  // The first two numbers bound the pause in seconds, the next two the target, and 5 and 6 the
  // speed. The value set beforehand, 3, is kept and returned.
  EXPECT_EQ(EngMiscSetupChangeVarFloat(1.0, 2.0, 10.0f, 20.0f, 0, 0, 0.0f, 5.0f, 6.0f, 0, &v), 3.0f);
  EXPECT_EQ(v.setup, 1);
  EXPECT_EQ(v.next_change_time, 0.0);

  // Nothing moves without a graphics device.
  EXPECT_EQ(EngMiscChangeVarFloatTick(&v), 0.0f);
  EXPECT_EQ(v.next_change_time, 0.0);
  EngDevice device(nullptr);
  eng_main_device = &device;

  // A due time of 0 means that no change is scheduled. This tick only draws a pause of 1 to 2 s
  // and adds it to the clock; a later tick, once the time has come, picks target and speed and
  // sets the due time back to 0.
  EXPECT_EQ(EngMiscChangeVarFloatTick(&v), 3.0f);  // schedules the first change
  EXPECT_GE(v.next_change_time, 101.0);
  EXPECT_LT(v.next_change_time, 102.0);
  eng_main_current_time = v.next_change_time - 0.001;
  EngMiscChangeVarFloatTick(&v);
  EXPECT_FALSE(v.moving);
  eng_main_current_time += 0.001;
  EngMiscChangeVarFloatTick(&v);
  ASSERT_TRUE(v.moving);
  EXPECT_EQ(v.next_change_time, 0.0);
  EXPECT_GE(v.target, 10.0f);
  EXPECT_LT(v.target, 20.0f);
  EXPECT_GE(v.speed, 5.0f);
  EXPECT_LT(v.speed, 6.0f);
  int ticks = 0;
  while (v.moving && ticks < 10000) {
    float before = v.value;
    float after = EngMiscChangeVarFloatTick(&v);
    // Each tick adds a full frame's step, the last one included, so the value may end slightly
    // past the target.
    EXPECT_NEAR(after - before, v.speed / 60.0f, 1e-4f);
    ticks++;
  }
  EXPECT_FALSE(v.moving);
  EXPECT_GE(v.value, v.target);  // ends on the tick that reaches or passes it
  EXPECT_LT(v.value, v.target + v.speed / 60.0f + 1e-4f);

  // The angle mode stays within a quarter turn and the range.
  EngMiscChangeVarFloat2 a{};
  EngMiscSetupChangeVarFloat(0.0, 0.0, 0.0f, 1.5f, 0, 1, 0.3f, 1.0f, 1.0f, 1, &a);
  EXPECT_EQ(a.angle, 1.0f);
  for (int i = 0; i < 50; i++) {
    EngMiscChangeVarFloatTick(&a);  // schedule (no pause)
    EngMiscChangeVarFloatTick(&a);  // pick
    ASSERT_TRUE(a.moving);
    EXPECT_GE(a.target, 0.0f);
    EXPECT_LE(a.target, 1.5f);
    // Stopping the move by hand skips the travel, so each round goes straight to scheduling and
    // picking another target.
    a.moving = 0;
  }

  // The log is emptied because the next checks read messages by index, oldest first, one for each
  // faulty call in turn.
  DebugClearLog(0);
  EngMiscSetupChangeVarFloat(0, 1, 0, 1, 1, 1, 0.1f, 1, 2, 1, &a);
  EXPECT_NE(std::string(DebugGetMessage(0)->text).find("Sign and angle specified"), std::string::npos);
  EngMiscSetupChangeVarFloat(0, 1, 0, 1, 0, 0, 0.1f, 1, 2, 1, &a);
  EXPECT_NE(std::string(DebugGetMessage(1)->text).find("Parameter Error"), std::string::npos);
  EXPECT_EQ(a.setup, 1);  // filled all the same
  EngMiscChangeVarFloat2 idle{};
  EXPECT_EQ(EngMiscChangeVarFloatTick(&idle), 0.0f);
  EXPECT_NE(std::string(DebugGetMessage(2)->text).find("Var not setup"), std::string::npos);
  EXPECT_EQ(EngMiscSetupChangeVarFloat(0, 1, 0, 1, 0, 0, 0, 1, 2, 1, nullptr), 0.0f);
  // The device is a local object, so the global pointer is reset before it goes out of scope.
  eng_main_device = nullptr;
  testing::internal::GetCapturedStderr();
  DebugAddTimeToLogs(1);
}
