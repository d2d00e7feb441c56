/*
 * Replaces the platform layer with functions that open no window and make no real context, so the
 * engine's loop can run in a test on a made-up clock. The functions share one FakePlatform object:
 * they log or count calls in it and move its clock, which the engine reads through FakeClock.
 * RecordingProgram logs its callbacks into the same list unless it is given its own, so a test can
 * check the order of platform calls and callbacks together. A FakePlatformGuard must be alive
 * while the engine runs, as it installs the table and the clock and takes them out again.
 */
#include "FakePlatform.h"

#include "EngDeviceGL.h"
#include "EngMainClock.h"
#include "EngPlatform_MAC.h"

namespace {

FakePlatform the_fake;

void Log(const std::string& entry) { the_fake.log.push_back(entry); }

// Logs an entry such as "platform:create_window windowed 800x600" and reports the requested size
// back to the window as the one it got.
char FakeCreateWindow(EngWindow* window, EngCreateWindowParms parms, char recreate) {
  Log(std::string(recreate ? "platform:recreate_window " : "platform:create_window ") +
      (parms.windowed ? "windowed " : "fullscreen ") + std::to_string(parms.width) + "x" +
      std::to_string(parms.height));
  window->platform_state = 1;
  window->UpdateWindowVariables(parms.windowed ? 1 : 0, parms.width, parms.height, parms.bit_depth,
                                parms.refresh_rate);
  return 1;
}

void FakeDestroyWindow(EngWindow* window) {
  Log("platform:destroy_window");
  window->platform_state = 0;
}

char FakeRunEvents(EngWindow*) {
  the_fake.event_passes++;
  // The count is raised first, so the hook sees the number of the pass it runs in.
  if (the_fake.on_events) the_fake.on_events(the_fake);
  return 1;
}

void FakeProcessAnyExisting(double) {}

char FakeClearInput(EngWindow*) { return 0; }

char FakeSetupContext(EngDeviceGL* device) {
  Log("platform:context");
  // Any pointer that is not null will do, as FakeUseContext only checks whether one is set.
  device->context = &the_fake;
  // When a test turns this off, the context is still made but the flag stays as it was.
  if (the_fake.context_makes_ready) eng_gl_3d_setup = 1;
  return 1;
}

void FakeDestroyContext(EngDeviceGL* device) {
  Log("platform:context_destroyed");
  device->context = nullptr;
}

void FakeSwap(EngDeviceGL*) { the_fake.swaps++; }

char FakeUseContext(EngDeviceGL* device) { return device->context ? 1 : 0; }

// Returns at once and moves the clock instead: 250000 microseconds add 0.25. An event that falls
// due during the sleep is marked as arrived, so a later wait does not wake for it.
void FakeSleep(int microseconds) {
  the_fake.sleeps++;
  the_fake.clock += microseconds / 1000000.0;
  if (the_fake.event_at > 0.0 && the_fake.clock >= the_fake.event_at) the_fake.event_at = -1.0;  // arrived
}

void FakePopup(int type, const char* title, const char* text) {
  the_fake.popups.push_back(std::to_string(type) + "|" + (title ? title : "") + "|" + (text ? text : ""));
}

// The event wait: the clock runs to the end of the wait, or to the time an
// event is due (event_at, one at a time).
char FakeWaitForEvent(double seconds) {
  the_fake.event_waits++;
  const double end = the_fake.clock + seconds;
  // From clock 10 with a wait of 0.5, an event at 10.2 sets the clock to 10.2 and gives 1; one at
  // 11 leaves it waiting, sets the clock to 10.5 and gives 0. An event due exactly now does not
  // count, one at the very end of the wait does.
  if (the_fake.event_at > the_fake.clock && the_fake.event_at <= end) {
    the_fake.clock = the_fake.event_at;
    the_fake.event_at = -1.0;
    return 1;
  }
  the_fake.clock = end;
  return 0;
}

// The entries are matched by position, so their order must follow the fields of EngPlatform; the
// last two are left null.
const EngPlatform fake_platform = {FakeCreateWindow, FakeDestroyWindow,  FakeRunEvents,      FakeProcessAnyExisting,
                                   FakeClearInput,   FakeSetupContext,   FakeDestroyContext, FakeSwap,
                                   FakeUseContext,   FakeSleep,          FakePopup,          FakeWaitForEvent,
                                   nullptr,          nullptr};

double FakeClock(void*) { return the_fake.clock; }

}  // namespace

FakePlatform& TheFakePlatform() { return the_fake; }

FakePlatformGuard::FakePlatformGuard() : fake(the_fake) {
  // Starts from a fresh object so that no log, count, hook or clock time of an earlier test
  // carries over.
  the_fake = FakePlatform();
  EngPlatformSet(&fake_platform);
  EngMainSetTimeSource(FakeClock, nullptr);
}

FakePlatformGuard::~FakePlatformGuard() {
  EngPlatformSet(nullptr);
  EngMainSetTimeSource(nullptr, nullptr);
  // FakeSetupContext may have set this flag, and it would otherwise outlive the fake context.
  eng_gl_3d_setup = 0;
}

EngCreateWindowParms TestWindowParms(int width, int height, char windowed) {
  EngCreateWindowParms parms;
  // The defaults are filled in first, since they would overwrite the three values set below.
  EngWindowSetDefaultCreateWindowParms(&parms);
  parms.width = width;
  parms.height = height;
  parms.windowed = windowed;
  return parms;
}

// ---- RecordingProgram

namespace {
// With no log of its own, a program's entries fall between the "platform:" ones in the order they
// happened.
std::vector<std::string>& Target(RecordingProgram* p) { return p->log ? *p->log : the_fake.log; }
}  // namespace

char RecordingProgram::InitCB(int, char**) {
  Target(this).push_back("InitCB");
  // A test chooses this answer, to see what the engine does with it.
  return init_result;
}
char RecordingProgram::PreCreateWindowCB(EngCreateWindowParms*) {
  Target(this).push_back("PreCreateWindowCB");
  return 1;
}
char RecordingProgram::PreDeviceInitCB() {
  Target(this).push_back("PreDeviceInitCB");
  return 1;
}
char RecordingProgram::PostDeviceInitCB() {
  Target(this).push_back("PostDeviceInitCB");
  return 1;
}
char RecordingProgram::PreCreateGraphicsObjectsCB() {
  Target(this).push_back("PreCreateGraphicsObjectsCB");
  return 1;
}
char RecordingProgram::CreateGraphicsObjectsCB() {
  Target(this).push_back("CreateGraphicsObjectsCB");
  return 1;
}
char RecordingProgram::PostCreateGraphicsObjectsCB() {
  Target(this).push_back("PostCreateGraphicsObjectsCB");
  return 1;
}
void RecordingProgram::PreDestroyGraphicsDeviceCB() { Target(this).push_back("PreDestroyGraphicsDeviceCB"); }
void RecordingProgram::DestroyGraphicsObjectsCB() { Target(this).push_back("DestroyGraphicsObjectsCB"); }
void RecordingProgram::PostDestroyGraphicsObjectsCB() { Target(this).push_back("PostDestroyGraphicsObjectsCB"); }
char RecordingProgram::TickCB() {
  Target(this).push_back("TickCB");
  // The tick's cost is added before the hook runs, so the hook sees the time at the end of the
  // tick.
  the_fake.clock += tick_cost;
  if (on_tick) on_tick(this);
  return 1;
}
void RecordingProgram::RenderCB() { Target(this).push_back("RenderCB"); }
char RecordingProgram::InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  // Inputs go to a list of their own with their parameters and do not appear in the log.
  inputs.push_back({type, parm1, parm2});
  return 0;
}
void RecordingProgram::OrientationChangedCB(EngOrientation orientation) {
  Target(this).push_back("OrientationChangedCB " + std::to_string(orientation));
}
void RecordingProgram::ComputerSleepingCB(char sleeping) {
  // to_string takes the char as an int, so a value of 1 is logged as the digit "1".
  Target(this).push_back("ComputerSleepingCB " + std::to_string(sleeping));
}
void RecordingProgram::WindowActivatedCB(char active) {
  Target(this).push_back("WindowActivatedCB " + std::to_string(active));
}
void RecordingProgram::WindowWasMinimized(char minimized) {
  Target(this).push_back("WindowWasMinimized " + std::to_string(minimized));
}
void RecordingProgram::WindowResizedCB() { Target(this).push_back("WindowResizedCB"); }
void RecordingProgram::PreDeviceExitCB() { Target(this).push_back("PreDeviceExitCB"); }
void RecordingProgram::PostDeviceExitCB() { Target(this).push_back("PostDeviceExitCB"); }
void RecordingProgram::ExitCB() { Target(this).push_back("ExitCB"); }
