#include "MWinSeam.h"

#include "EngDebug.h"

namespace {
float seam_widescreen = 1.0f;
float seam_narrowscreen = 1.0f;
unsigned char seam_keys[256];
int seam_render_requests = 0;
void (*seam_render_cb)(void*) = nullptr;
void* seam_render_user = nullptr;
}  // namespace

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
int MWinSeamGetRenderRequestCount() { return seam_render_requests; }
char MWinSeamHasMainWindow() { return 0; }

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

void MWinSeamCloseProgram() { DebugInfoAlt(__PRETTY_FUNCTION__, "Close program requested"); }

void MWinSeamSetProgramRenderCB(void (*cb)(void*), void* user) {
  seam_render_cb = cb;
  seam_render_user = user;
}

char MWinSeamRenderProgramFrame() {
  if (!seam_render_cb) return 0;
  seam_render_cb(seam_render_user);
  return 1;
}

void MWinSeamSwapBuffers() {}
