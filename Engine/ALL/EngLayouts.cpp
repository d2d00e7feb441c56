/*
 * Answers questions about a screen layout from one constant table. A layout argument is first
 * resolved, so a negative value becomes the layout of the running device. The table readers then
 * hold the result to a valid row, while the yes/no queries compare the resolved value directly.
 * The name lookup is the exception: it neither resolves nor clamps. The only state kept between
 * calls is the cache of button text sizes.
 */
#include "EngLayouts.h"

#include "EngDebug.h"
#include "EngOrientation.h"
#include "EngWhichDevice.h"

namespace {

const int kNumLayouts = 5;

// One row per layout. Rows are picked by layout number, so their order must follow the ENG_LAYOUT_
// values and their count kNumLayouts.
struct LayoutTable {
  Vector2d text_size_ratios;
  float button_text_multiplier;
  Vector2d button_size;
  int width, height;
};

const LayoutTable kLayouts[kNumLayouts] = {
    {{1.0f, 1.1f}, 0.9f, {60, 20}, 640, 480},     // desktop
    {{1.0f, 0.55f}, 2.6f, {120, 30}, 320, 480},   // handheld portrait
    {{1.0f, 1.0f}, 1.8f, {90, 40}, 480, 320},     // handheld landscape
    {{1.0f, 0.55f}, 1.8f, {100, 24}, 768, 1024},  // tablet portrait
    {{1.0f, 1.0f}, 1.3f, {72, 32}, 1024, 768},    // tablet landscape
};

// Computed on first request.
Vector2d button_text_sizes[kNumLayouts] = {};

// The resolved layout, held to the table (an unknown layout reads as the desktop).
int Index(EngLayout layout) {
  EngLayout l = EngLayoutsGetLayout(layout);
  // An explicit layout such as 7 passes through the resolver unchanged, so this range test is what
  // keeps it from reading past the table.
  return l >= 0 && l < kNumLayouts ? l : 0;
}

}  // namespace

EngLayout EngLayoutsGetLayout(EngLayout layout) {
  if (layout >= 0) return layout;
  if (IS_DESKTOP()) return ENG_LAYOUT_DESKTOP;
  EngOrientation o = EngMainGetOrientation();
  // An orientation outside the known range has no portrait or landscape answer, so it falls back
  // to the desktop layout even on a phone or tablet.
  if (o < ENG_ORIENTATION_PORTRAIT || o > ENG_ORIENTATION_LANDSCAPE_RIGHT) return ENG_LAYOUT_DESKTOP;
  const bool portrait = EngMainIsOrientationPortraitOrPortraitUpsideDown(o);
  if (IS_TABLET()) return portrait ? ENG_LAYOUT_TABLET_PORTRAIT : ENG_LAYOUT_TABLET_LANDSCAPE;
  return portrait ? ENG_LAYOUT_HANDHELD_PORTRAIT : ENG_LAYOUT_HANDHELD_LANDSCAPE;
}

char EngLayoutsIsMobile(EngLayout layout) { return EngLayoutsGetLayout(layout) > 0 ? 1 : 0; }

char EngLayoutsIsHandheld(EngLayout layout) {
  EngLayout l = EngLayoutsGetLayout(layout);
  return (l == ENG_LAYOUT_HANDHELD_PORTRAIT || l == ENG_LAYOUT_HANDHELD_LANDSCAPE) ? 1 : 0;
}

char EngLayoutsIsHandheldPotrait(EngLayout layout) {
  return EngLayoutsGetLayout(layout) == ENG_LAYOUT_HANDHELD_PORTRAIT ? 1 : 0;
}

char EngLayoutsIsTablet(EngLayout layout) {
  EngLayout l = EngLayoutsGetLayout(layout);
  return (l == ENG_LAYOUT_TABLET_PORTRAIT || l == ENG_LAYOUT_TABLET_LANDSCAPE) ? 1 : 0;
}

char EngLayoutsIsPortrait(EngLayout layout) {
  EngLayout l = EngLayoutsGetLayout(layout);
  // The desktop counts as portrait here although its table size, 640 x 480, is wider than tall.
  return (l == ENG_LAYOUT_DESKTOP || l == ENG_LAYOUT_HANDHELD_PORTRAIT || l == ENG_LAYOUT_TABLET_PORTRAIT) ? 1 : 0;
}

char EngLayoutsIsLandscape(EngLayout layout) {
  EngLayout l = EngLayoutsGetLayout(layout);
  return (l == ENG_LAYOUT_HANDHELD_LANDSCAPE || l == ENG_LAYOUT_TABLET_LANDSCAPE) ? 1 : 0;
}

int EngLayoutsGetWidth(EngLayout layout) {
  int i = Index(layout);
  if (i == ENG_LAYOUT_DESKTOP) DebugErrorAlt(__PRETTY_FUNCTION__, "Not mobile.");
  return kLayouts[i].width;
}

int EngLayoutsGetHeight(EngLayout layout) {
  int i = Index(layout);
  if (i == ENG_LAYOUT_DESKTOP) DebugErrorAlt(__PRETTY_FUNCTION__, "Not mobile.");
  return kLayouts[i].height;
}

float EngLayoutsGetRatio(EngLayout layout) {
  // Handheld portrait gives 320 / 480, about 0.67. The desktop gives about 1.33 and logs its
  // message twice, once from each getter.
  return static_cast<float>(EngLayoutsGetWidth(layout)) / static_cast<float>(EngLayoutsGetHeight(layout));
}

Vector2d EngLayoutsGetTextSizeRatios(EngLayout layout) { return kLayouts[Index(layout)].text_size_ratios; }

float EngLayoutsGetTextSizeRatio(EngLayout layout) {
  Vector2d r = EngLayoutsGetTextSizeRatios(layout);
  return r.y / r.x;
}

Vector2d EngLayoutsGetButtonTextSize(EngLayout layout) {
  int i = Index(layout);
  Vector2d& size = button_text_sizes[i];
  // Zero marks a size not yet computed, which works because no row has a zero x ratio or
  // multiplier. Handheld portrait becomes 1.0 * 2.6 = 2.6 by 0.55 * 2.6 = 1.43.
  if (size.x == 0.0f) {
    const LayoutTable& t = kLayouts[i];
    size.x = t.text_size_ratios.x * t.button_text_multiplier;
    size.y = t.text_size_ratios.y * t.button_text_multiplier;
  }
  return size;
}

Vector2d EngLayoutsGetButtonSize(EngLayout layout) { return kLayouts[Index(layout)].button_size; }

const char* EngLayoutsGetLayoutName(EngLayout layout) {
  static const char* const kNames[] = {"Unset", "Desktop", "Handheld Portrait", "Handheld Landscape",
                                       "Tablet Portrait", "Tablet Landscape"};
  if (layout < -1 || layout >= kNumLayouts) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return "?";
  }
  // The shift by one makes room for "Unset": -1 reads entry 0 and 4 reads entry 5.
  return kNames[layout + 1];
}
