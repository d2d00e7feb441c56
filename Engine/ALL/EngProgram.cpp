/*
 * Drives the life of the single program object: start-up, a paced main loop, and several ways out.
 * The constructor moves the process into the resource folder and publishes eng_main_program, which
 * the free functions and debug handlers then go through. Init must come before the window, the
 * window before the graphics device, and the device before the loop, since ticks and frames are
 * skipped until a device is ready. Each pass of the loop pumps events, ticks, draws if a frame is
 * wanted, and then waits for the frame's time to end. Leaving is cooperative: exiting_ is raised,
 * or eng_main_program becomes null, and the loop checks both between its steps.
 */
#include "EngProgram.h"

#include <signal.h>

#include <atomic>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngMainExit.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscSleep.h"
#include "EngWindow.h"
#include "EngFolders_MAC.h"
#include "EngPlatform_MAC.h"
#include "EngPower_MAC.h"
#include "EngSound.h"

EngProgram* eng_main_program = nullptr;
EngDeviceType eng_main_device_type = 1;
char eng_main_window_was_created = 0;

namespace {

// Written in a signal handler and read by ordinary code, so it has the type the language allows
// for that. The handler does nothing beyond the store, because logging, allocating or closing
// windows is not permitted in that context.
volatile sig_atomic_t stop_signal = 0;

void StopSignalHandler(int signal_number) {
  if (signal_number == SIGINT || signal_number == SIGTERM) stop_signal = 1;
}

// The handlers through which the debug log's fatal paths and popups reach the program.
void HandlerForceExitNow(const char* title, const char* text) {
  if (eng_main_program) eng_main_program->ForceExitNow(title, text, 0);
}
// Once exiting_ is set the program counts as inactive, even though the object and its window may
// still exist.
char HandlerIsActive() { return (eng_main_program && !eng_main_program->IsExiting()) ? 1 : 0; }
void HandlerShowPopup(int type, const char* title, const char* text) { EngMiscShowPopupMessage(type, title, text); }
void HandlerTurnOnCursor() {
  if (eng_main_window) eng_main_window->TurnOnCursor();
}
const EngMainProgramHandlers program_handlers = {HandlerForceExitNow, HandlerIsActive, HandlerShowPopup,
                                                 HandlerTurnOnCursor};

// The resource folder is "Resources" beside the executable.
char GetResourcesPath_MAC(char* buffer, size_t size) {
  char exe[1024];
  // The 480 limit leaves room for the suffix: 480 characters, the 10 of "/Resources" and the
  // terminator make 491, which fits the 512 bytes of resources_path_. Raise it only together with
  // that array.
  if (!EngMiscGetProgramDirectory_MAC(exe, sizeof(exe)) || strlen(exe) > 480) return 0;
  snprintf(buffer, size, "%s/Resources", exe);
  return 1;
}

}  // namespace

// Copies the bits and does not convert the number: 1.0f becomes 1065353216, not 1. The value must
// be read back with EngInputParmToFloat; memcpy avoids the undefined behaviour of a pointer cast
// between the two types.
EngInputParm1 EngInputParmFromFloat(float value) {
  EngInt32 parm;
  memcpy(&parm, &value, sizeof(parm));
  return parm;
}

float EngInputParmToFloat(EngInt32 parm) {
  float value;
  memcpy(&value, &parm, sizeof(value));
  return value;
}

namespace {
// The earliest moment asked for while no program runs (a loop of a tool's own).
double s_loopless_tick_needed_by = 1.0e300;
}  // namespace

// Keeps the smallest moment: requests for 5.0, 3.0 and 4.0 leave 3.0. The fallback is a plain
// double without a lock, unlike wake_for_tick, so both functions using it belong on one thread.
void EngMainTickNeededBy(double time) {
  if (eng_main_program) {
    eng_main_program->TickNeededBy(time);
  } else if (time < s_loopless_tick_needed_by) {
    s_loopless_tick_needed_by = time;
  }
}

double EngMainTakeTickNeededBy() {
  const double time = s_loopless_tick_needed_by;
  s_loopless_tick_needed_by = 1.0e300;
  return time;
}

namespace {
std::atomic<char> wake_for_tick{0};
}

void EngMainWakeForTick() {
  // Only the caller that turns the flag from 0 to 1 goes on to wake the platform. The release half
  // of the exchange makes data queued before this call visible to the main thread when it takes
  // the flag.
  if (wake_for_tick.exchange(1, std::memory_order_acq_rel)) return;
  const EngPlatform* platform = EngPlatformGet();
  if (platform->wake_event_wait) platform->wake_event_wait();
}

char EngMainTakeWakeForTick() { return wake_for_tick.exchange(0, std::memory_order_acq_rel); }

char EngMainStopRequestedBySignal() { return stop_signal ? 1 : 0; }
void EngMainClearStopRequest() { stop_signal = 0; }

void EngMainInstallSignalHandlers() {
  struct sigaction action;
  // Zeroed flags mean no SA_RESTART, so a blocking system call interrupted by one of these signals
  // may return early with EINTR.
  memset(&action, 0, sizeof(action));
  action.sa_handler = StopSignalHandler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // SIGABRT is left to the system so that an abort still ends the process.
}

// ---- EngProgram

EngProgram::EngProgram() {
  eng_main_device_type = 1;
  eng_main_frame_rate = 60.0f;
  eng_main_frames_per_second = 1.0f / 60.0f;
  eng_main_current_time = 0.0;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  srand(static_cast<unsigned>(tv.tv_usec));
  if (!GetResourcesPath_MAC(resources_path_, sizeof(resources_path_))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get resources path - trying default ...");
    EngSafeStrcpy(resources_path_, "./Resources", sizeof(resources_path_));
  }
  // This changes the working directory of the whole process, so relative paths opened afterwards
  // start from the resource folder.
  if (chdir(resources_path_) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "chdir to <%s> failed", resources_path_);
    ForceExitNow("Error", "Fatal Internal Error 0x01 [chdir] - MAC", 0);
    EngMainCallExit(-1);
  }
  // Published only after the folder is in place; until this line the global handlers and free
  // functions still see no program, or the previous one.
  eng_main_program = this;
  EngMainSetProgramHandlers(&program_handlers);
}

EngProgram::~EngProgram() {
  // The derived part of the object is already gone here, so Exit reaches EngProgram's own empty
  // ExitCB. A game's override runs only if Exit was called before destruction.
  Exit(0);
  if (eng_main_program == this) eng_main_program = nullptr;
  // The handlers are removed only if they are still this module's and no other program holds the
  // global, so a successor keeps its own set.
  if (EngMainGetProgramHandlers() == &program_handlers && !eng_main_program) EngMainSetProgramHandlers(nullptr);
}

// The defaults answer 1 because 0 means failure, so a game overrides only the stages it needs.
// InputCB below is different and answers 0.
char EngProgram::InitCB(int, char**) { return 1; }
char EngProgram::PreCreateWindowCB(EngCreateWindowParms*) { return 1; }
char EngProgram::PostCreateWindowCB() { return 1; }
char EngProgram::PreDeviceInitCB() { return 1; }
char EngProgram::PostDeviceInitCB() { return 1; }
char EngProgram::PreCreateGraphicsObjectsCB() { return 1; }
char EngProgram::CreateGraphicsObjectsCB() { return 1; }
char EngProgram::PostCreateGraphicsObjectsCB() { return 1; }
void EngProgram::PreDestroyGraphicsDeviceCB() {}
void EngProgram::DestroyGraphicsObjectsCB() {}
void EngProgram::PostDestroyGraphicsObjectsCB() {}
char EngProgram::TickCB() { return 1; }
void EngProgram::RenderCB() {
  if (!eng_main_device) return;
  eng_main_device->SetClearColour(0.2f, 0.4f, 0.3f);
  eng_main_device->ClearScreenAndDepthBuffers();
}
char EngProgram::InputCB(EngDesktopInputType, EngInputParm1, EngInputParm2) { return 0; }
void EngProgram::OrientationChangedCB(EngOrientation) {}
void EngProgram::ComputerSleepingCB(char) {}
void EngProgram::WindowActivatedCB(char) {}
void EngProgram::WindowWasMinimized(char) {}
void EngProgram::WindowResizedCB() {}
void EngProgram::PreDeviceExitCB() {}
void EngProgram::PostDeviceExitCB() {}
void EngProgram::ExitCB() {}

char EngProgram::Init(void*, int argc, char** argv) {
  EngMainCheckInternals();
  main_window_ = nullptr;
  // Before InitCB: the start-up windows it may show end on SIGINT or SIGTERM
  // as the player's close would, not by the signal.
  EngMainInstallSignalHandlers();
  const char r = InitCB(argc, argv);
  // Positive answers are folded to 1, so callers can compare with 1; 0 and negative values pass
  // through, keeping failure and quiet stop apart.
  return r <= 0 ? r : 1;
}

char EngProgram::CreateMainWindow(const char* name, const char*, EngCreateWindowParms* parms) {
  if (!parms) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window parms");
    return 0;
  }
  if (main_window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Window already created.");
    return 0;
  }
  // main_window_ covers this program's own window, while the global also catches one that is still
  // registered elsewhere.
  if (eng_main_window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Can only have one window at a time");
    return 0;
  }
  // Sleep and wake reach the program while its window exists.
  EngPowerEventsRegisterForNotifications_MAC();
  main_window_ = new EngWindow(this, name);
  char r = main_window_->Create(parms);
  // Failure undoes the steps in reverse: the window is deleted, then the power notices are
  // dropped. A negative result goes back without a log line, as a quiet stop; 0 is logged.
  if (r <= 0) {
    delete main_window_;
    main_window_ = nullptr;
    if (EngPowerEventsIsRegistered_MAC()) EngPowerEventsDeregisterNotifications_MAC();
    if (r < 0) return r;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create main window.");
    return 0;
  }
  eng_main_window_was_created = 1;
  return 1;
}

char EngProgram::CreateMainGraphicsDevice() {
  if (!main_window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window.");
    return 0;
  }
  char r = main_window_->CreateGraphicsDevice();
  if (!r) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create graphics device.");
  return r;
}

// Answers 0 on every path and tears nothing down: the window still exists after a normal end, and
// Exit has to follow.
char EngProgram::RunMainLoop() {
  // Only the constant-frame-rate loop exists in this program.
  for (;;) {
    if (!DoConstantFrameRateTick()) return 0;
    if (exiting_) return 0;
  }
}

void EngProgram::QuitMainLoop() {
  DebugInfo("Exiting.");
  exiting_ = 1;
}

void EngProgram::Exit(char) {
  // The global serves as the "still running" mark, so a second Exit, or one after ForceExitNow,
  // does nothing and ExitCB is not repeated.
  if (!eng_main_program) return;
  exiting_ = 1;
  if (main_window_) {
    eng_main_window_was_created = 0;
    main_window_->Destroy();
    delete main_window_;
    main_window_ = nullptr;
  }
  ExitCB();
  // Cleared before the function or popup below runs, so code called from there finds no program.
  // An after-exit function takes precedence, and the popup is then not shown here.
  eng_main_program = nullptr;
  if (after_exit_func_) {
    after_exit_func_();
  } else if (popup_after_exit_) {
    popup_after_exit_ = 0;
    EngMiscShowPopupMessage(0, nullptr, nullptr);
  }
}

// Ends the program without ExitCB: it removes the window, shows the message and clears the global,
// which makes a later Exit do nothing. It returns to its caller and does not end the process; the
// loop stops when it finds the global null.
void EngProgram::ForceExitNow(const char* title, const char* text, char quiet) {
  char texts = (title || text) ? 1 : 0;
  if (texts) EngMiscSetPopupMessageTexts(3, title, text);
  // Another thread must not tear down the window. It only raises exiting_ and leaves the popup
  // pending, for Exit to show after the main thread has left the loop.
  if (!EngMainIsMainThread()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not closing down as not the main thread");
    exiting_ = 1;
    ShowPopupAfterExiting();
    return;
  }
  exiting_ = 1;
  if (main_window_) {
    EngWindow* window = main_window_;
    // Detached before teardown, so anything that calls back into the program meanwhile sees no
    // window and cannot destroy it twice.
    main_window_ = nullptr;
    eng_main_window_was_created = 0;
    window->DestroyGraphicsDevice();
    delete window;
  }
  if (texts) {
    EngMiscShowPopupMessage(0, nullptr, nullptr);
  } else if (!quiet) {
    EngMainShowErrorAndLogFilePopupOnExit();
  }
  eng_main_program = nullptr;
}

void EngProgram::ShowPopupAfterExiting() {
  if (!EngMiscArePopupMessageTextsSet()) DebugErrorAlt(__PRETTY_FUNCTION__, "Popup texts are not set.");
  popup_after_exit_ = 1;
}

void EngProgram::DestroyMainWindowAndDevice() {
  if (!main_window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return;
  }
  eng_main_window_was_created = 0;
  // Balances the registration in CreateMainWindow, so the program can live on without a window and
  // register again with the next one.
  if (EngPowerEventsIsRegistered_MAC()) EngPowerEventsDeregisterNotifications_MAC();
  main_window_->Destroy();
  delete main_window_;
  main_window_ = nullptr;
}

EngDevice* EngProgram::GetDevice() {
  DebugAssertAlt(main_window_ != nullptr, __PRETTY_FUNCTION__, "No window.");
  return main_window_ ? main_window_->GetDevice() : nullptr;
}

char EngProgram::ClearInput() { return main_window_ ? main_window_->EventsClearInput_MAC() : 0; }

char EngProgram::SetMainDeviceType(EngDeviceType kind) {
  if (eng_main_window || eng_main_device) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Call this before creating a window or device.");
    return 0;
  }
  eng_main_device_type = kind;
  return 1;
}

void EngProgram::SetMainLoopType(EngProgramMainLoopType kind) {
  if (eng_main_window || eng_main_device) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Call this before creating a window or device");
  }
  main_loop_type_ = kind;
  if (kind == 0 || kind == 1) {
    eng_main_frame_rate = constant_frame_rate_;
    eng_main_frames_per_second = 1.0f / constant_frame_rate_;
  }
}

void EngProgram::ConstantFrameRateLoopSetConstantFrameRate(float rate) {
  if (main_loop_type_ != 0 && main_loop_type_ != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Constant frame rates not setup");
    return;
  }
  // A rate of 0 or less leaves the old one in force, which keeps the division below valid. A rate
  // of 50 publishes a frame time of 0.02 seconds.
  if (rate > 0.0f) constant_frame_rate_ = rate;
  eng_main_frame_rate = constant_frame_rate_;
  eng_main_frames_per_second = 1.0f / constant_frame_rate_;
}

void EngProgram::WindowActivated(char active) {
  RenderNeeded();
  WindowActivatedCB(active);
}

void EngProgram::WindowResized() {
  RenderNeeded();
  WindowResizedCB();
}

// Requests a frame and, with immediate response on, also cuts the current frame wait short. The
// argument is ignored.
void EngProgram::EventDrivenLoopDoTimerActionNow(char) {
  RenderNeeded();
  if (immediate_response_) input_arrived_ = 1;
}

void EngProgram::RenderNeeded() {
  render_needed_ = 1;
  render_needed_count_++;
  last_activity_time_ = eng_main_current_time;
}

// Seconds of full-rate frames after the latest request.
static const double kStillAfterSeconds = 1.0;

void EngProgram::ConstantFrameRateLoopSetIdleRedrawSeconds(double seconds) {
  if (seconds > 0.0) idle_redraw_seconds_ = seconds;
}

// Example with a last request at 10.0 and an idle redraw of 1 second: every frame is drawn until
// 11.0, after which one is drawn whenever a second has passed since the last drawn frame. With
// idle frames off the answer is 1 at once.
char EngProgram::FrameWanted(double now) {
  if (!idle_when_still_ || render_needed_ || input_arrived_) return 1;
  if (now - last_activity_time_ < kStillAfterSeconds) return 1;
  return now - last_render_time_ >= idle_redraw_seconds_;
}

// Whether the loop may rest after this frame: nothing asked for the next
// frame, the second of full-rate frames after the last request is over, and
// input is looked at during the wait (it ends the rest).
char EngProgram::MayRest(double now) const {
  return immediate_response_ && !render_needed_ && !input_arrived_ && now - last_activity_time_ >= kStillAfterSeconds;
}

// When a resting frame ends: at the next drawn frame (the idle redraw) or
// the earliest timer, but not before the frame's own end.
double EngProgram::RestEnd(double frame_end) const {
  // With the last drawn frame at 20.0, a redraw time of 1 second and a timer at 20.4, the rest
  // ends at 20.4. A timer at 20.005 in a frame ending at 20.017 gives 20.017, so timers cannot
  // shorten a frame.
  double end = last_render_time_ + idle_redraw_seconds_;
  if (tick_needed_by_ < end) end = tick_needed_by_;
  return end > frame_end ? end : frame_end;
}

// The frame wait while idle frames are on: sleeps in the platform's event
// wait, in stretches of at most kRestStretchSeconds, until the frame's end,
// or while the loop may rest until the rest is over (RestEnd); events are
// pumped after each stretch, and input, a request for a frame or an earlier
// timer asked for by an event end a rest at once. Answers 1 when it rested
// past the frame's end.
char EngProgram::WaitForFrameEnd(double frame_end, int* steps) {
  const EngPlatform* platform = EngPlatformGet();
  char rested = 0;
  for (;;) {
    CheckStopSignal();
    // The wake flag is only looked at here, not taken; the next frame takes it just before its
    // tick.
    if (exiting_ || (immediate_response_ && input_arrived_)) break;
    // Something arrived from another thread: the next frame ticks for it.
    if (wake_for_tick.load(std::memory_order_acquire)) break;
    const double now = eng_main_current_time;
    // Worked out anew on every pass, because events pumped below may request a frame or name an
    // earlier timer.
    const char resting = MayRest(now);
    const double end = resting ? RestEnd(frame_end) : frame_end;
    if (now >= end) break;
    double wait = end - now;
    if (wait > kRestStretchSeconds) wait = kRestStretchSeconds;
    platform->wait_for_event(wait);
    EngMainUpdateCurrentTime();
    (*steps)++;
    // A rest broken off before the frame's own end does not count, so that frame is still timed by
    // the clock.
    if (resting && end > frame_end && eng_main_current_time > frame_end) rested = 1;
    if (immediate_response_) GetEvents();
  }
  return rested;
}

void EngProgram::ComputerSleeping(char sleeping) {
  if (sleeping) {
    // Going to sleep, the device goes first and the game is told afterwards; on waking, the device
    // is created again before the game hears of it. While computer_sleeping_ is set, DoTick and
    // DoRender2 do nothing.
    if (main_window_) main_window_->DoDestroyGraphicsDevice(0);
    ComputerSleepingCB(1);
    EngPlatformGet()->sleep_microseconds(3000000);
    computer_sleeping_ = 1;
  } else {
    computer_sleeping_ = 0;
    if (main_window_) main_window_->DoCreateGraphicsDevice(0);
    ComputerSleepingCB(0);
  }
}

// SIGINT or SIGTERM arrived: end after the current frame, in order.
void EngProgram::CheckStopSignal() {
  // stop_signal itself stays set, so EngMainStopRequestedBySignal keeps answering 1 until
  // EngMainClearStopRequest is called.
  if (stop_signal && !exiting_) {
    DebugInfo("Stop requested by signal.");
    exiting_ = 1;
  }
}

void EngProgram::GetEvents() {
  CheckStopSignal();
  if (exiting_) return;
  if (main_window_) {
    main_window_->GetWindowEvents();
  } else {
    EngPlatformGet()->process_any_existing(0.0);
  }
}

char EngProgram::DoMinimizedSleep(char tick, char render) {
  // Answers 1 when it slept in place of the work. DoTick and DoRender2 both ask, so a minimised
  // frame that is also due for drawing sleeps twice, 0.1 seconds in all, unless minimized_func
  // takes over the waiting.
  if (!sleep_when_minimized_ || !main_window_ || !main_window_->IsMinimized()) return 0;
  if (minimized_func) {
    minimized_func(tick, render, minimized_func_data);
  } else {
    EngMiscCallPlatformSleepFunc(0.05);
  }
  return 1;
}

void EngProgram::DoTick() {
  if (exiting_ || computer_sleeping_) return;
  if (!DoMinimizedSleep(1, 0) && eng_main_device && eng_main_device->IsReady()) {
    TickCB();
    if (after_tick_func) after_tick_func();
    EngSoundPauseWhenQuiet();
  }
  // The tick has read the key table: quick taps held for it are released.
  EngKeyTableTickDone();
}

void EngProgram::DoRender2() {
  if (!eng_main_device || !eng_main_device->IsReady() || computer_sleeping_ || exiting_) return;
  if (DoMinimizedSleep(0, 1)) return;
  RenderCB();
  // Checked again because RenderCB may have ended the program and taken the device with it.
  if (eng_main_device) eng_main_device->SwapBuffers();
  FullLoopCalcFrameRate();
}

char EngProgram::DoConstantFrameRateTick() {
  double t0 = EngMainUpdateCurrentTime();
  // Copied once, so a rate changed during the tick or by the adjustment below applies from the
  // next frame and not halfway through this one.
  float rate = constant_frame_rate_;
  // Reset before events and tick, since both may call TickNeededBy and their requests must count
  // for the wait of this same frame.
  tick_needed_by_ = 1.0e300;
  GetEvents();
  if (!exiting_ && eng_main_program) {
    // This tick takes whatever another thread woke the loop for.
    EngMainTakeWakeForTick();
    DoTick();
    // TickCB may have called Exit or ForceExitNow, which clear the global; drawing must not
    // follow.
    if (!eng_main_program) {
      DebugInfo("Exiting as no eng_main_program.");
      exiting_ = 1;
      return 0;
    }
    // Decided after the tick, so a RenderNeeded made by TickCB is drawn in this same frame.
    idle_ = !FrameWanted(t0);
    if (!idle_) {
      // Cleared before drawing, so a request made inside RenderCB survives and asks for the next
      // frame.
      render_needed_ = 0;
      last_render_time_ = t0;
      DoRender2();
    }
  }
  if (!eng_main_program) {
    DebugInfo("Exiting as no eng_main_program.");
    exiting_ = 1;
    return 0;
  }

  // Wait in short steps until the frame's time is up, pumping events at each
  // step so that input starts the next frame at once.
  double target = t0 + 1.0 / rate;
  EngMainUpdateCurrentTime();
  int steps = 0;
  const EngPlatform* platform = EngPlatformGet();
  char rested = 0;
  // The event wait is used only without a minimum step count, because one long wait counts as a
  // single step.
  if (idle_when_still_ && platform->wait_for_event && min_sleep_amount_ <= 0) rested = WaitForFrameEnd(target, &steps);
  // At 60 frames a second a frame lasts about 16.7 ms, so a 5 ms tick leaves roughly 12 steps of 1
  // ms. After WaitForFrameEnd this usually leaves at once; if a wake cut that wait short, it paces
  // out the remainder. A minimum step count holds even when the frame is already late, though
  // input or an exit still breaks it.
  for (;;) {
    if (immediate_response_ && input_arrived_) break;
    if (eng_main_current_time >= target && (min_sleep_amount_ <= 0 || steps >= min_sleep_amount_)) break;
    CheckStopSignal();
    if (exiting_) break;
    platform->sleep_microseconds(sleep_longer_ ? 10000 : 1000);
    if (immediate_response_) GetEvents();
    EngMainUpdateCurrentTime();
    steps++;
  }
  input_arrived_ = 0;

  if (adjust_frame_rate_ && eng_main_current_time >= next_change_time_) {
    // Steps slept measure spare time over four samples, taken at least 0.1 seconds apart. Steps of
    // 10 after 9, 9 and 9 sum to 37, so a rate of 60 rises to 63, with growth stopping once 240 is
    // reached. Sums of 20 to 35 stop at 120, 4 to 19 change nothing, and 3 or less lowers a rate
    // above 60.
    int sum = steps + last_sleep_ticks_[0] + last_sleep_ticks_[1] + last_sleep_ticks_[2];
    last_sleep_ticks_[0] = last_sleep_ticks_[1];
    last_sleep_ticks_[1] = last_sleep_ticks_[2];
    last_sleep_ticks_[2] = steps;
    float ceiling = 0.0f;
    if (sum > 35) {
      ceiling = 240.0f;
    } else if (sum >= 20) {
      ceiling = 120.0f;
    }
    if (ceiling > 0.0f) {
      if (ceiling > constant_frame_rate_) constant_frame_rate_ += 3.0f;
    } else if (sum <= 3 && constant_frame_rate_ > 60.0f) {
      constant_frame_rate_ -= 3.0f;
    }
    next_change_time_ = eng_main_current_time + 0.1;
  }

  // After a rest the next frame moves on from a still picture: it steps its
  // animations by one frame's time, not by the length of the rest.
  eng_main_frames_per_second = static_cast<float>(rested ? 1.0 / rate : eng_main_current_time - t0);
  if (eng_main_frames_per_second > 0.0f) eng_main_frame_rate = 1.0f / eng_main_frames_per_second;
  return 1;
}

// ---- the engine's main module

char EngMainCreateMainProgram(void* context, int argc, char** argv) {
  int exit_code = 0;
  char r = MainCreateAndInitMainProgram(context, argc, argv, &exit_code);
  if (r == 1) {
    if (eng_main_program) {
      EngMainCheckInternals();
      return 1;
    }
    // A result of 1 alone is not enough: the global must also have been set, since all later steps
    // go through it.
    DebugErrorAlt(__PRETTY_FUNCTION__, "eng_main_program was not created.");
    EngMainShowErrorAndLogFilePopupOnExit();
    MainExitAndDeleteMainProgram(0);
    return -1;
  }
  // Here the exit code, not r, separates failure from a quiet stop: non-zero is logged, shown and
  // returned, while zero cleans up and answers 0.
  if (exit_code != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Init returned %d,  Exit %d.", r, exit_code);
    EngMainShowErrorAndLogFilePopupOnExit();
    MainExitAndDeleteMainProgram(0);
    return static_cast<char>(exit_code);
  }
  MainExitAndDeleteMainProgram(1);
  return 0;
}

char EngMainCreateMainWindow() {
  if (!eng_main_program) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No main program");
    return 0;
  }
  return eng_main_program->CreateMainWindow(MainGetGameName(), nullptr, MainGetCreateWindowParms());
}

char EngMainCreateMainGraphicsDevice() {
  if (!eng_main_program) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No main program");
    return 0;
  }
  return eng_main_program->CreateMainGraphicsDevice();
}

void EngMainDestroyMainWindowAndDevice() {
  if (!eng_main_program) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No main program");
    return;
  }
  if (!eng_main_window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No main window");
    return;
  }
  eng_main_program->DestroyMainWindowAndDevice();
  // CreateMainWindow and SetMainDeviceType refuse to work while this global is set, so clearing it
  // lets a new window or device type follow.
  eng_main_window = nullptr;
}

void EngMainExit(char unused) { MainExitAndDeleteMainProgram(unused); }

void EngMainShowErrorAndLogFilePopupOnExit() {
  if (EngMiscExitProgramNow(1)) {
    EngMiscShowPopupMessage(3, "Error Running Program", "The program had to terminate prematurely.");
  }
}

char EngMainIsThisTheMainThread() { return EngMainIsMainThread(); }
char EngMainIsCurrentDeviceTypeGL() { return eng_main_device_type == 1 ? 1 : 0; }
char EngMainIsCurrentDeviceTypeDX9() { return 0; }
char EngMainIsCurrentDeviceTypeDX11() { return 0; }
