// The toolkit's view of the window and input layers. Where the engine's
// window module is part of the build, the engine's own globals are used;
// otherwise (a build of the toolkit alone) the seam keeps its own state, as
// if no main window existed.
#include "MWinSeam.h"

#include "EngDebug.h"

#if __has_include("EngWindow.h") && __has_include("EngProgram.h") && __has_include("EngMisc.h")
#define MWIN_HAVE_ENG_WINDOW 1
#include "EngMisc.h"
#include "EngProgram.h"
#include "EngWindow.h"
#else
#define MWIN_HAVE_ENG_WINDOW 0
#endif

namespace {
int seam_render_requests = 0;
void (*seam_render_cb)(void*) = nullptr;
void* seam_render_user = nullptr;
#if !MWIN_HAVE_ENG_WINDOW
float seam_widescreen = 1.0f;
float seam_narrowscreen = 1.0f;
unsigned char seam_keys[256];
#endif
}  // namespace

#if MWIN_HAVE_ENG_WINDOW

float MWinSeamWidescreenRatio() { return eng_main_window_x_widescreen_ratio; }
float MWinSeamNarrowscreenRatio() { return eng_main_window_y_narrowscreen_ratio; }

void MWinSeamSetScreenRatios(float widescreen, float narrowscreen) {
  eng_main_window_x_widescreen_ratio = widescreen > 0 ? widescreen : 1.0f;
  eng_main_window_y_narrowscreen_ratio = narrowscreen > 0 ? narrowscreen : 1.0f;
}

char MWinSeamIsKeyDown(int key) {
  if (key < 0 || key > 255) return 0;
  return eng_key_down[key] != 0;
}

void MWinSeamSetKeyDown(int key, char down) {
  if (key < 0 || key > 255) return;
  eng_key_down[key] = down ? 2 : 0;
}

char MWinSeamGetCursorPos(int* x, int* y) {
  if (!eng_main_window) return 0;
  eng_main_window->GetCursorPos(x, y);
  return 1;
}

void MWinSeamSetCursorPosRatioed(float x, float y) {
  if (eng_main_window) eng_main_window->SetCursorPosRatioed(x, y);
}

void MWinSeamWindowPosToRatioed(float wx, float wy, float* rx, float* ry) {
  // Without a window the positions are already ratioed (tests and tools).
  float sx = eng_main_window ? eng_main_window_x_ratio_inv : 1.0f;
  float sy = eng_main_window ? eng_main_window_y_ratio_inv : 1.0f;
  if (rx) *rx = wx * sx;
  if (ry) *ry = wy * sy;
}

void MWinSeamRenderNeeded() {
  seam_render_requests++;
  if (eng_main_program) eng_main_program->RenderNeeded();
}

char MWinSeamHasMainWindow() { return eng_main_window != nullptr; }

void MWinSeamCloseProgram() { EngMiscCloseProgram(); }

#else

float MWinSeamWidescreenRatio() { return seam_widescreen; }
float MWinSeamNarrowscreenRatio() { return seam_narrowscreen; }

void MWinSeamSetScreenRatios(float widescreen, float narrowscreen) {
  seam_widescreen = widescreen > 0 ? widescreen : 1.0f;
  seam_narrowscreen = narrowscreen > 0 ? narrowscreen : 1.0f;
}

char MWinSeamIsKeyDown(int key) {
  if (key < 0 || key > 255) return 0;
  return seam_keys[key] != 0;
}

void MWinSeamSetKeyDown(int key, char down) {
  if (key < 0 || key > 255) return;
  seam_keys[key] = down ? 2 : 0;
}

char MWinSeamGetCursorPos(int* x, int* y) {
  (void)x;
  (void)y;
  return 0;
}

void MWinSeamSetCursorPosRatioed(float x, float y) {
  (void)x;
  (void)y;
}

void MWinSeamWindowPosToRatioed(float wx, float wy, float* rx, float* ry) {
  if (rx) *rx = wx;
  if (ry) *ry = wy;
}

void MWinSeamRenderNeeded() { seam_render_requests++; }

char MWinSeamHasMainWindow() { return 0; }

void MWinSeamCloseProgram() { DebugErrorAlt(__PRETTY_FUNCTION__, "No program to close"); }

#endif

int MWinSeamGetRenderRequestCount() { return seam_render_requests; }

#if __has_include("EngLanguages.h")
#include "EngLanguages.h"

char MWinSeamLanguagesSetup() { return EngLanguagesIsSetup(); }

int MWinSeamGetTokenNum(const char* token, int* num_sub_texts) {
  eint n = 0;
  eint num = EngLanguagesGetTokenNumAndNumSubTextsForToken(token, &n);
  if (num_sub_texts) *num_sub_texts = n;
  return num < 0 ? -1 : num;
}

const ENG_CHAR* MWinSeamGetLangString(int token_num, int sub_text) {
  const char* s = EngLanguagesGetString(token_num, sub_text);
  return s ? s : "";
}

#else

char MWinSeamLanguagesSetup() { return 0; }

int MWinSeamGetTokenNum(const char* token, int* num_sub_texts) {
  (void)token;
  if (num_sub_texts) *num_sub_texts = 0;
  return -1;
}

const ENG_CHAR* MWinSeamGetLangString(int token_num, int sub_text) {
  (void)token_num;
  (void)sub_text;
  return "";
}

#endif

void MWinSeamSetProgramRenderCB(void (*cb)(void*), void* user) {
  seam_render_cb = cb;
  seam_render_user = user;
}

#if MWIN_HAVE_ENG_WINDOW
#include "EngDevice.h"

char MWinSeamRenderProgramFrame() {
  if (seam_render_cb) {
    seam_render_cb(seam_render_user);
    return 1;
  }
  if (!eng_main_program) return 0;
  eng_main_program->RenderCB();
  return 1;
}

void MWinSeamSwapBuffers() {
  if (eng_main_device) eng_main_device->SwapBuffers();
}
#else
char MWinSeamRenderProgramFrame() {
  if (!seam_render_cb) return 0;
  seam_render_cb(seam_render_user);
  return 1;
}

void MWinSeamSwapBuffers() {}
#endif
