/*
 * Drives a program through start-up, sleep, resizing, mode changes, its frame loop and exit on a
 * fake platform, and compares the order of what happened. Program callbacks and platform calls
 * land in one shared log, so a test can check how they interleave. The fake also owns the clock:
 * waits and costly ticks move it forward, which makes frame timing exact and lets seconds pass at
 * once. Tests steer the loop through hooks run on event passes and ticks. Program, window, device,
 * stop request and signal handlers are global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "EngDevice.h"
#include "EngDisplayModes.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "FakePlatform.h"

namespace {

typedef std::vector<std::string> Calls;

// The order is the contract: the window exists before the graphics context, the context before the
// graphics objects, and the first resize callback comes only when the objects can be used.
const Calls kStartup = {"PreCreateWindowCB",          "platform:create_window windowed 800x600",
                        "PreDeviceInitCB",            "platform:context",
                        "PreCreateGraphicsObjectsCB", "CreateGraphicsObjectsCB",
                        "PostCreateGraphicsObjectsCB", "WindowResizedCB",
                        "PostDeviceInitCB"};

// Starts a recording program with a window and a device on the fake platform.
class ProgramTest : public ::testing::Test {
 protected:
  // A stop request outlives the program that received it, so one left by an earlier test would end
  // the loop here at once.
  void SetUp() override {
    EngMainClearStopRequest();
    program = new RecordingProgram();
    ASSERT_EQ(program->Init(nullptr, 0, nullptr), 1);
    EngCreateWindowParms parms = TestWindowParms(800, 600);
    ASSERT_EQ(program->CreateMainWindow("Test", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  }
  void TearDown() override {
    // Runs after tests that have already exited too, which works because a second Exit does
    // nothing.
    program->Exit(1);
    delete program;
    EngMainClearStopRequest();
    // Signal handlers belong to the process. With the defaults back, a later SIGINT or SIGTERM
    // does not reach code for a program that is gone.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the fake platform is
  // there for the whole life of the program.
  FakePlatformGuard guard;
  RecordingProgram* program = nullptr;
};

TEST_F(ProgramTest, StartUpAndExitRunTheCallbacksInOrder) {
  // InitCB comes from Init, before there is a window. The rest is logged by the two create calls
  // in SetUp.
  Calls expected = {"InitCB"};
  expected.insert(expected.end(), kStartup.begin(), kStartup.end());
  EXPECT_EQ(guard.fake.log, expected);
  EXPECT_TRUE(program->IsDeviceInitialised());
  EXPECT_EQ(eng_main_program, program);
  ASSERT_NE(eng_main_device, nullptr);
  EXPECT_TRUE(eng_main_device->IsReady());

  guard.fake.Clear();
  program->Exit(1);
  // Shutdown mirrors start-up: the objects go before the context, the context before the window,
  // and ExitCB comes last.
  EXPECT_EQ(guard.fake.log, (Calls{"PreDeviceExitCB", "PreDestroyGraphicsDeviceCB", "DestroyGraphicsObjectsCB",
                                   "platform:context_destroyed", "PostDestroyGraphicsObjectsCB", "PostDeviceExitCB",
                                   "platform:destroy_window", "ExitCB"}));
  EXPECT_EQ(eng_main_program, nullptr);
  EXPECT_EQ(eng_main_window, nullptr);
  EXPECT_EQ(eng_main_device, nullptr);

  guard.fake.Clear();
  program->Exit(1);
  EXPECT_TRUE(guard.fake.log.empty()) << "a second Exit does nothing";
}

TEST_F(ProgramTest, SleepAndWakeRebuildOnlyTheGraphicsObjects) {
  guard.fake.Clear();
  program->ComputerSleeping(1);
  // No "platform:context_destroyed" appears here, unlike in a resize or an exit: only the objects
  // are given up, and waking builds them again on the same context.
  EXPECT_EQ(guard.fake.log, (Calls{"PreDestroyGraphicsDeviceCB", "DestroyGraphicsObjectsCB",
                                   "PostDestroyGraphicsObjectsCB", "ComputerSleepingCB 1"}));
  EXPECT_NE(eng_main_device, nullptr) << "the device stays across sleep";

  // While asleep, frames run but neither tick nor render.
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_TRUE(guard.fake.log.empty());

  program->ComputerSleeping(0);
  EXPECT_EQ(guard.fake.log, (Calls{"PreCreateGraphicsObjectsCB", "CreateGraphicsObjectsCB",
                                   "PostCreateGraphicsObjectsCB", "WindowResizedCB", "ComputerSleepingCB 0"}));
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"}));
}

TEST_F(ProgramTest, ResizeRecreatesTheDeviceAndReportsTheNewOrientation) {
  guard.fake.Clear();
  eng_main_window->WindowResized(600, 800);
  // WindowResizedCB appears twice on purpose: once as the end of every rebuild of the graphics
  // objects, as at start-up, and once for the resize itself. The orientation callback follows
  // because 800x600 became 600x800.
  EXPECT_EQ(guard.fake.log, (Calls{"PreDestroyGraphicsDeviceCB", "DestroyGraphicsObjectsCB",
                                   "platform:context_destroyed", "PostDestroyGraphicsObjectsCB", "platform:context",
                                   "PreCreateGraphicsObjectsCB", "CreateGraphicsObjectsCB",
                                   "PostCreateGraphicsObjectsCB", "WindowResizedCB", "WindowResizedCB",
                                   "OrientationChangedCB 0"}));
  EXPECT_EQ(eng_main_window_width, 600);
  EXPECT_EQ(eng_main_window_height, 800);

  guard.fake.Clear();
  eng_main_window->WindowResized(500, 900);
  EXPECT_EQ(guard.fake.log.back(), "WindowResizedCB") << "no orientation change, no OrientationChangedCB";
}

// Fills in no more than max entries and returns how many it wrote, so a short array is never
// overrun.
int InjectedModes(EngResDisplayMode* modes, int max) {
  const EngResDisplayMode list[] = {{1024, 768, 32, 60}, {1280, 1024, 32, 60}};
  int n = 0;
  for (const auto& m : list) {
    if (n < max) modes[n++] = m;
  }
  return n;
}
char InjectedCurrent(EngResDisplayMode* mode) {
  *mode = {1280, 1024, 32, 60};
  return 1;
}
// Rounds each side up on its own, so 800x600 gives 1024x768, and 1100x700 gives 1280x768, which is
// not in the list above. A rate of 0 means no preference and becomes 60.
char InjectedBest(int width, int height, int bit_depth, int rate, EngResDisplayMode* mode) {
  *mode = {width <= 1024 ? 1024 : 1280, height <= 768 ? 768 : 1024, bit_depth, rate ? rate : 60};
  return 1;
}
const EngResModesDisplay injected_display = {InjectedModes, InjectedCurrent, InjectedBest};

TEST_F(ProgramTest, FullScreenToggleRecreatesWindowAndDeviceWithoutDeviceCallbacks) {
  // This table is global and stays in use until it is set back to nullptr at the end of the test.
  EngResModesSetDisplay(&injected_display);
  eng_main_window->SetVarsForFullscreenModeToggle(800, 600, 32, -1, 10, 20, 1024, 768, 32, 60);
  guard.fake.Clear();
  ASSERT_EQ(eng_main_window->ToggleFullscreenMode(0), 1);
  // The device callbacks such as PreDeviceExitCB are absent, since the program sees only its
  // graphics objects go and come back. The window is recreated between the two halves, while no
  // context exists.
  EXPECT_EQ(guard.fake.log,
            (Calls{"PreDestroyGraphicsDeviceCB", "DestroyGraphicsObjectsCB", "platform:context_destroyed",
                   "PostDestroyGraphicsObjectsCB", "platform:recreate_window fullscreen 1024x768", "platform:context",
                   "PreCreateGraphicsObjectsCB", "CreateGraphicsObjectsCB", "PostCreateGraphicsObjectsCB",
                   "WindowResizedCB", "WindowResizedCB"}));
  EXPECT_EQ(eng_main_window_windowed, 0);

  // Forcing windowed goes back with the windowed settings in force.
  guard.fake.Clear();
  ASSERT_EQ(eng_main_window->ToggleFullscreenMode(1), 1);
  // Entry 4 is the first one after the four teardown entries, the place where the window is
  // recreated.
  EXPECT_EQ(guard.fake.log[4], "platform:recreate_window windowed 1024x768");
  EXPECT_EQ(eng_main_window_windowed, 1);
  EngResModesSetDisplay(nullptr);
}

TEST_F(ProgramTest, OnlyTheLastPendingModeChangeRuns) {
  EngResModesSetDisplay(&injected_display);
  EngWindowResChangeSettings first = {1, 1, 640, 480, 32, 0, 0, 60, 0, 0, 0};
  EngWindowResChangeSettings second = {1, 1, 1024, 768, 32, 0, 0, 60, 0, 0, 0};
  int done_first = 0, done_second = 0;
  // Counts its calls through the data pointer, so each request has its own counter and a replaced
  // request can be told from one that ran.
  auto done = [](void* data) { ++*static_cast<int*>(data); };
  ASSERT_EQ(eng_main_window->ChangeDeviceResolutionOnNextTick(&first, done, &done_first), 1);
  ASSERT_EQ(eng_main_window->ChangeDeviceResolutionOnNextTick(&second, done, &done_second), 1);
  guard.fake.Clear();
  // The change waits for this frame. The second request has taken the place of the first, whose
  // callback is dropped along with it.
  program->DoConstantFrameRateTick();
  EXPECT_EQ(done_first, 0);
  EXPECT_EQ(done_second, 1);
  EXPECT_EQ(guard.fake.log[4], "platform:recreate_window windowed 1024x768");
  EXPECT_EQ(eng_main_window_width, 1024);
  EngWindowResChangeSettings invalid = second;
  invalid.valid = 0;
  // Settings not marked valid are turned down when the request is made, before anything is queued.
  EXPECT_EQ(eng_main_window->ChangeDeviceResolutionOnNextTick(&invalid, nullptr, nullptr), 0);
  EngResModesSetDisplay(nullptr);
}

TEST_F(ProgramTest, FrameWaitsInMillisecondStepsPumpingEventsUntilTheFrameIsUp) {
  // Read before the frame, so the difference later is the full length of the frame, wait included.
  double start = guard.fake.clock;
  guard.fake.Clear();
  ASSERT_EQ(program->DoConstantFrameRateTick(), 1);
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"}));
  EXPECT_EQ(guard.fake.swaps, 1);
  // 1/60 s in 1 ms steps: 17 steps, an event pass at the start and after each step.
  EXPECT_EQ(guard.fake.sleeps, 17);
  EXPECT_EQ(guard.fake.event_passes, 18);
  // Holds the measured length of the frame in seconds, not a rate. Seventeen steps of 1 ms make
  // 0.017, a little over 1/60, and the frame rate below is its inverse, about 58.8.
  EXPECT_NEAR(eng_main_frames_per_second, guard.fake.clock - start, 1e-6);
  EXPECT_NEAR(eng_main_frame_rate, 1.0 / (guard.fake.clock - start), 1e-3);
}

TEST_F(ProgramTest, InputEndsTheWaitAtTheNextCheck) {
  guard.fake.on_events = [this](FakePlatform& fake) {
    // The event pass after the fifth step reports input, so the wait stops before a sixth.
    if (fake.sleeps == 5) program->EventDrivenLoopDoTimerActionNow(0);
  };
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.sleeps, 5);
  EXPECT_FALSE(program->InputArrived()) << "the flag is cleared when the wait ends";
}

TEST_F(ProgramTest, WithoutImmediateResponseEventsArePumpedOncePerFrame) {
  program->ConstantFrameRateLoopImmediateResponseToInput(0);
  // Reports input on every pass. The wait still runs its full 17 steps, because without immediate
  // response the events are handled once and do not cut it short.
  guard.fake.on_events = [this](FakePlatform&) { program->EventDrivenLoopDoTimerActionNow(0); };
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.event_passes, 1);
  EXPECT_EQ(guard.fake.sleeps, 17);
}

TEST_F(ProgramTest, SlowFrameStartsTheNextAtOnceUnlessAMinimumIsSet) {
  // A tick of 20 ms is longer than the 16.7 ms of a frame, so there is nothing left to wait for.
  program->tick_cost = 0.02;
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.sleeps, 0);
  // Now the loop gives up at least 3 ms a frame even when it is late, seen as three steps of 1 ms.
  program->ConstantFrameRateLoopSetMinimumSleepAmount(3);
  guard.fake.sleeps = 0;
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.sleeps, 3);
}

TEST_F(ProgramTest, AdaptiveRateFallsBackToSixtyAndNoLower) {
  program->ConstantFrameRateLoopAdjustFrameRateForHighPerformanceWithoutHogging();
  // Long waits first: the rate climbs.
  for (int i = 0; i < 30; i++) program->DoConstantFrameRateTick();
  float raised = program->GetConstantFrameRate();
  EXPECT_GT(raised, 60.0f);
  EXPECT_LE(raised, 240.0f);
  // Frames that fill their time leave no wait: the rate falls by 3 a step back to 60.
  program->tick_cost = 0.05;
  // From the ceiling of 240 down to 60 takes at most 60 steps of 3, so 200 frames leave ample
  // room, and the exact comparison shows that the rate stops at 60.
  for (int i = 0; i < 200; i++) program->DoConstantFrameRateTick();
  EXPECT_EQ(program->GetConstantFrameRate(), 60.0f);
}

// Runs the loop for seconds of the fake clock and counts the ticks and the
// drawn frames.
struct LoopCount {
  int ticks = 0, renders = 0;
};
LoopCount RunFor(FakePlatformGuard& guard, EngProgram* program, double seconds) {
  guard.fake.Clear();
  // The loop is left after the first frame that reaches this moment, so a long rest can carry the
  // clock past it. That is why the callers compare counts with ranges and not with exact numbers.
  const double end = guard.fake.clock + seconds;
  while (guard.fake.clock < end) EXPECT_EQ(program->DoConstantFrameRateTick(), 1);
  LoopCount n;
  for (const std::string& call : guard.fake.log) {
    n.ticks += call == "TickCB";
    n.renders += call == "RenderCB";
  }
  return n;
}

TEST_F(ProgramTest, RestingFramesSleepUntilTheNextDrawnFrame) {
  // Resting is off until it is asked for; the earlier tests rely on the stepped wait.
  program->ConstantFrameRateLoopIdleWhenNothingMoves(1);
  // Nothing asks for frames: one a second is drawn (the first, then every
  // second), the loop ticks only for them and sleeps in the event wait
  // between them, in stretches of at most half a second.
  LoopCount n = RunFor(guard, program, 2.0);
  EXPECT_GE(n.renders, 2);
  EXPECT_LE(n.renders, 3);
  EXPECT_LE(n.ticks, n.renders + 1);
  EXPECT_EQ(guard.fake.sleeps, 0) << "no millisecond steps at rest";
  // Two seconds in stretches of half a second need about four waits. The bound leaves room for the
  // frames in between but would catch a loop that spins.
  EXPECT_LE(guard.fake.event_waits, 10);
  // The frame after a rest steps animations by one frame, not by the rest.
  EXPECT_NEAR(eng_main_frames_per_second, 1.0 / 60.0, 1e-6);
  // A request for a frame: full rate for the next second, then rest again.
  program->RenderNeeded();
  // Stays inside the full-rate second: 0.9 s at about 17 ms a frame is some 53 frames, each with
  // both a tick and a drawing.
  n = RunFor(guard, program, 0.9);
  EXPECT_EQ(n.renders, n.ticks);
  EXPECT_GE(n.renders, 50);
  // Uses up what is left of that second, as 0.9 + 0.2 lies past its end, so the next count sees
  // only rest.
  RunFor(guard, program, 0.2);
  n = RunFor(guard, program, 2.0);
  EXPECT_LE(n.renders, 3);
  EXPECT_LE(n.ticks, n.renders + 1);
  // A single change asks for the next frame only, without the full-rate second.
  program->RenderNeededOnce();
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"}));
  // The frame asked for has been drawn above. What may still appear is the regular one for this
  // second, so more than one would mean the single request had started full rate.
  n = RunFor(guard, program, 1.0);
  EXPECT_LE(n.renders, 1);
  // A longer safety net: one frame every 2 s.
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(2.0);
  // Six seconds at one frame every 2 seconds give about three, give or take one at the edges.
  n = RunFor(guard, program, 6.0);
  EXPECT_GE(n.renders, 2);
  EXPECT_LE(n.renders, 4);
  EXPECT_LE(n.ticks, n.renders + 1);
}

TEST_F(ProgramTest, ATimerWakesTheRestingLoopOnTime) {
  program->ConstantFrameRateLoopIdleWhenNothingMoves(1);
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(5.0);
  // Lets the loop come to rest before the measuring starts. The 5 second redraw set above keeps
  // drawn frames from hiding what the timer does.
  RunFor(guard, program, 1.5);
  // A timer every 0.3 s, asked for on each tick until it is due.
  double due = guard.fake.clock + 0.3;
  std::vector<double> late;
  program->on_tick = [&](RecordingProgram* p) {
    if (eng_main_current_time >= due) {
      late.push_back(eng_main_current_time - due);
      // Steps from the planned moment and not from the present time, so a late tick does not push
      // back the ones after it.
      due += 0.3;
    }
    p->TickNeededBy(due);
  };
  const LoopCount n = RunFor(guard, program, 3.0);
  // A timer every 0.3 s falls due about ten times in 3 seconds; nine allows for one lost at the
  // edge.
  ASSERT_GE(late.size(), 9u);
  for (double d : late) EXPECT_LT(d, 1.0 / 60.0) << "the tick comes at the timer's moment";
  EXPECT_LE(n.ticks, static_cast<int>(late.size()) + 2) << "no ticks between the timer's moments";
  EXPECT_LE(n.renders, 1);
  // A timer asked for while the loop rests (by an event) shortens the rest.
  program->on_tick = nullptr;
  RunFor(guard, program, 0.2);
  // The fake delivers one event at this time and then makes event_at negative, which the hook
  // below takes as the sign that it has arrived.
  guard.fake.event_at = guard.fake.clock + 0.1;
  double woken = -1.0;
  guard.fake.on_events = [&](FakePlatform& fake) {
    // The second condition lets this run only once, for event_at stays negative on later passes
    // and would move the timer on each time.
    if (fake.event_at < 0 && woken < 0) {
      woken = fake.clock;
      program->TickNeededBy(fake.clock + 0.25);
    }
  };
  program->DoConstantFrameRateTick();
  ASSERT_GT(woken, 0.0);
  // One call covers it all: the rest goes on through the event, which asks for no frame, and ends
  // at the new timer 0.25 s later. The tick itself belongs to the next call.
  EXPECT_NEAR(guard.fake.clock, woken + 0.25, 0.002) << "the frame rested until the timer";
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.log.front(), "TickCB");
}

TEST_F(ProgramTest, InputOrAFrameRequestEndsARestAtOnce) {
  program->ConstantFrameRateLoopIdleWhenNothingMoves(1);
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(5.0);
  RunFor(guard, program, 1.5);
  const struct {
    const char* what;
    bool input;
  } kCases[] = {{"input", true}, {"a window uncovered", false}};
  for (const auto& c : kCases) {
    RunFor(guard, program, 0.5);
    guard.fake.event_at = guard.fake.clock + 1.0;
    // Kept apart because event_at is overwritten when the event is delivered.
    const double sent = guard.fake.event_at;
    bool delivered = false;
    guard.fake.on_events = [&](FakePlatform& fake) {
      // As in the timer test, a negative event_at means delivered, and the flag keeps the request
      // to one.
      if (fake.event_at < 0 && !delivered) {
        delivered = true;
        if (c.input) {
          program->EventDrivenLoopDoTimerActionNow(0);
        } else {
          program->RenderNeeded();
        }
      }
    };
    while (!delivered && guard.fake.clock < sent + 3.0) program->DoConstantFrameRateTick();
    EXPECT_TRUE(delivered) << c.what;
    // The loop above gives up 3 seconds after the event was due, so a lost event fails the test
    // instead of hanging it. The tolerance is one ordinary frame plus 2 ms.
    EXPECT_NEAR(guard.fake.clock, sent, 1.0 / 60.0 + 0.002) << c.what << ": the rest ends when the event arrives";
    guard.fake.Clear();
    program->DoConstantFrameRateTick();
    EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"})) << c.what;
    // The hook holds references to variables of this round of the loop, so it must be gone before
    // they are.
    guard.fake.on_events = nullptr;
  }
}

// Another thread's message (EngMainWakeForTick) ends a rest at once, and
// the next frame ticks for it without drawing; a wake asked for during a
// tick is for the tick that follows it, so the loop does not rest before it.
TEST_F(ProgramTest, AWakeFromAnotherThreadEndsARestAndTicksOnce) {
  program->ConstantFrameRateLoopIdleWhenNothingMoves(1);
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(5.0);
  RunFor(guard, program, 1.5);
  RunFor(guard, program, 0.5);
  // Taking a wake also clears it. This drops any left over from before, so that the one seen below
  // is the one sent by the hook.
  EngMainTakeWakeForTick();
  guard.fake.event_at = guard.fake.clock + 1.0;
  const double sent = guard.fake.event_at;
  bool delivered = false;
  guard.fake.on_events = [&](FakePlatform& fake) {
    if (fake.event_at < 0 && !delivered) {
      delivered = true;
      EngMainWakeForTick();
    }
  };
  while (!delivered && guard.fake.clock < sent + 3.0) program->DoConstantFrameRateTick();
  ASSERT_TRUE(delivered);
  EXPECT_NEAR(guard.fake.clock, sent, 1.0 / 60.0 + 0.002) << "the rest ends when the wake comes";
  guard.fake.on_events = nullptr;
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  // Input or a frame request would have added RenderCB here; a wake asks only for the work of a
  // tick.
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB"})) << "a tick, no frame";
  EXPECT_FALSE(EngMainTakeWakeForTick()) << "the tick took the wake";
  // The next frame rests again, past its own end.
  const double before = guard.fake.clock;
  program->DoConstantFrameRateTick();
  // Longer than a frame at full rate, which shows that the wake was used up and did not keep the
  // loop awake.
  EXPECT_GT(guard.fake.clock - before, 1.0 / 60.0 + 0.01);
  // A wake during a tick: the loop does not rest after that tick, and the
  // next frame ticks.
  program->on_tick = [](RecordingProgram*) { EngMainWakeForTick(); };
  const double woken = guard.fake.clock;
  program->DoConstantFrameRateTick();
  // Removed before the next frame, whose tick would otherwise ask for yet another wake and make
  // the last check fail.
  program->on_tick = nullptr;
  EXPECT_LT(guard.fake.clock - woken, 1.0 / 60.0 + 0.002) << "no rest before the tick the wake asked for";
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.log.front(), "TickCB");
  EXPECT_FALSE(EngMainTakeWakeForTick());
}

TEST_F(ProgramTest, AStopSignalEndsALongRestWithinAStretch) {
  program->ConstantFrameRateLoopIdleWhenNothingMoves(1);
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(5.0);
  RunFor(guard, program, 1.5);
  const double start = guard.fake.clock;
  // Falls inside a rest that could last up to the 5 second redraw, so only the limit on a single
  // stretch can end it early.
  guard.fake.event_at = start + 0.2;
  bool raised = false;
  guard.fake.on_events = [&](FakePlatform& fake) {
    if (fake.event_at < 0 && !raised) {
      raised = true;
      // raise runs the handler on this thread before it returns, so the stop request is set by the
      // time the hook ends.
      raise(SIGTERM);
    }
  };
  EXPECT_EQ(program->RunMainLoop(), 0);
  EXPECT_TRUE(program->IsExiting());
  // The signal does not cut the current wait short. The loop sees the request when the stretch
  // ends, so the bound is the time of the signal plus one whole stretch and a little for the last
  // frame.
  EXPECT_LT(guard.fake.clock - start, 0.2 + EngProgram::kRestStretchSeconds + 0.02);
}

TEST_F(ProgramTest, StopSignalEndsTheLoopInOrder) {
  guard.fake.on_events = [](FakePlatform& fake) {
    // With 17 steps a frame the fortieth falls in the third frame, so the signal arrives in the
    // middle of a wait, not between frames.
    if (fake.sleeps == 40) raise(SIGTERM);
  };
  EXPECT_EQ(program->RunMainLoop(), 0);
  EXPECT_TRUE(program->IsExiting());
  EXPECT_TRUE(EngMainStopRequestedBySignal());
  guard.fake.Clear();
  // Leaving the loop does not shut the program down. Exit is still up to the caller, and ExitCB is
  // its last entry.
  program->Exit(1);
  EXPECT_EQ(guard.fake.log.back(), "ExitCB");
}

TEST_F(ProgramTest, ForceExitNowTakesTheWindowDownWithoutExitCB) {
  guard.fake.Clear();
  // TearDown still calls Exit and deletes the object afterwards, so this must leave the program in
  // a state that allows both.
  program->ForceExitNow("Title", "Text", 0);
  EXPECT_EQ(guard.fake.log.front(), "PreDeviceExitCB");
  EXPECT_EQ(guard.fake.log.back(), "platform:destroy_window");
  EXPECT_EQ(guard.fake.popups, (std::vector<std::string>{"3|Title|Text"}));
  EXPECT_EQ(eng_main_program, nullptr);
}

TEST(WindowVariables, RatiosAndOrientationFollowTheSize) {
  // Declared first and so destroyed last: the program and the window still have a platform under
  // them when they go.
  FakePlatformGuard guard;
  RecordingProgram program;
  EngWindow window(&program, "Ratios");
  // The ratios are measured against 640x480: 1280 / 640 = 2 and 720 / 480 = 1.5, and the
  // widescreen value is 1.5 / 2 = 0.75. For 600x800 the narrowscreen value equals 600 / 800 =
  // 0.75, not the quotient of the two ratios, which would be 0.5625.
  struct Case {
    int width, height;
    float x_ratio, y_ratio, widescreen, narrowscreen;
    char portraited;
  } cases[] = {
      {1280, 720, 2.0f, 1.5f, 0.75f, 1.0f, 0},
      {600, 800, 0.9375f, 1.6666666f, 1.0f, 0.75f, 1},
      {640, 480, 1.0f, 1.0f, 1.0f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    window.UpdateWindowVariables(1, c.width, c.height, 32, 60);
    EXPECT_FLOAT_EQ(eng_main_window_x_ratio, c.x_ratio) << c.width;
    EXPECT_FLOAT_EQ(eng_main_window_y_ratio, c.y_ratio) << c.width;
    EXPECT_FLOAT_EQ(eng_main_window_x_widescreen_ratio, c.widescreen) << c.width;
    EXPECT_FLOAT_EQ(eng_main_window_y_narrowscreen_ratio, c.narrowscreen) << c.width;
    EXPECT_EQ(eng_main_window_portraited, c.portraited) << c.width;
  }
  // A width of 0 is not stored.
  window.UpdateWindowVariables(1, 0, 480, 32, 60);
  // Still the width of the last case above, so that case has to stay last or this number has to
  // follow it.
  EXPECT_EQ(eng_main_window_width, 640);
  program.Exit(1);
}

}  // namespace
