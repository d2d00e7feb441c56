// The five screen layouts every screen carries code for. The desktop build
// always uses layout 0; the handheld and tablet tables are kept for the
// screens' other layouts.
#pragma once

#include "EngMath.h"

typedef int EngLayout;
enum : int {
  ENG_LAYOUT_CURRENT = -1,
  ENG_LAYOUT_DESKTOP = 0,
  ENG_LAYOUT_HANDHELD_PORTRAIT = 1,
  ENG_LAYOUT_HANDHELD_LANDSCAPE = 2,
  ENG_LAYOUT_TABLET_PORTRAIT = 3,
  ENG_LAYOUT_TABLET_LANDSCAPE = 4,
};

// A layout of 0 or more unchanged; -1 the current one: desktop on the
// desktop, else the tablet or handheld layout for the orientation.
EngLayout EngLayoutsGetLayout(EngLayout layout);
// Each of these resolves its argument with EngLayoutsGetLayout first.
char EngLayoutsIsMobile(EngLayout layout);            // above 0
char EngLayoutsIsHandheld(EngLayout layout);          // 1 or 2
char EngLayoutsIsHandheldPotrait(EngLayout layout);   // 1
char EngLayoutsIsTablet(EngLayout layout);            // 3 or 4
char EngLayoutsIsPortrait(EngLayout layout);          // 0, 1 or 3
char EngLayoutsIsLandscape(EngLayout layout);         // 2 or 4
// The layout's size; the desktop logs "Not mobile." and answers 640 x 480.
int EngLayoutsGetWidth(EngLayout layout);
int EngLayoutsGetHeight(EngLayout layout);
float EngLayoutsGetRatio(EngLayout layout);  // width / height
Vector2d EngLayoutsGetTextSizeRatios(EngLayout layout);
float EngLayoutsGetTextSizeRatio(EngLayout layout);  // y / x of the ratios
// The ratios times the layout's multiplier, computed on first request and kept.
Vector2d EngLayoutsGetButtonTextSize(EngLayout layout);
Vector2d EngLayoutsGetButtonSize(EngLayout layout);
// "Desktop", "Handheld Portrait", ...; "Unset" for -1; another value logs and answers "?".
const char* EngLayoutsGetLayoutName(EngLayout layout);
