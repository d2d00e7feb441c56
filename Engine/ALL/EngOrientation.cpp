/*
 * Keeps the current orientation and a separate turn in two globals, and maps points between window
 * pixels and the 640 x 480 ratioed screen. The orientation functions read or set the first global;
 * the three coordinate mappings switch on the turn only. Setting an orientation also clears the
 * turn, so a turn has to be set after it. A turn outside 0..3 writes no output, yet the mappings
 * still return 1.
 */
#include "EngOrientation.h"

#include "EngDebug.h"
#include "EngWindow.h"

EngOrientation eng_main_orientation = ENG_ORIENTATION_UNSET;
int eng_main_orientation_alt = 0;

void EngMainSetOrientation(EngOrientation orientation) {
  eng_main_orientation = orientation;
  eng_main_orientation_alt = 0;
}

EngOrientation EngMainGetOrientation() { return eng_main_orientation; }

EngOrientation EngMainUpdateOrientationFromDevice() { return eng_main_orientation; }

int EngMainGetOrientationAlt() { return eng_main_orientation_alt; }

char EngMainIsOrientationPortraitOrPortraitUpsideDown(EngOrientation orientation) {
  return orientation < ENG_ORIENTATION_LANDSCAPE_LEFT ? 1 : 0;
}

char EngMainIsOrientationPortraitOrPortraitUpsideDown() {
  return EngMainIsOrientationPortraitOrPortraitUpsideDown(eng_main_orientation);
}

// With Unset at -1 and the portrait values at 0 and 1, one comparison is enough; this depends on
// the order of the enum values.
char EngMainIsOrientationLandscapeLeftOrLandscapeRight(EngOrientation orientation) {
  return orientation > ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN ? 1 : 0;
}

char EngMainIsOrientationLandscapeLeftOrLandscapeRight() {
  return EngMainIsOrientationLandscapeLeftOrLandscapeRight(eng_main_orientation);
}

void EngMainSetOrientationFromStartupOrientation(EngStartupOrientation startup) {
  if (startup == 0) return;
  if (startup == 1) {
    // Unset (-1) passes the portrait test, so it is checked by itself; otherwise it would never
    // become a real portrait value.
    if (!EngMainIsOrientationPortraitOrPortraitUpsideDown() ||
        eng_main_orientation == ENG_ORIENTATION_UNSET) {
      EngMainSetOrientation(ENG_ORIENTATION_PORTRAIT);
    }
    return;
  }
  // Unset needs no extra check here because it fails the landscape test. An existing
  // LandscapeRight is kept.
  if (!EngMainIsOrientationLandscapeLeftOrLandscapeRight()) {
    EngMainSetOrientation(ENG_ORIENTATION_LANDSCAPE_LEFT);
  }
}

const char* EngMainGetOrientationAsString(EngOrientation orientation) {
  switch (orientation) {
    case ENG_ORIENTATION_UNSET:
      return "Unset";
    case ENG_ORIENTATION_PORTRAIT:
      return "Portrait";
    case ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN:
      return "PortraitUpsideDown";
    case ENG_ORIENTATION_LANDSCAPE_LEFT:
      return "LandscapeLeft";
    case ENG_ORIENTATION_LANDSCAPE_RIGHT:
      return "LandscapeRight";
  }
  // Reached only by values without a case, since each case returns.
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected orientation %d.", orientation);
  return "?";
}

namespace {
void Store(float* rx, float* ry, float x, float y) {
  if (rx) *rx = x;
  if (ry) *ry = y;
}
}  // namespace

char EngMainChangeMousePosRatioedForOrientation(float x, float y, float* rx, float* ry) {
  const float w = static_cast<float>(eng_main_window_width), h = static_cast<float>(eng_main_window_height);
  // Both sizes are divisors below, so a window without a size must leave before the switch.
  if (w <= 0.0f || h <= 0.0f) return 0;
  switch (eng_main_orientation_alt) {
    case 0:
      Store(rx, ry, x * 640.0f / w, y * 480.0f / h);
      break;
    case 1:
      Store(rx, ry, 640.0f - x * 640.0f / w, 480.0f - y * 480.0f / h);
      break;
    case 2:
      // Turns 2 and 3 swap the axes, so y is scaled by the window height to give the new x. In a
      // 1280 x 960 window (320, 240) becomes (160, 360) for turn 2 and (480, 120) for turn 3; turn
      // 0 gives (160, 120).
      Store(rx, ry, y * 640.0f / h, 480.0f - x * 480.0f / w);
      break;
    case 3:
      Store(rx, ry, (h - y) * 640.0f / h, x * 480.0f / w);
      break;
    default:
      break;
  }
  return 1;
}

char EngMainChangeMousePosRatioedForOrientation(int x, int y, int* rx, int* ry) {
  float fx = 0.0f, fy = 0.0f;
  if (!EngMainChangeMousePosRatioedForOrientation(static_cast<float>(x), static_cast<float>(y), &fx, &fy)) {
    return 0;
  }
  // The float form succeeds without writing for such a turn; leaving here keeps the caller's
  // values instead of storing the zeros from fx and fy.
  if (eng_main_orientation_alt < 0 || eng_main_orientation_alt > 3) return 1;
  if (rx) *rx = static_cast<int>(fx);
  if (ry) *ry = static_cast<int>(fy);
  return 1;
}

char EngMainChangeMousePosRatioedForOrientation(float* x, float* y) {
  if (!x || !y) return 0;
  // x and y are passed by value and both results are computed before Store writes, so the outputs
  // may overlay the inputs.
  return EngMainChangeMousePosRatioedForOrientation(*x, *y, x, y);
}

char EngMainChangeMousePosScreenForOrientation(float x, float y, float* rx, float* ry) {
  const float w = static_cast<float>(eng_main_window_width), h = static_cast<float>(eng_main_window_height);
  if (w <= 0.0f || h <= 0.0f) return 0;
  switch (eng_main_orientation_alt) {
    case 0:
      Store(rx, ry, x, y);
      break;
    case 1:
      Store(rx, ry, w - x, h - y);
      break;
    case 2:
      // The swapped axes are rescaled to the window's shape: in a 1280 x 960 window (320, 240)
      // becomes (320, 720).
      Store(rx, ry, w * y / h, h - h * x / w);
      break;
    case 3:
      Store(rx, ry, w * (h - y) / h, h * x / w);
      break;
    default:
      break;
  }
  return 1;
}

// Uses the fixed 640 x 480 size, so it needs no window and has no failing case. For turn 2 (160,
// 120) becomes (160, 360).
char EngMainChangeRatioedPosForOrientation(float x, float y, float* rx, float* ry) {
  switch (eng_main_orientation_alt) {
    case 0:
      Store(rx, ry, x, y);
      break;
    case 1:
      Store(rx, ry, 640.0f - x, 480.0f - y);
      break;
    case 2:
      Store(rx, ry, y * 640.0f / 480.0f, 480.0f - x * 480.0f / 640.0f);
      break;
    case 3:
      Store(rx, ry, (480.0f - y) * 640.0f / 480.0f, x * 480.0f / 640.0f);
      break;
    default:
      break;
  }
  return 1;
}
