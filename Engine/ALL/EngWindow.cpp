/*
 * Ties one native window and its graphics device to the program's callbacks, and derives the
 * global screen ratios from the window's pixel size. Create makes the native window and
 * CreateGraphicsDevice the device, on which the program then builds its graphics objects. A mode
 * change takes the device down, re-makes the native window and builds the device anew, while
 * changing_mode_ holds back the callbacks meant for first start and final exit. Requests left for
 * the next tick are carried out by GetWindowEvents before it pumps events. After the size globals
 * change, UpdateWindowVariables must run, or the ratios and viewport go stale.
 */
#include "EngWindow.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngDisplayModes.h"
#include "EngMainExit.h"
#include "EngMemory.h"
#include "EngProgram.h"

EngWindow* eng_main_window = nullptr;
// These starting values agree with each other: at 640 x 480 every ratio is 1, so the conversions
// work before the first UpdateWindowVariables.
int eng_main_window_width = 640, eng_main_window_height = 480;
char eng_main_window_windowed = 1;
int eng_main_window_bitdepth = 0, eng_main_window_frequency = 0;
int eng_main_window_aa = 0, eng_main_window_ms_type = 0, eng_main_window_ms_quality = 0;
float eng_main_window_x_ratio = 1.0f, eng_main_window_y_ratio = 1.0f;
float eng_main_window_x_ratio_inv = 1.0f, eng_main_window_y_ratio_inv = 1.0f;
float eng_main_window_width_over_height = 1.3333334f, eng_main_window_height_over_width = 0.75f;
char eng_main_window_portraited = 0;
float eng_main_window_x_widescreen_ratio = 1.0f;
float eng_main_window_y_narrowscreen_ratio = 1.0f, eng_main_window_y_narrowscreen_ratio_actual = 1.0f;
char eng_key_down[256];

namespace {
// Keys pressed since the last tick, and those of them released already.
unsigned char key_unseen[256];
unsigned char key_release_held[256];
}  // namespace

// A release is held back only while its press is still unseen; otherwise the entry goes to 0 at
// once. Codes outside 0 to 255 are dropped, which keeps the three 256-entry tables in bounds.
void EngKeyTableSetKey(int code, char down) {
  if (code < 0 || code > 255) return;
  if (down) {
    eng_key_down[code] = 2;
    key_unseen[code] = 1;
    // A new press cancels a held release: down, up, down within one tick leaves the key down after
    // the tick.
    key_release_held[code] = 0;
  } else if (key_unseen[code]) {
    key_release_held[code] = 1;
  } else {
    eng_key_down[code] = 0;
  }
}

void EngKeyTableTickDone() {
  for (int c = 0; c < 256; c++) {
    // A key still down keeps its 2 into the next tick. As its unseen mark is cleared here too, its
    // later release takes effect immediately.
    if (key_release_held[c]) eng_key_down[c] = 0;
    key_release_held[c] = 0;
    key_unseen[c] = 0;
  }
}

void EngWindowSetDefaultCreateWindowParms(EngCreateWindowParms* parms) {
  if (!parms) return;
  // Zeroing first gives the fields not set below (the aa and ms values, double-click detection)
  // their default of 0.
  memset(parms, 0, sizeof(*parms));
  parms->x = -1;
  parms->y = -1;
  parms->width = 1024;
  parms->height = 768;
  parms->bit_depth = 32;
  parms->windowed = 1;
  parms->refresh_rate = 60;
  EngSafeStrcpy(parms->class_name, "EngineClass", sizeof(parms->class_name));
}

float EngWindowPixelsToRatioedX(float pixels) { return pixels * eng_main_window_x_ratio_inv; }
float EngWindowPixelsToRatioedY(float pixels) { return pixels * eng_main_window_y_ratio_inv; }
float EngWindowRatioedToPixelsX(float ratioed) { return ratioed * eng_main_window_x_ratio; }
float EngWindowRatioedToPixelsY(float ratioed) { return ratioed * eng_main_window_y_ratio; }
// Goes through pixels: at 1280 x 720 a height of 100 is 150 pixels, and 150 pixels across are 75
// ratioed units.
float EngWindowRatioedSquareWidth(float height) {
  return height * eng_main_window_y_ratio * eng_main_window_x_ratio_inv;
}

EngWindow::EngWindow(EngProgram* program, const char* title) : program_(program) {
  memset(eng_key_down, 0, sizeof(eng_key_down));
  // Called here to empty the unseen and held marks, so that a release held from earlier cannot act
  // on the freshly cleared table.
  EngKeyTableTickDone();
  title_[0] = 0;
  if (title && title[0]) EngSafeStrcpy(title_, title, sizeof(title_));
  EngWindowSetDefaultCreateWindowParms(&parms_);
  OnCreate_MAC();
}

EngWindow::~EngWindow() { Destroy(); }

char EngWindow::Create(EngCreateWindowParms* parms) {
  if (!program_ || !parms) return 0;
  // The program gets the caller's own record, so what it changes there reaches both Create_MAC and
  // the copy kept in parms_.
  char r = program_->PreCreateWindowCB(parms);
  if (r == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "PreCreateWindowCB() failed");
    return 0;
  }
  // A negative result stops the creation without logging an error; only 0 counts as a failure of
  // the callback.
  if (r < 0) return r;
  if (!Create_MAC(*parms)) return 0;
  created_ = 1;
  parms_ = *parms;
  eng_main_window_aa = parms->aa;
  eng_main_window_ms_type = parms->ms_type;
  eng_main_window_ms_quality = parms->ms_quality;
  eng_main_window = this;
  double_click_ = parms->detect_double_clicks;
  return 1;
}

// The device goes first, while the native window still exists. The destructor comes here too, and
// taking a device down calls the program, so the program must outlive the device.
void EngWindow::Destroy() {
  DestroyGraphicsDevice();
  if (platform_state) OnDestroy_MAC();
  created_ = 0;
  // Another window may have become the main one since; its pointer is left alone.
  if (eng_main_window == this) eng_main_window = nullptr;
}

char EngWindow::CreateGraphicsDevice() {
  if (!program_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // During a mode change the program is already initialised, so the init callbacks before and
  // after the device are both skipped and only its graphics objects are rebuilt.
  if (!changing_mode_) {
    char r = program_->PreDeviceInitCB();
    if (r == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "PreDeviceInitCB() failed");
    if (r <= 0) return 0;
  }
  // DestroyGraphicsDevice deletes the object, so a mode change arrives here with a null pointer
  // and gets a new one.
  if (!device_) device_ = new EngDevice(this);
  if (!DoCreateGraphicsDevice(1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "DoCreateGraphicsDevice() failed");
    return 0;
  }
  if (changing_mode_) return 1;
  char r = program_->PostDeviceInitCB();
  if (r == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "PostDeviceInitCB() failed");
  if (r <= 0) return 0;
  program_->device_initialised_ = 1;
  return 1;
}

// With create_device 0 only the program's graphics objects are built, on the device that already
// exists. With 1 the device is made first from the window globals, which must therefore hold the
// wanted mode by then.
char EngWindow::DoCreateGraphicsDevice(char create_device) {
  if (!device_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No device");
    return 0;
  }
  if (create_device) {
    if (device_->IsCreated()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Device already created");
      // The existing device keeps its objects: the creation callbacks are not run a second time.
      return 1;
    }
    if (!device_->Create(eng_main_window_windowed, eng_main_window_width, eng_main_window_height,
                        eng_main_window_bitdepth, eng_main_window_frequency)) {
      return 0;
    }
  }
  if (!eng_main_device) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No device.");
    return 0;
  }
  char r = program_->PreCreateGraphicsObjectsCB();
  if (r == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "PreCreateGraphicsObjectsCB() failed");
  if (r <= 0) return 0;
  r = program_->CreateGraphicsObjectsCB();
  if (r == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "CreateGraphicsObjectsCB() failed");
    return 0;
  }
  r = program_->PostCreateGraphicsObjectsCB();
  if (r == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "PostCreateGraphicsObjectsCB() failed");
  if (r <= 0) return 0;
  if (create_device) program_->DeviceJustBeenCreated();
  // Sent after every successful build, even at an unchanged size, so the program can fit its new
  // objects to the window.
  program_->WindowResizedCB();
  return 1;
}

// Takes down the program's objects and, if asked, the device, but keeps the EngDevice object, so
// DoCreateGraphicsDevice can bring the same one back.
void EngWindow::DoDestroyGraphicsDevice(char destroy_device) {
  if (!program_) return;
  if (!device_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No device");
    return;
  }
  // The order matters: the device and the program are warned first, and the graphics objects are
  // destroyed while the device they belong to still exists.
  device_->GoingToBeDestroyed();
  program_->DeviceAboutToBeDestroyed();
  program_->PreDestroyGraphicsDeviceCB();
  program_->DestroyGraphicsObjectsCB();
  if (destroy_device) device_->Destroy();
  program_->PostDestroyGraphicsObjectsCB();
}

void EngWindow::DestroyGraphicsDevice() {
  if (!program_ || !device_) return;
  if (!changing_mode_) program_->PreDeviceExitCB();
  DoDestroyGraphicsDevice(1);
  // Unlike DoDestroyGraphicsDevice alone, this frees the object as well; pointers from GetDevice
  // are invalid afterwards.
  delete device_;
  device_ = nullptr;
  if (!changing_mode_) program_->PostDeviceExitCB();
}

char EngWindow::GetWindowEvents() {
  // With both requests waiting, the re-creation goes first and the mode change stays pending until
  // the next call. Doing this here keeps the device from being replaced in the middle of a tick's
  // drawing.
  if (recreate_on_next_tick_) {
    recreate_on_next_tick_ = 0;
    DoRecreateDevice(eng_main_device_type);
  } else if (pending_change_) {
    // Cleared before the work, so GetPendingResolutionChange already returns null during the
    // change and inside the done callback.
    pending_change_ = 0;
    EngWindowDoneFunc done = pending_done_;
    void* data = pending_data_;
    DoChangeResolution();
    // Called after a failed change as well, and without the result, so the callback must not take
    // success for granted.
    if (done) done(data);
    pending_done_ = nullptr;
    pending_data_ = nullptr;
  }
  return EventsRunLoop_MAC();
}

char EngWindow::ProcessMessages() { return platform_state ? ProcessMessages_MAC() : 0; }

// Values that say nothing are skipped: windowed other than 0 or 1, and numbers of 0 or less.
// WindowResized uses this, passing -1 for all but the size.
void EngWindow::UpdateWindowVariables(char windowed, int width, int height, int bit_depth, int frequency) {
  if (windowed == 0 || windowed == 1) eng_main_window_windowed = windowed;
  if (width > 0) eng_main_window_width = width;
  if (height > 0) eng_main_window_height = height;
  if (bit_depth > 0) eng_main_window_bitdepth = bit_depth;
  if (frequency > 0) eng_main_window_frequency = frequency;
  UpdateWindowVariables();
}

void EngWindow::UpdateWindowVariables() {
  // A size of at least 1 keeps the divisions below from dividing by zero.
  if (eng_main_window_width < 1) eng_main_window_width = 1;
  if (eng_main_window_height < 1) eng_main_window_height = 1;
  float w = static_cast<float>(eng_main_window_width);
  float h = static_cast<float>(eng_main_window_height);
  // Pixels per ratioed unit: 1280 x 720 gives 2 across and 1.5 down, with inverses 0.5 and 0.667.
  eng_main_window_x_ratio = w / 640.0f;
  eng_main_window_y_ratio = h / 480.0f;
  eng_main_window_x_ratio_inv = 640.0f / w;
  eng_main_window_y_ratio_inv = 480.0f / h;
  eng_main_window_width_over_height = w / h;
  eng_main_window_height_over_width = h / w;
  // A square window counts as landscape, since only a height above the width makes it portrait.
  eng_main_window_portraited = eng_main_window_height > eng_main_window_width ? 1 : 0;
  EngMainSetOrientation(eng_main_window_portraited ? ENG_ORIENTATION_PORTRAIT : ENG_ORIENTATION_LANDSCAPE_LEFT);
  if (no_widescreen_) {
    eng_main_window_x_widescreen_ratio = 1.0f;
  } else {
    // How far a 4:3 picture must shrink in width to keep its shape: 1280 x 720 gives 0.5625 *
    // 1.3333 = 0.75. At 4:3 or narrower the result is capped at 1.
    float r = h / w * 1.3333334f;
    eng_main_window_x_widescreen_ratio = r < 1.0f ? r : 1.0f;
  }
  // Falls below 1 only when the window is taller than wide: 600 x 800 gives 0.75, 800 x 600 is
  // capped at 1.
  float n = w / h;
  if (n > 1.0f) n = 1.0f;
  eng_main_window_y_narrowscreen_ratio = n;
  eng_main_window_y_narrowscreen_ratio_actual = n;
  if (no_narrowscreen_) {
    eng_main_window_y_narrowscreen_ratio = 1.0f;
    eng_main_window_y_narrowscreen_ratio_actual = 1.0f;
  }
  // The viewport follows last, once the globals are settled.
  if (device_) device_->SetFullViewportSize();
}

void EngWindow::DisableWidescreenOrNarrowscreenCalculations(char no_widescreen, char no_narrowscreen) {
  no_widescreen_ = no_widescreen;
  no_narrowscreen_ = no_narrowscreen;
  UpdateWindowVariables();
}

void EngWindow::SetVarsForFullscreenModeToggle(int w_width, int w_height, int w_bit_depth, int w_refresh, int w_x,
                                               int w_y, int f_width, int f_height, int f_bit_depth,
                                               int f_refresh) {
  // Only stored here; the next ToggleFullscreenMode picks the windowed or the full-screen set. A
  // size or depth of 0 or less, or a negative refresh rate, means the current value.
  toggle_w_width_ = w_width;
  toggle_w_height_ = w_height;
  toggle_w_bit_depth_ = w_bit_depth;
  toggle_w_refresh_ = w_refresh;
  toggle_w_x_ = w_x;
  toggle_w_y_ = w_y;
  toggle_f_width_ = f_width;
  toggle_f_height_ = f_height;
  toggle_f_bit_depth_ = f_bit_depth;
  toggle_f_refresh_ = f_refresh;
}

// Steps shared by the full-screen toggle and the display-mode change: the
// device is already down; look the mode up, re-make the native window and the device.
char EngWindow::ApplyModeAndRecreate(char windowed, int width, int height, int bit_depth, int refresh, int x, int y,
                                     char set_position) {
  parms_.windowed = windowed;
  parms_.width = width;
  parms_.height = height;
  parms_.bit_depth = bit_depth;
  parms_.refresh_rate = refresh;
  // Both callers set this only for windowed modes, so going full screen leaves the window's last
  // position in parms_.
  if (set_position) {
    parms_.x = x;
    parms_.y = y;
  }
  EngResModes modes;
  if (!modes.IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No modes.");
    return 0;
  }
  // A windowed mode keeps the requested size and has only depth and refresh rate filled in. For
  // full screen all four values go through the lookup, which writes its choice back into parms_
  // before the window is made.
  if (windowed) {
    modes.GetWindowedModeDetails(nullptr, nullptr, &parms_.bit_depth, &parms_.refresh_rate);
  } else {
    modes.GetClosestFullScreenModeToMode(&parms_.width, &parms_.height, &parms_.bit_depth, &parms_.refresh_rate);
  }
  if (!DoCreateWindow_MAC(parms_, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not setup the window.");
    return 0;
  }
  // Both callers have set changing_mode_ and destroyed the old device, so this makes a new one
  // without the init callbacks.
  if (!CreateGraphicsDevice()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not re-create graphics device and/or objects");
    return 0;
  }
  return 1;
}

char EngWindow::ToggleFullscreenMode(char force_windowed) {
  if (!device_ || !device_->IsCreated()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Device not created");
    return 0;
  }
  EngOrientation before = EngMainGetOrientation();
  // Must be set before the device goes down: it holds back the exit callbacks, and makes
  // GotActiveMsg and GotMinimizedMsg ignore messages that arrive during the switch.
  changing_mode_ = 1;
  DestroyGraphicsDevice();
  char windowed = force_windowed ? 1 : (eng_main_window_windowed ? 0 : 1);
  int width, height, bit_depth, refresh, x = parms_.x, y = parms_.y;
  if (windowed) {
    width = toggle_w_width_ > 0 ? toggle_w_width_ : eng_main_window_width;
    height = toggle_w_height_ > 0 ? toggle_w_height_ : eng_main_window_height;
    bit_depth = toggle_w_bit_depth_ > 0 ? toggle_w_bit_depth_ : eng_main_window_bitdepth;
    // Here 0 is a usable value and only a negative one falls back to the current rate, unlike the
    // size and depth above.
    refresh = toggle_w_refresh_ >= 0 ? toggle_w_refresh_ : eng_main_window_frequency;
    x = toggle_w_x_ < 0 ? 0 : toggle_w_x_;
    y = toggle_w_y_ < 0 ? 0 : toggle_w_y_;
  } else {
    width = toggle_f_width_ > 0 ? toggle_f_width_ : eng_main_window_width;
    height = toggle_f_height_ > 0 ? toggle_f_height_ : eng_main_window_height;
    bit_depth = toggle_f_bit_depth_ > 0 ? toggle_f_bit_depth_ : eng_main_window_bitdepth;
    refresh = toggle_f_refresh_ >= 0 ? toggle_f_refresh_ : eng_main_window_frequency;
  }
  // The stored modes serve one toggle. Without new ones the next toggle starts from the current
  // size; the window position is kept.
  toggle_w_width_ = toggle_w_height_ = toggle_w_bit_depth_ = toggle_w_refresh_ = -1;
  toggle_f_width_ = toggle_f_height_ = toggle_f_bit_depth_ = toggle_f_refresh_ = -1;
  if (!ApplyModeAndRecreate(windowed, width, height, bit_depth, refresh, x, y, windowed)) {
    changing_mode_ = 0;
    return 0;
  }
  changing_mode_ = 0;
  UpdateWindowVariables();
  // The device build has already sent this once; it is repeated now that the ratios have been
  // recomputed for the final mode.
  program_->WindowResizedCB();
  EngOrientation after = EngMainGetOrientation();
  if (after != before) program_->OrientationChangedCB(after);
  return 1;
}

char EngWindow::ChangeDeviceResolutionOnNextTick(const EngWindowResChangeSettings* settings,
                                                 EngWindowDoneFunc done, void* data) {
  if (!settings || settings->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameter");
    return 0;
  }
  // The settings are copied, so the caller's record may go, but data must stay valid until done is
  // called. A second request before the tick replaces the first, whose done is then never called.
  pending_ = *settings;
  pending_change_ = 1;
  pending_done_ = done;
  pending_data_ = data;
  return 1;
}

char EngWindow::DoChangeResolution() {
  if (!device_ || !device_->IsCreated()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Device not created");
    return 0;
  }
  if (pending_.valid != 1) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  changing_mode_ = 1;
  DestroyGraphicsDevice();
  // A reference into pending_, not a copy, so pending_ may be cleared only after the last use of
  // s.
  const EngWindowResChangeSettings& s = pending_;
  int width = s.width > 0 ? s.width : eng_main_window_width;
  int height = s.height > 0 ? s.height : eng_main_window_height;
  int bit_depth = s.bit_depth > 0 ? s.bit_depth : eng_main_window_bitdepth;
  int refresh = s.refresh_rate >= 0 ? s.refresh_rate : eng_main_window_frequency;
  // Written before the window and device are re-made, because ApplyModeAndRecreate builds the
  // window from parms_.
  parms_.aa = s.aa;
  parms_.ms_type = s.ms_type;
  parms_.ms_quality = s.ms_quality;
  eng_main_window_aa = s.aa;
  eng_main_window_ms_type = s.ms_type;
  eng_main_window_ms_quality = s.ms_quality;
  if (!ApplyModeAndRecreate(s.windowed ? 1 : 0, width, height, bit_depth, refresh, s.x < 0 ? 0 : s.x,
                            s.y < 0 ? 0 : s.y, s.windowed ? 1 : 0)) {
    changing_mode_ = 0;
    return 0;
  }
  UpdateWindowCorner_MAC();
  // This also resets valid to 0, so calling DoChangeResolution again without a new request is
  // refused.
  memset(&pending_, 0, sizeof(pending_));
  changing_mode_ = 0;
  UpdateWindowVariables();
  return 1;
}

char EngWindow::RecreateDevice() { return DoRecreateDevice(eng_main_device_type); }

char EngWindow::ChangeDeviceType(int kind) {
  if (kind == eng_main_device_type) return 1;
  return DoRecreateDevice(kind);
}

// Rebuilds the device in place: the EngDevice object stays and DoCreateWindow_MAC is not called,
// in contrast to the mode changes. The program's exit and init callbacks are not run either, only
// those for its graphics objects.
char EngWindow::DoRecreateDevice(int kind) {
  if (!device_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No device");
    return 0;
  }
  if (device_->IsCreated()) {
    // While this is set, activation and minimise messages are ignored, so they cannot start a
    // second teardown or creation inside this one.
    recreating_ = 1;
    DoDestroyGraphicsDevice(1);
    RestoreDisplayAfterFullscreenOrWindowed_MAC(eng_main_window_windowed);
  }
  // Changed only after the old device is down, so that the teardown still runs under the old type
  // and the creation under the new.
  eng_main_device_type = kind;
  if (!PrepareDisplayForFullscreenOrWindowed_MAC(eng_main_window_windowed, eng_main_window_width,
                                                 eng_main_window_height, eng_main_window_bitdepth,
                                                 eng_main_window_frequency, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not prepare mode");
    recreating_ = 0;
    return 0;
  }
  if (!DoCreateGraphicsDevice(1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not re-create graphics device and/or objects");
    recreating_ = 0;
    return 0;
  }
  recreating_ = 0;
  UpdateWindowVariables();
  return 1;
}

char EngWindow::PrepareDisplayForFullscreenOrWindowed(char windowed, int width, int height, int bit_depth,
                                                      int frequency, char unused) {
  // Negative means the current value, and 0 is passed on as given, whereas UpdateWindowVariables
  // skips a 0 size, depth or frequency.
  if (windowed < 0) windowed = eng_main_window_windowed;
  if (width < 0) width = eng_main_window_width;
  if (height < 0) height = eng_main_window_height;
  if (bit_depth < 0) bit_depth = eng_main_window_bitdepth;
  if (frequency < 0) frequency = eng_main_window_frequency;
  return PrepareDisplayForFullscreenOrWindowed_MAC(windowed, width, height, bit_depth, frequency, unused);
}

void EngWindow::RestoreDisplayAfterFullscreenOrWindowed(char windowed) {
  if (windowed < 0) windowed = eng_main_window_windowed;
  RestoreDisplayAfterFullscreenOrWindowed_MAC(windowed);
}

void EngWindow::WindowResized(int width, int height) {
  EngOrientation before = EngMainGetOrientation();
  // The new size must be in the globals before the re-creation, which reads it from there. This
  // step can also change the orientation, hence the value saved above.
  UpdateWindowVariables(-1, width, height, -1, -1);
  // Every resize rebuilds the device and the program's graphics objects, so anything held only in
  // them is lost and must be made again by the callbacks.
  DoRecreateDevice(eng_main_device_type);
  if (device_) device_->WindowResized();
  program_->WindowResized();
  EngOrientation after = EngMainGetOrientation();
  if (after != before) program_->OrientationChangedCB(after);
}

void EngWindow::GotActiveMsg(char active) {
  // Repeated messages with an unchanged state are dropped, so the program hears of each change
  // once.
  if (!program_ || program_->IsExiting() || recreating_ || changing_mode_ || active == active_) return;
  active_ = active;
  // In full screen, losing activation gives the display back: the device is destroyed but its
  // object kept, which is how the branch below recognises on return that it has to be rebuilt. A
  // windowed program keeps its device throughout.
  if (!active && !eng_main_window_windowed && device_ && device_->IsCreated()) {
    DoDestroyGraphicsDevice(1);
    RestoreDisplayAfterFullscreenOrWindowed_MAC(0);
  } else if (active && !eng_main_window_windowed && device_ && !device_->IsCreated()) {
    if (!PrepareDisplayForFullscreenOrWindowed_MAC(0, eng_main_window_width, eng_main_window_height,
                                                   eng_main_window_bitdepth, eng_main_window_frequency, 0)) {
      // Without its display or device the program cannot go on, so a failure here ends it instead
      // of being returned.
      program_->ForceExitNow("ERROR", "Could not prepare for fullscreen mode", 0);
      EngMainCallExit(-1);
    }
    if (!DoCreateGraphicsDevice(1)) {
      program_->ForceExitNow("ERROR", "Could not re-create graphics device and/or objects", 0);
      EngMainCallExit(-1);
    }
  }
  program_->WindowActivated(active);
}

void EngWindow::GotMinimizedMsg(char minimized) {
  if (!program_ || program_->IsExiting() || recreating_ || changing_mode_) return;
  minimized_ = minimized;
  program_->WindowWasMinimized(minimized);
}

void EngWindow::SetTitle(const char* title) {
  title_[0] = 0;
  if (title && title[0]) EngSafeStrcpy(title_, title, sizeof(title_));
  UpdateTitle_MAC();
}

// Like the other cursor calls and Show and Minimize, this does nothing until the platform window
// exists.
void EngWindow::SetCursorPos(int x, int y) {
  if (platform_state) SetCursorPos_MAC(x, y);
}

void EngWindow::GetCursorPos(int* x, int* y) {
  if (platform_state) GetCursorPos_MAC(x, y);
}

void EngWindow::SetCursorPosRatioed(float x, float y) {
  if (platform_state) SetCursorPosRatioed_MAC(x, y);
}

void EngWindow::GetCursorPosRatioed(float* x, float* y) {
  // Without a platform window the outputs are left untouched, so callers should set them
  // beforehand.
  if (!platform_state) return;
  int px = 0, py = 0;
  GetCursorPos_MAC(&px, &py);
  if (x) *x = static_cast<float>(px) * eng_main_window_x_ratio_inv;
  if (y) *y = static_cast<float>(py) * eng_main_window_y_ratio_inv;
}

void EngWindow::GetCursorPosRatioedForOrientation(float* x, float* y) {
  // The desktop never turns its screen, so the conversion is the plain one.
  GetCursorPosRatioed(x, y);
}

void EngWindow::TurnOnCursor() {
  if (platform_state) TurnOnCursor_MAC();
}

void EngWindow::TurnOffCursor() {
  if (platform_state) TurnOffCursor_MAC();
}

char EngWindow::GetWindowPos(int* x, int* y) {
  if (!eng_main_window_windowed) {
    // In full screen there is no window position; the outputs are still set to 0, and the result 0
    // tells this from a window at the corner.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not running in windowed mode");
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
  }
  return GetWindowPos_MAC(x, y);
}

char EngWindow::SetWindowClientSize(int width, int height) {
  if (!eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not windowed.");
    return 0;
  }
  return SetWindowClientSize_MAC(width, height);
}

void EngWindow::Show(char show) {
  if (platform_state) Show_MAC(show);
}

void EngWindow::Minimize(char minimize) {
  if (platform_state) Minimize_MAC(minimize);
}

void EngWindow::RestrictResizing(char on, int min_width, int min_height, float min_ratio, float max_ratio) {
  restrict_resizing_ = on;
  // The defaults apply only when no limit at all is given. With a min_width of 800 and the rest 0,
  // the 800 is kept and the others stay 0; switching off sets all four to 0.
  if (on && min_width <= 0 && min_height <= 0 && min_ratio <= 0.0f && max_ratio <= 0.0f) {
    min_width = 500;
    min_height = 400;
    min_ratio = 1.0f;
    max_ratio = 2.5f;
  }
  resize_min_width_ = on ? min_width : 0;
  resize_min_height_ = on ? min_height : 0;
  resize_min_ratio_ = on ? min_ratio : 0.0f;
  resize_max_ratio_ = on ? max_ratio : 0.0f;
}
