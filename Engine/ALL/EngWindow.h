// The engine's one main window: the window globals with the 640 x 480 ratioed
// screen, the creation parameters, and the device's life cycle (creation,
// destruction, re-creation after a resize, a full-screen toggle, a display-mode
// change or system sleep) with the program callbacks that go with it. The
// native window itself is made by the platform layer (the _MAC methods).
#pragma once

#include "EngOrientation.h"
#include "EngTypes.h"

class EngProgram;
class EngDevice;
class EngWindow;

struct EngCreateWindowParms {
  EngInt32 x, y;            // -1, -1 leaves the position to the platform (centred)
  EngInt32 width, height;   // drawing area in pixels
  EngInt32 bit_depth;
  char windowed;            // 1 windowed, 0 full screen
  EngInt32 refresh_rate;
  EngInt32 aa, ms_type, ms_quality;
  char detect_double_clicks;
  EngInt32 unused;
  char class_name[256];
};

// The engine's default creation record: -1, -1, 1024, 768, 32, 1, 60, 0, 0, 0, 0, 0, "EngineClass".
void EngWindowSetDefaultCreateWindowParms(EngCreateWindowParms* parms);

struct EngWindowResChangeSettings {
  char valid;  // must be 1
  char windowed;
  EngInt32 width, height, bit_depth, x, y, refresh_rate, aa, ms_type, ms_quality;
};

typedef void (*EngWindowDoneFunc)(void* data);

extern EngWindow* eng_main_window;
extern int eng_main_window_width, eng_main_window_height;
extern char eng_main_window_windowed;
extern int eng_main_window_bitdepth, eng_main_window_frequency;
extern int eng_main_window_aa, eng_main_window_ms_type, eng_main_window_ms_quality;
extern float eng_main_window_x_ratio, eng_main_window_y_ratio;
extern float eng_main_window_x_ratio_inv, eng_main_window_y_ratio_inv;
extern float eng_main_window_width_over_height, eng_main_window_height_over_width;
extern char eng_main_window_portraited;
extern float eng_main_window_x_widescreen_ratio;
extern float eng_main_window_y_narrowscreen_ratio, eng_main_window_y_narrowscreen_ratio_actual;
extern char eng_key_down[256];

// The key table's entry of a key pressed (2) or released (0). A key pressed
// and released before a tick has read the table stays down until the next
// tick has run, so that a quick tap during a slow frame still reaches the
// readers of the table (the table's keys, the screens' letter keys).
void EngKeyTableSetKey(int code, char down);
// After each tick: the releases held for it take effect.
void EngKeyTableTickDone();


// Converts between window pixels and ratioed units (640 x 480 space).
float EngWindowPixelsToRatioedX(float pixels);
float EngWindowPixelsToRatioedY(float pixels);
float EngWindowRatioedToPixelsX(float ratioed);
float EngWindowRatioedToPixelsY(float ratioed);
// The width in ratioed units of a square on the screen whose height is the
// given ratioed height (a picture drawn square whatever the window's shape).
float EngWindowRatioedSquareWidth(float height);

class EngWindow {
 public:
  EngWindow(EngProgram* program, const char* title);
  ~EngWindow();

  // Calls PreCreateWindowCB, then makes the platform window. 1 on success, 0 on
  // failure, a negative PreCreateWindowCB result unchanged.
  char Create(EngCreateWindowParms* parms);
  // Takes the device down, closes the platform window, clears eng_main_window.
  void Destroy();

  char CreateGraphicsDevice();
  void DestroyGraphicsDevice();
  char DoCreateGraphicsDevice(char create_device);
  void DoDestroyGraphicsDevice(char destroy_device);
  EngDevice* GetDevice() { return device_; }

  // A pending re-creation or mode change, then one pass of the platform pump.
  char GetWindowEvents();
  char ProcessMessages();

  void UpdateWindowVariables(char windowed, int width, int height, int bit_depth, int frequency);
  void UpdateWindowVariables();
  void DisableWidescreenOrNarrowscreenCalculations(char no_widescreen, char no_narrowscreen);

  void SetVarsForFullscreenModeToggle(int w_width, int w_height, int w_bit_depth, int w_refresh, int w_x,
                                      int w_y, int f_width, int f_height, int f_bit_depth, int f_refresh);
  char ToggleFullscreenMode(char force_windowed);
  char ChangeDeviceResolutionOnNextTick(const EngWindowResChangeSettings* settings, EngWindowDoneFunc done,
                                        void* data);
  char DoChangeResolution();
  // The mode change waiting for the next tick; null when none.
  const EngWindowResChangeSettings* GetPendingResolutionChange() const { return pending_change_ ? &pending_ : nullptr; }
  void RecreateDeviceOnNextTick() { recreate_on_next_tick_ = 1; }
  char RecreateDevice();
  char ChangeDeviceType(int kind);
  char DoRecreateDevice(int kind);
  char PrepareDisplayForFullscreenOrWindowed(char windowed, int width, int height, int bit_depth, int frequency,
                                             char unused);
  void RestoreDisplayAfterFullscreenOrWindowed(char windowed);

  // Called by the platform after a resize of the drawing area.
  void WindowResized(int width, int height);
  void GotActiveMsg(char active);
  void GotMinimizedMsg(char minimized);

  void SetTitle(const char* title);
  const char* GetTitle() const { return title_; }
  void SetCursorPos(int x, int y);
  void GetCursorPos(int* x, int* y);
  void SetCursorPosRatioed(float x, float y);
  void GetCursorPosRatioed(float* x, float* y);
  void GetCursorPosRatioedForOrientation(float* x, float* y);
  void TurnOnCursor();
  void TurnOffCursor();
  char GetWindowPos(int* x, int* y);
  char SetWindowClientSize(int width, int height);
  void Show(char show);
  void Minimize(char minimize);
  void RestrictResizing(char on, int min_width, int min_height, float min_ratio, float max_ratio);

  char IsMinimized() const { return minimized_; }
  char IsCreated() const { return created_; }
  char IsChangingMode() const { return changing_mode_; }
  char IsRecreating() const { return recreating_; }
  char DetectsDoubleClicks() const { return double_click_; }
  EngProgram* GetProgram() const { return program_; }
  const EngCreateWindowParms* GetCreateParms() const { return &parms_; }

  // Platform layer (Engine/MAC).
  void OnCreate_MAC();
  void OnDestroy_MAC();
  char Create_MAC(EngCreateWindowParms parms);
  char DoCreateWindow_MAC(EngCreateWindowParms parms, char recreate);
  char RecreateWindow_MAC(char fall_back_to_windowed);
  void UpdateWindowCorner_MAC();
  void WindowWasResized_MAC();
  void WindowWasMoved_MAC();
  void AppDidEnterFullScreen_MAC();
  void AppDidExitFullScreen_MAC();
  char ProcessMessages_MAC();
  char EventsRunLoop_MAC();
  char EventsRunLoopWithWait_MAC(double seconds);
  char EventsClearInput_MAC();
  void UpdateTitle_MAC();
  char PrepareDisplayForFullscreenOrWindowed_MAC(char windowed, int width, int height, int bit_depth,
                                                 int frequency, char unused);
  void RestoreDisplayAfterFullscreenOrWindowed_MAC(char windowed);
  void SetCursorPos_MAC(int x, int y);
  void SetCursorPosRatioed_MAC(float x, float y);
  void GetCursorPos_MAC(int* x, int* y);
  void TurnOnCursor_MAC();
  void TurnOffCursor_MAC();
  char GetWindowPos_MAC(int* x, int* y);
  void Show_MAC(char show);
  void Minimize_MAC(char minimize);
  char SetWindowClientSize_MAC(int width, int height);

  // Platform state, kept by the platform layer.
  char platform_state = 0;   // 1 once the platform window exists
  char cursor_shown = 1;
  char window_shown = 1;
  char view_fullscreen = 0;
  int window_corner_x = 0, window_corner_y = 0;
  int mouse_x = 0, mouse_y = 0;
  void* platform_window = nullptr;  // the native window
  int platform_aa = -1;             // anti-aliasing level the native window was made for
  char platform_double_buffer = 1;  // whether the native window was made double-buffered
  // Optional key hook: engine key code and a down flag.
  void (*key_callback)(int key, char down) = nullptr;

 private:
  char ApplyModeAndRecreate(char windowed, int width, int height, int bit_depth, int refresh, int x, int y,
                            char set_position);

  EngProgram* program_;
  char title_[255];
  char active_ = 1;
  char recreating_ = 0;
  char recreate_on_next_tick_ = 0;
  char changing_mode_ = 0;
  int toggle_w_width_ = -1, toggle_w_height_ = -1, toggle_w_bit_depth_ = -1, toggle_w_refresh_ = -1;
  int toggle_w_x_ = 0, toggle_w_y_ = 0;
  int toggle_f_width_ = -1, toggle_f_height_ = -1, toggle_f_bit_depth_ = -1, toggle_f_refresh_ = -1;
  char no_widescreen_ = 0, no_narrowscreen_ = 0;
  char created_ = 0;
  char double_click_ = 0;
  char restrict_resizing_ = 0;
  int resize_min_width_ = 0, resize_min_height_ = 0;
  float resize_min_ratio_ = 0.0f, resize_max_ratio_ = 0.0f;
  EngWindowResChangeSettings pending_{};
  char pending_change_ = 0;
  EngWindowDoneFunc pending_done_ = nullptr;
  void* pending_data_ = nullptr;
  EngDevice* device_ = nullptr;
  char minimized_ = 0;
  EngCreateWindowParms parms_;
};
