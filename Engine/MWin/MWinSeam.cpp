// The toolkit's view of the window, input and language layers: the engine's
// own globals, read in one place.
#include "MWinSeam.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngMisc.h"
#include "EngOrientation.h"
#include "EngProgram.h"
#include "EngWindow.h"

namespace {
int seam_render_requests = 0;
void (*seam_render_cb)(void*) = nullptr;
void* seam_render_user = nullptr;
}  // namespace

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
  if (eng_main_window && EngMainChangeMousePosRatioedForOrientation(wx, wy, rx, ry)) return;
  if (rx) *rx = wx;
  if (ry) *ry = wy;
}

void MWinSeamRenderNeeded() {
  seam_render_requests++;
  // What the toolkit shows changes only when it is told to (input, a control
  // set, a caret's blink, a screen change): each change asks for one frame, so
  // a menu at rest waits and a blinking caret redraws at its blink rate.
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

void MWinSeamTickNeededBy(double time) { EngMainTickNeededBy(time); }

char MWinSeamHasMainWindow() { return eng_main_window != nullptr; }

void MWinSeamCloseProgram() { EngMiscCloseProgram(); }

int MWinSeamGetRenderRequestCount() { return seam_render_requests; }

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

void MWinSeamSetProgramRenderCB(void (*cb)(void*), void* user) {
  seam_render_cb = cb;
  seam_render_user = user;
}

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
