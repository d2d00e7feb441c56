#include "EngOrientation.h"

#include "EngDebug.h"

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

char EngMainIsOrientationLandscapeLeftOrLandscapeRight(EngOrientation orientation) {
  return orientation > ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN ? 1 : 0;
}

char EngMainIsOrientationLandscapeLeftOrLandscapeRight() {
  return EngMainIsOrientationLandscapeLeftOrLandscapeRight(eng_main_orientation);
}

void EngMainSetOrientationFromStartupOrientation(EngStartupOrientation startup) {
  if (startup == 0) return;
  if (startup == 1) {
    if (!EngMainIsOrientationPortraitOrPortraitUpsideDown() ||
        eng_main_orientation == ENG_ORIENTATION_UNSET) {
      EngMainSetOrientation(ENG_ORIENTATION_PORTRAIT);
    }
    return;
  }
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
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected orientation %d.", orientation);
  return "?";
}
