// The battery indicator: the machine's power state as last read from the
// platform layer, drawn as a battery built from segments of one texture
// ("Battery.tga"). Module-wide state; main thread only.
#pragma once

#include "EngPower_MAC.h"
#include "EngTexture.h"
#include "EngTypes.h"

struct BatteryRenderSettings {
  char horizontal;
  float x, y, w, h;  // layout units
  float r, g, b, a;
};

extern BatteryDetails battery_details;
extern BatteryRenderSettings battery_render_settings;  // horizontal, 220, 210, 200 x 60, opaque white

// One segment of the indicator: where it goes and which cell of the texture it shows.
struct BatterySegment {
  float x, y, w, h;
  TexCoords cell;
};

// Asks the platform layer for the power state; answers whether a battery was found.
char BatteryUpdateDetails();
// The segments for the current percent and settings (cap, then empty, then
// filled; segments of no size are left out); answers their number (at most 3).
int BatteryGetSegments(BatterySegment segs[3]);
// null or empty: ignored (0); over 510 characters or a missing file: logged, 0.
char BatterySetTextureFilename(const ENG_CHAR* file);
char BatteryCreateGraphics();
void BatteryDestroyGraphics();
char BatteryIsTextureLoaded();
// Draws the indicator with blending type 0 (the blending state is restored);
// switches to 2D and back when asked and needed.
void BatteryRender(char switch_to_2d);

// The game's refresh: reads the power state when due (every 5 s on the
// engine clock, at once the first time).
void BatteryRefreshIfDue();
// The next BatteryRefreshIfDue reads the power state again.
void BatteryRequestRefresh();
// The game's corner: drawn only when the machine has a battery, unless the
// player asked for it always; no battery (a desktop) hides it.
char BatteryShouldShow(char always);
