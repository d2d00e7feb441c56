// The engine services the GUI toolkit reads: window ratios, the key table,
// the system pointer, redraw requests, language texts and the menu bar.
// Everything the toolkit needs from the window and input layers goes through
// these few calls, so the toolkit's logic runs (and is tested) without a
// window or a graphics device.
#pragma once

#include "EngTypes.h"

#include "EngMath.h"

// The widescreen ratio min(1, h / w * 4 / 3) and the narrowscreen ratio of
// the main window; both 1 without a window.
float MWinSeamWidescreenRatio();
float MWinSeamNarrowscreenRatio();
// Sets both ratios (the window layer does this when the window changes size;
// tests set them directly).
void MWinSeamSetScreenRatios(float widescreen, float narrowscreen);

// The engine's key table: 2 while a key is down, 0 when up. Slots 228 to 231
// hold Shift, Control, Option and Command.
enum {
  MWIN_KEY_DELETE_FORWARD = 8,
  MWIN_KEY_TAB = 9,
  MWIN_KEY_RETURN = 13,
  MWIN_KEY_ESCAPE = 27,
  MWIN_KEY_SPACE = 32,
  MWIN_KEY_DELETE = 127,
  MWIN_KEY_SHIFT = 228,
  MWIN_KEY_CONTROL = 229,
  MWIN_KEY_OPTION = 230,
  MWIN_KEY_COMMAND = 231,
  MWIN_KEY_F1 = 232,
  MWIN_KEY_F12 = 243,
  MWIN_KEY_LEFT = 244,
  MWIN_KEY_RIGHT = 245,
  MWIN_KEY_UP = 246,
  MWIN_KEY_DOWN = 247,
  MWIN_KEY_PAGE_UP = 248,
  MWIN_KEY_PAGE_DOWN = 249,
  MWIN_KEY_HOME = 250,
  MWIN_KEY_END = 251,
};
char MWinSeamIsKeyDown(int key);
void MWinSeamSetKeyDown(int key, char down);

// The system pointer. GetCursorPos answers 0 without a main window.
char MWinSeamGetCursorPos(int* x, int* y);
void MWinSeamSetCursorPosRatioed(float x, float y);
// Turns a window pixel position into the 640 x 480 ratioed space.
void MWinSeamWindowPosToRatioed(float wx, float wy, float* rx, float* ry);
// Asks the main loop for one more frame.
void MWinSeamRenderNeeded();
// Asks a resting main loop to tick again by the engine time (a timer of the
// toolkit: a caret's blink, a popup closing itself, a list scrolling).
void MWinSeamTickNeededBy(double time);
// Counts redraw requests (tests read it to see that a change asked for one).
int MWinSeamGetRenderRequestCount();
// 1 while a main window exists.
char MWinSeamHasMainWindow();

// Language texts: 1 when at least one language is loaded.
char MWinSeamLanguagesSetup();
// The token's number and its count of sub-texts; -1 when unknown.
int MWinSeamGetTokenNum(const char* token, int* num_sub_texts);
// Sub-text n of a token in the current language ("" when missing).
const ENG_CHAR* MWinSeamGetLangString(int token_num, int sub_text);

// Asks the program to close.
void MWinSeamCloseProgram();
// The program's whole-frame render callback, used by the blocking screen fades.
void MWinSeamSetProgramRenderCB(void (*cb)(void*), void* user);
char MWinSeamRenderProgramFrame();  // 0 when no callback is set
void MWinSeamSwapBuffers();
