// The program object: the one place where the engine calls the game. The game
// derives one class from EngProgram and overrides its callbacks; the engine
// runs start-up, the constant-frame-rate main loop, sleep and wake, and the
// exits in a fixed order (see the callback table in EngWindow.h).
#pragma once

#include "EngTypes.h"
#include "EngWindow.h"

class EngDevice;

typedef int EngDesktopInputType;  // 1 move, 2 button, 3 double click, 4 wheel, 5 key down, 6 key up, 7 character
typedef EngInt32 EngInputParm1;
typedef EngInt32 EngInputParm2;
enum {
  ENG_INPUT_MOUSE_MOVE = 1,
  ENG_INPUT_MOUSE_BUTTON = 2,
  ENG_INPUT_DOUBLE_CLICK = 3,
  ENG_INPUT_WHEEL = 4,
  ENG_INPUT_KEY_DOWN = 5,
  ENG_INPUT_KEY_UP = 6,
  ENG_INPUT_CHARACTER = 7,
};
// Parameters of a pointer move carry floats in the 32-bit slots.
EngInputParm1 EngInputParmFromFloat(float value);
float EngInputParmToFloat(EngInt32 parm);

typedef int EngProgramMainLoopType;  // 0 constant frame rate (the only kind this program runs)
typedef int EngDeviceType;           // 1 OpenGL

typedef void (*EngProgramMinimizedFunc)(char tick, char render, void* data);
typedef void (*EngProgramVoidFunc)();

class EngProgram {
 public:
  EngProgram();
  virtual ~EngProgram();

  // Callbacks, in the engine's order. A char result above 0 is success, 0 a
  // failure (logged by the engine) and below 0 a quiet stop.
  virtual char InitCB(int argc, char** argv);
  virtual char PreCreateWindowCB(EngCreateWindowParms* parms);
  virtual char PostCreateWindowCB();  // never called by the engine
  virtual char PreDeviceInitCB();
  virtual char PostDeviceInitCB();
  virtual char PreCreateGraphicsObjectsCB();
  virtual char CreateGraphicsObjectsCB();
  virtual char PostCreateGraphicsObjectsCB();
  virtual void PreDestroyGraphicsDeviceCB();
  virtual void DestroyGraphicsObjectsCB();
  virtual void PostDestroyGraphicsObjectsCB();
  virtual char TickCB();
  virtual void RenderCB();  // default: clears to (0.2, 0.4, 0.3)
  virtual char InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  virtual void OrientationChangedCB(EngOrientation orientation);
  virtual void ComputerSleepingCB(char sleeping);
  virtual void WindowActivatedCB(char active);
  virtual void WindowWasMinimized(char minimized);
  virtual void WindowResizedCB();
  virtual void PreDeviceExitCB();
  virtual void PostDeviceExitCB();
  virtual void ExitCB();

  // Life cycle.
  char Init(void* context, int argc, char** argv);
  char CreateMainWindow(const char* name, const char* unused, EngCreateWindowParms* parms);
  char CreateMainGraphicsDevice();
  char RunMainLoop();
  void QuitMainLoop();
  void SetExitingFlag() { exiting_ = 1; }
  char IsExiting() const { return exiting_; }
  void Exit(char unused);
  void ForceExitNow(const char* title, const char* text, char quiet);
  void ShowPopupAfterExiting();
  void SetAfterExitCB(EngProgramVoidFunc func) { after_exit_func_ = func; }
  void DestroyMainWindowAndDevice();
  EngDevice* GetDevice();
  EngWindow* GetMainWindow() { return main_window_; }
  char ClearInput();
  void CloseAppNow() {}

  // Settings.
  char SetMainDeviceType(EngDeviceType kind);
  void SetMainLoopType(EngProgramMainLoopType kind);
  void ConstantFrameRateLoopSetConstantFrameRate(float rate);
  void ConstantFrameRateLoopSetMinimumSleepAmount(int steps) { min_sleep_amount_ = steps; }
  void ConstantFrameRateLoopSleepLonger(char on) { sleep_longer_ = on; }
  void ConstantFrameRateLoopImmediateResponseToInput(char on) { immediate_response_ = on; }
  void ConstantFrameRateLoopAdjustFrameRateForHighPerformanceWithoutHogging() { adjust_frame_rate_ = 1; }
  void SleepWhenMinimized(char on) { sleep_when_minimized_ = on; }
  // Idle frames: with this on, a frame is drawn only when something asked for
  // one (RenderNeeded, input, a window change) within the last second, when
  // RenderNeededOnce asked for the next one, or once per idle redraw time as a
  // safety net. Frames wait in the platform's event wait instead of 1 ms
  // steps, and when nothing asks for the next frame the loop rests: it
  // sleeps until the next drawn frame is due or a timer asks for a tick
  // (TickNeededBy), whichever comes first, and wakes at once for input or a
  // request for a frame. Anything that moves without input calls
  // RenderNeeded each frame it moves.
  void ConstantFrameRateLoopIdleWhenNothingMoves(char on) { idle_when_still_ = on; }
  // A timer's next moment (engine time): a resting loop ticks again by then.
  // Asked on every tick (or event) while the timer runs; a frame's earliest
  // request counts, and requests end with the frame that follows them. Time
  // is given, not slept for: a timer checked against eng_main_current_time
  // on each tick acts on the first tick at or after its moment.
  void TickNeededBy(double time) {
    if (time < tick_needed_by_) tick_needed_by_ = time;
  }
  // The longest stretch of a rest wait between two event passes (signals,
  // the power notices and native dialogs are looked at between stretches).
  static constexpr double kRestStretchSeconds = 0.5;
  // The longest time between drawn frames while nothing asks for one (the
  // safety net; 1 s unless set). Values of 0 or less are ignored.
  void ConstantFrameRateLoopSetIdleRedrawSeconds(double seconds);
  char IsIdle() const { return idle_; }
  float GetConstantFrameRate() const { return constant_frame_rate_; }

  // Events from the platform and the window.
  void WindowActivated(char active);
  void ComputerSleeping(char sleeping);
  void WindowResized();
  void EventDrivenLoopDoTimerActionNow(char mouse_press);
  void RenderNeeded();
  // Asks for the next frame only, without the second of full-rate frames that
  // RenderNeeded starts: for a change that comes alone (a control set to a new
  // value, a caret's blink), so that a timer redraws at its own rate.
  void RenderNeededOnce() { render_needed_ = 1; }
  // How many times RenderNeeded was called: window events (uncovered,
  // resized, activated), mouse presses and the game's own changes. A frame
  // that shows only part of itself is drawn whole while this moves.
  EngUInt32 GetRenderNeededCount() const { return render_needed_count_; }
  void DeviceJustBeenCreated() {}
  void DeviceAboutToBeDestroyed() {}
  char IsComputerSleeping() const { return computer_sleeping_; }
  char InputArrived() const { return input_arrived_; }

  // Frame steps.
  void GetEvents();
  void DoTick();
  void DoRender2();
  void DoRender() { DoRender2(); }
  char DoMinimizedSleep(char tick, char render);
  char DoConstantFrameRateTick();
  void FullLoopCalcFrameRate() {}

  const char* GetResourcesPath() const { return resources_path_; }
  char IsDeviceInitialised() const { return device_initialised_; }

  // Written directly by the lobby screens while the program sleeps minimised.
  EngProgramMinimizedFunc minimized_func = nullptr;
  void* minimized_func_data = nullptr;
  EngProgramVoidFunc after_tick_func = nullptr;

 private:
  friend class EngWindow;
  void CheckStopSignal();
  char exiting_ = 0;
  char computer_sleeping_ = 0;
  char popup_after_exit_ = 0;
  EngWindow* main_window_ = nullptr;
  char sleep_when_minimized_ = 1;
  char device_initialised_ = 0;
  EngProgramVoidFunc after_exit_func_ = nullptr;
  float constant_frame_rate_ = 60.0f;
  int min_sleep_amount_ = 0;
  char sleep_longer_ = 0;
  char immediate_response_ = 1;
  char adjust_frame_rate_ = 0;
  char input_arrived_ = 0;
  char resources_path_[512];
  EngProgramMainLoopType main_loop_type_ = 0;
  double next_change_time_ = 0.0;
  int last_sleep_ticks_[3] = {0, 0, 0};
  char idle_when_still_ = 0;
  char idle_ = 0;                      // the last frame was not drawn
  char render_needed_ = 1;
  EngUInt32 render_needed_count_ = 0;
  double last_activity_time_ = -1.0e9;  // the latest request for a frame
  double last_render_time_ = -1.0e9;
  double idle_redraw_seconds_ = 1.0;
  double tick_needed_by_ = 1.0e300;  // the earliest TickNeededBy of this frame
  char FrameWanted(double now);
  char MayRest(double now) const;
  double RestEnd(double frame_end) const;
  char WaitForFrameEnd(double frame_end, int* steps);
};

extern EngProgram* eng_main_program;
extern EngDeviceType eng_main_device_type;
extern char eng_main_window_was_created;

// The engine's main module.
char EngMainCreateMainProgram(void* context, int argc, char** argv);
char EngMainCreateMainWindow();
char EngMainCreateMainGraphicsDevice();
void EngMainDestroyMainWindowAndDevice();
void EngMainExit(char unused);
void EngMainShowErrorAndLogFilePopupOnExit();
char EngMainIsThisTheMainThread();
char EngMainIsCurrentDeviceTypeGL();
char EngMainIsCurrentDeviceTypeDX9();
char EngMainIsCurrentDeviceTypeDX11();

// A timer's next moment for the main loop (EngProgram::TickNeededBy), when a
// program runs; for modules that reach the program only through the globals.
// Without a program (a tool's loop of its own, as a headless game's) the
// earliest moment asked for is kept for EngMainTakeTickNeededBy.
void EngMainTickNeededBy(double time);
// Main thread, without a program: the earliest moment asked for since the
// last call (1.0e300 when none), which it forgets.
double EngMainTakeTickNeededBy();
// From any thread: something arrived for the main thread (a network message
// queued by another thread), so a resting main loop wakes and ticks at once.
// Cheap to call often: a wake already pending is not asked for again.
void EngMainWakeForTick();
// Main thread: takes a pending wake (1 when there was one).
char EngMainTakeWakeForTick();

// SIGINT and SIGTERM only set a flag (from EngProgram::Init on, before
// InitCB); the main loop sees it at its next event pass and ends in order, and
// the start-up windows InitCB may show close as on the player's close.
// Answers 1 once such a signal arrived.
char EngMainStopRequestedBySignal();
void EngMainInstallSignalHandlers();
void EngMainClearStopRequest();  // tests

// The game's entry functions (Hearts/ALL/Source/Program.cpp).
char MainCreateAndInitMainProgram(void* context, int argc, char** argv, int* exit_code);
const char* MainGetGameName();
float MainGetGameVersion();
EngCreateWindowParms* MainGetCreateWindowParms();
void MainExitAndDeleteMainProgram(char unused);

// The platform's entry (Engine/MAC): launches, creates the program, window and
// device, runs the main loop and exits; answers the process exit status.
int EngMain_MAC(int argc, char** argv);
