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

const Calls kStartup = {"PreCreateWindowCB",          "platform:create_window windowed 800x600",
                        "PreDeviceInitCB",            "platform:context",
                        "PreCreateGraphicsObjectsCB", "CreateGraphicsObjectsCB",
                        "PostCreateGraphicsObjectsCB", "WindowResizedCB",
                        "PostDeviceInitCB"};

// Starts a recording program with a window and a device on the fake platform.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngMainClearStopRequest();
    program = new RecordingProgram();
    ASSERT_EQ(program->Init(nullptr, 0, nullptr), 1);
    EngCreateWindowParms parms = TestWindowParms(800, 600);
    ASSERT_EQ(program->CreateMainWindow("Test", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  }
  void TearDown() override {
    program->Exit(1);
    delete program;
    EngMainClearStopRequest();
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
  }
  FakePlatformGuard guard;
  RecordingProgram* program = nullptr;
};

TEST_F(ProgramTest, StartUpAndExitRunTheCallbacksInOrder) {
  Calls expected = {"InitCB"};
  expected.insert(expected.end(), kStartup.begin(), kStartup.end());
  EXPECT_EQ(guard.fake.log, expected);
  EXPECT_TRUE(program->IsDeviceInitialised());
  EXPECT_EQ(eng_main_program, program);
  ASSERT_NE(eng_main_device, nullptr);
  EXPECT_TRUE(eng_main_device->IsReady());

  guard.fake.Clear();
  program->Exit(1);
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
char InjectedBest(int width, int height, int bit_depth, int rate, EngResDisplayMode* mode) {
  *mode = {width <= 1024 ? 1024 : 1280, height <= 768 ? 768 : 1024, bit_depth, rate ? rate : 60};
  return 1;
}
const EngResModesDisplay injected_display = {InjectedModes, InjectedCurrent, InjectedBest};

TEST_F(ProgramTest, FullScreenToggleRecreatesWindowAndDeviceWithoutDeviceCallbacks) {
  EngResModesSetDisplay(&injected_display);
  eng_main_window->SetVarsForFullscreenModeToggle(800, 600, 32, -1, 10, 20, 1024, 768, 32, 60);
  guard.fake.Clear();
  ASSERT_EQ(eng_main_window->ToggleFullscreenMode(0), 1);
  EXPECT_EQ(guard.fake.log,
            (Calls{"PreDestroyGraphicsDeviceCB", "DestroyGraphicsObjectsCB", "platform:context_destroyed",
                   "PostDestroyGraphicsObjectsCB", "platform:recreate_window fullscreen 1024x768", "platform:context",
                   "PreCreateGraphicsObjectsCB", "CreateGraphicsObjectsCB", "PostCreateGraphicsObjectsCB",
                   "WindowResizedCB", "WindowResizedCB"}));
  EXPECT_EQ(eng_main_window_windowed, 0);

  // Forcing windowed goes back with the windowed settings in force.
  guard.fake.Clear();
  ASSERT_EQ(eng_main_window->ToggleFullscreenMode(1), 1);
  EXPECT_EQ(guard.fake.log[4], "platform:recreate_window windowed 1024x768");
  EXPECT_EQ(eng_main_window_windowed, 1);
  EngResModesSetDisplay(nullptr);
}

TEST_F(ProgramTest, OnlyTheLastPendingModeChangeRuns) {
  EngResModesSetDisplay(&injected_display);
  EngWindowResChangeSettings first = {1, 1, 640, 480, 32, 0, 0, 60, 0, 0, 0};
  EngWindowResChangeSettings second = {1, 1, 1024, 768, 32, 0, 0, 60, 0, 0, 0};
  int done_first = 0, done_second = 0;
  auto done = [](void* data) { ++*static_cast<int*>(data); };
  ASSERT_EQ(eng_main_window->ChangeDeviceResolutionOnNextTick(&first, done, &done_first), 1);
  ASSERT_EQ(eng_main_window->ChangeDeviceResolutionOnNextTick(&second, done, &done_second), 1);
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(done_first, 0);
  EXPECT_EQ(done_second, 1);
  EXPECT_EQ(guard.fake.log[4], "platform:recreate_window windowed 1024x768");
  EXPECT_EQ(eng_main_window_width, 1024);
  EngWindowResChangeSettings invalid = second;
  invalid.valid = 0;
  EXPECT_EQ(eng_main_window->ChangeDeviceResolutionOnNextTick(&invalid, nullptr, nullptr), 0);
  EngResModesSetDisplay(nullptr);
}

TEST_F(ProgramTest, FrameWaitsInMillisecondStepsPumpingEventsUntilTheFrameIsUp) {
  double start = guard.fake.clock;
  guard.fake.Clear();
  ASSERT_EQ(program->DoConstantFrameRateTick(), 1);
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"}));
  EXPECT_EQ(guard.fake.swaps, 1);
  // 1/60 s in 1 ms steps: 17 steps, an event pass at the start and after each step.
  EXPECT_EQ(guard.fake.sleeps, 17);
  EXPECT_EQ(guard.fake.event_passes, 18);
  EXPECT_NEAR(eng_main_frames_per_second, guard.fake.clock - start, 1e-6);
  EXPECT_NEAR(eng_main_frame_rate, 1.0 / (guard.fake.clock - start), 1e-3);
}

TEST_F(ProgramTest, InputEndsTheWaitAtTheNextCheck) {
  guard.fake.on_events = [this](FakePlatform& fake) {
    if (fake.sleeps == 5) program->EventDrivenLoopDoTimerActionNow(0);
  };
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.sleeps, 5);
  EXPECT_FALSE(program->InputArrived()) << "the flag is cleared when the wait ends";
}

TEST_F(ProgramTest, WithoutImmediateResponseEventsArePumpedOncePerFrame) {
  program->ConstantFrameRateLoopImmediateResponseToInput(0);
  guard.fake.on_events = [this](FakePlatform&) { program->EventDrivenLoopDoTimerActionNow(0); };
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.event_passes, 1);
  EXPECT_EQ(guard.fake.sleeps, 17);
}

TEST_F(ProgramTest, SlowFrameStartsTheNextAtOnceUnlessAMinimumIsSet) {
  program->tick_cost = 0.02;
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.sleeps, 0);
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
  for (int i = 0; i < 200; i++) program->DoConstantFrameRateTick();
  EXPECT_EQ(program->GetConstantFrameRate(), 60.0f);
}

TEST_F(ProgramTest, IdleFramesTickWithoutDrawingAndSleepInTheEventWait) {
  program->ConstantFrameRateLoopIdleWhenNothingMoves(1);
  auto run = [this](double seconds, int* ticks, int* renders) {
    guard.fake.Clear();
    const double end = guard.fake.clock + seconds;
    while (guard.fake.clock < end) ASSERT_EQ(program->DoConstantFrameRateTick(), 1);
    *ticks = *renders = 0;
    for (const std::string& call : guard.fake.log) {
      *ticks += call == "TickCB";
      *renders += call == "RenderCB";
    }
  };
  int ticks = 0, renders = 0;
  // Nothing asks for frames: every frame ticks, one a second is drawn (the
  // first, then every second), and the waits sleep in the event wait.
  run(2.0, &ticks, &renders);
  EXPECT_GE(ticks, 110);
  EXPECT_GE(renders, 2);
  EXPECT_LE(renders, 3);
  EXPECT_TRUE(program->IsIdle());
  EXPECT_LE(guard.fake.sleeps, renders * 17);
  EXPECT_GE(guard.fake.event_waits, ticks - renders);
  // A request for a frame: full rate for the next second.
  program->RenderNeeded();
  run(0.9, &ticks, &renders);
  EXPECT_EQ(renders, ticks);
  run(0.2, &ticks, &renders);
  run(2.0, &ticks, &renders);
  EXPECT_LE(renders, 3);
  // A single change asks for the next frame only, without the full-rate second.
  program->RenderNeededOnce();
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"}));
  run(1.0, &ticks, &renders);
  EXPECT_LE(renders, 1);
  // A longer safety net: one frame every 2 s.
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(2.0);
  run(6.0, &ticks, &renders);
  EXPECT_GE(renders, 2);
  EXPECT_LE(renders, 4);
  program->ConstantFrameRateLoopSetIdleRedrawSeconds(1.0);
  // Input during an idle wait ends it at once and the next frame is drawn.
  bool delivered = false;
  guard.fake.on_events = [&](FakePlatform& fake) {
    if (fake.event_at < 0 && !delivered) {
      delivered = true;
      program->EventDrivenLoopDoTimerActionNow(0);
    }
  };
  guard.fake.event_at = guard.fake.clock + 0.1;
  const double sent = guard.fake.event_at;
  while (!delivered && guard.fake.clock < sent + 1.0) program->DoConstantFrameRateTick();
  EXPECT_TRUE(delivered);
  EXPECT_NEAR(guard.fake.clock, sent, 0.002) << "the wait ends when the event arrives";
  guard.fake.Clear();
  program->DoConstantFrameRateTick();
  EXPECT_EQ(guard.fake.log, (Calls{"TickCB", "RenderCB"}));
}

TEST_F(ProgramTest, StopSignalEndsTheLoopInOrder) {
  guard.fake.on_events = [](FakePlatform& fake) {
    if (fake.sleeps == 40) raise(SIGTERM);
  };
  EXPECT_EQ(program->RunMainLoop(), 0);
  EXPECT_TRUE(program->IsExiting());
  EXPECT_TRUE(EngMainStopRequestedBySignal());
  guard.fake.Clear();
  program->Exit(1);
  EXPECT_EQ(guard.fake.log.back(), "ExitCB");
}

TEST_F(ProgramTest, ForceExitNowTakesTheWindowDownWithoutExitCB) {
  guard.fake.Clear();
  program->ForceExitNow("Title", "Text", 0);
  EXPECT_EQ(guard.fake.log.front(), "PreDeviceExitCB");
  EXPECT_EQ(guard.fake.log.back(), "platform:destroy_window");
  EXPECT_EQ(guard.fake.popups, (std::vector<std::string>{"3|Title|Text"}));
  EXPECT_EQ(eng_main_program, nullptr);
}

TEST(WindowVariables, RatiosAndOrientationFollowTheSize) {
  FakePlatformGuard guard;
  RecordingProgram program;
  EngWindow window(&program, "Ratios");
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
  EXPECT_EQ(eng_main_window_width, 640);
  program.Exit(1);
}

}  // namespace
