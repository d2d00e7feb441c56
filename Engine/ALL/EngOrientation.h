// Which way the screen is turned. On the desktop the orientation follows the
// window's shape and the turn applied to coordinates is always 0.
#pragma once

typedef int EngOrientation;
enum : int {
  ENG_ORIENTATION_UNSET = -1,
  ENG_ORIENTATION_PORTRAIT = 0,
  ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN = 1,
  ENG_ORIENTATION_LANDSCAPE_LEFT = 2,
  ENG_ORIENTATION_LANDSCAPE_RIGHT = 3,
};

typedef int EngStartupOrientation;  // 0 keep, 1 portrait, 2 landscape

extern EngOrientation eng_main_orientation;  // set by the window from its shape
extern int eng_main_orientation_alt;         // the turn 0..3 applied to coordinates

// Stores the orientation and resets the turn to 0.
void EngMainSetOrientation(EngOrientation orientation);
EngOrientation EngMainGetOrientation();
EngOrientation EngMainUpdateOrientationFromDevice();
int EngMainGetOrientationAlt();
// Orientation below 2 (Unset counts as portrait) / above 1. The forms without
// an argument test eng_main_orientation.
char EngMainIsOrientationPortraitOrPortraitUpsideDown();
char EngMainIsOrientationPortraitOrPortraitUpsideDown(EngOrientation orientation);
char EngMainIsOrientationLandscapeLeftOrLandscapeRight();
char EngMainIsOrientationLandscapeLeftOrLandscapeRight(EngOrientation orientation);
// 0 keeps the orientation, 1 makes it portrait, anything else landscape; an
// orientation of the asked kind is kept as it is.
void EngMainSetOrientationFromStartupOrientation(EngStartupOrientation startup);
// "Unset", "Portrait", ... ; another value logs and answers "?".
const char* EngMainGetOrientationAsString(EngOrientation orientation);

// Mouse and ratioed coordinates turned for the turn eng_main_orientation_alt.
// Window pixels to the 640 x 480 ratioed screen; 0 (nothing written) while
// the window has no size. Each output is optional.
char EngMainChangeMousePosRatioedForOrientation(float x, float y, float* rx, float* ry);
char EngMainChangeMousePosRatioedForOrientation(int x, int y, int* rx, int* ry);  // truncated
char EngMainChangeMousePosRatioedForOrientation(float* x, float* y);               // in place
// Window pixels to window pixels.
char EngMainChangeMousePosScreenForOrientation(float x, float y, float* rx, float* ry);
// Ratioed to ratioed.
char EngMainChangeRatioedPosForOrientation(float x, float y, float* rx, float* ry);
