/*
 * Keeps the last power reading and draws it as a battery made of up to three pieces of one
 * texture. A refresh fills battery_details, BatteryGetSegments turns its percent into rectangles
 * and texture cells, and BatteryRender draws them. A filename has to be accepted before
 * BatteryCreateGraphics can load the texture, and until a load succeeds BatteryRender draws
 * nothing.
 */
#include "Battery.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"

BatteryDetails battery_details = {0, 0, 0, 100, 0, 0};
BatteryRenderSettings battery_render_settings = {1, 220, 210, 200, 60, 1, 1, 1, 1};

namespace {

EngTexture* battery_tex = nullptr;
char battery_tex_filename[511] = "";
// Engine time at which the next read is due; a negative value means at once.
double battery_next_refresh = -1.0;

}  // namespace

char BatteryUpdateDetails() { return BatteryGetDetails_MAC(&battery_details); }

void BatteryRefreshIfDue() {
  if (battery_next_refresh >= 0.0 && eng_main_current_time < battery_next_refresh) return;
  BatteryUpdateDetails();
  // A read at 12.0 makes the next one due at 17.0. The answer of the read is not looked at, so a
  // failed one waits just as long.
  battery_next_refresh = eng_main_current_time + 5.0;
}

void BatteryRequestRefresh() { battery_next_refresh = -1.0; }

char BatteryShouldShow(char always) { return (always || battery_details.has_battery) ? 1 : 0; }

int BatteryGetSegments(BatterySegment segs[3]) {
  const BatteryRenderSettings& s = battery_render_settings;
  // -1 (a maximum of 0) is drawn as empty rather than as a part wider than the body.
  float p = battery_details.percent / 100.0f;
  if (p < 0.0f) p = 0.0f;
  if (p > 1.0f) p = 1.0f;
  int n = 0;
  if (s.horizontal) {
    const float c = 0.075f * s.w;
    const float f = p * (s.w - c);
    // At 40 percent, with x 220 and w 200, the filled part runs from 220 to 294, the empty part to
    // 405 and the cap to 420.
    const float e = (1.0f - p) * (s.w - c);
    segs[n++] = {s.x + s.w - c, s.y, c, s.h, {0.46f, 0.51f, 0.5f, 0.74f}};
    if (e > 0.0f) segs[n++] = {s.x + s.w - c - e, s.y, e, s.h, {f > 1.0f ? 0.278f : 0.244f, 0.51f, 0.46f, 0.74f}};
    if (f > 0.0f) segs[n++] = {s.x, s.y, f, s.h, {0.0f, 0.51f, 0.25f, 0.74f}};
  } else {
    // Upright, the charge rises from the bottom: at 50 percent, with y 210 and h 60, the cap ends
    // at 216, the empty part at 243 and the filled part at 270.
    const float c = 0.1f * s.h;
    const float f = p * (s.h - c);
    const float e = (1.0f - p) * (s.h - c);
    segs[n++] = {s.x, s.y, s.w, c, {0.005f, 0.0f, 0.245f, 0.04f}};
    if (e > 0.0f) segs[n++] = {s.x, s.y + c, s.w, e, {0.005f, 0.04f, 0.245f, f > 1.0f ? 0.2f : 0.244f}};
    if (f > 0.0f) segs[n++] = {s.x, s.y + c + e, s.w, f, {0.005f, 0.31f, 0.245f, 0.5f}};
  }
  return n;
}

char BatterySetTextureFilename(const ENG_CHAR* file) {
  if (!file || !file[0]) return 0;
  // 510 characters and the closing zero just fill the buffer. A refused name leaves the earlier
  // one in place.
  if (strlen(file) > 510) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Filename too long");
    return 0;
  }
  if (!EngFileExists(file, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> does not exist", file);
    return 0;
  }
  EngSafeStrcpy(battery_tex_filename, file, sizeof(battery_tex_filename));
  return 1;
}

char BatteryCreateGraphics() {
  if (!battery_tex_filename[0]) return 0;
  BatteryDestroyGraphics();
  battery_tex = new EngTexture("Battery");
  if (!battery_tex->LoadFromFile(battery_tex_filename, 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load battery texture");
    // Dropping the failed texture keeps the pointer null, which is the test BatteryRender relies
    // on.
    BatteryDestroyGraphics();
    return 0;
  }
  return 1;
}

void BatteryDestroyGraphics() {
  delete battery_tex;
  battery_tex = nullptr;
}

char BatteryIsTextureLoaded() { return battery_tex && battery_tex->IsOk(); }

void BatteryRender(char switch_to_2d) {
  if (!eng_main_device || !battery_tex) return;
  const char switched = switch_to_2d ? eng_main_device->PrepareFor2DIfNeeded(1) : 0;
  eng_main_device->SaveOrRestoreBlendingState(1);
  eng_main_device->EnableBlendingType(0);
  BatterySegment segs[3];
  const int n = BatteryGetSegments(segs);
  const BatteryRenderSettings& s = battery_render_settings;
  for (int i = 0; i < n; i++) {
    battery_tex->PositionRatioed(segs[i].x, segs[i].y, segs[i].w, segs[i].h);
    battery_tex->DrawPartWithColour(segs[i].cell.s0, segs[i].cell.t0, segs[i].cell.s1, segs[i].cell.t1, s.r,
                                    s.g, s.b, s.a);
  }
  eng_main_device->SaveOrRestoreBlendingState(0);
  if (switched) eng_main_device->RestoreAfter2D();
}
