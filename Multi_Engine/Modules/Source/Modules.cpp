/*
 * Holds the game's module settings and answers requests that depend on them: which picture file
 * stands in for a stock one, how large the table is on a screen layout, and which light colour a
 * preset gives. ModulesSetup stores the callback that picture substitution needs, so it has to run
 * before the engine asks for a substitute. Table sizes come from a per-layout table, shrunk by one
 * factor worked out from the window's shape. The window-corner functions share one texture, which
 * must be created before it can be drawn.
 */
#include "Modules.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMemory.h"
#include "EngPicture.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "UserInfo.h"

ModulesUserModuleRecord mwm_user_mod;
MODULES_GET_ITEM_FILENAME_CB mwm_get_item_filename_cb = nullptr;

namespace {

MODULES_EXTRA_OVERWRITE_CB extra_overwrite_cb = nullptr;
MODULES_SET_BOARD_TABLE_CB set_board_table_cb = nullptr;
// Owned here: made by CommonCreateMacWindowCornerTex, deleted by CommonDestroyMacWindowCornerTex,
// and null in between.
EngTexture* corner_tex = nullptr;

struct PresetColour {
  float r, g, b;
};
const PresetColour kPresets[4] = {{1.0f, 1.0f, 1.0f}, {0.9f, 0.8946f, 0.8109f}, {0.85f, 0.89f, 1.0f}, {1.0f, 0.92f, 0.9f}};

struct TableSize {
  float width, depth, reference_aspect;
};
// Indexed by layout: desktop, handheld portrait, handheld landscape, tablet portrait, tablet landscape.
const TableSize kTableSizes[5] = {{75, 60, 0}, {45, 62, 0.73f}, {114, 71.5f, 1.61f}, {45, 62, 0.8f}, {102, 80, 1.44f}};

// Keeps the index into kTableSizes in range, with desktop as the fallback. The table functions
// pass an already resolved layout on to each other and resolve it again, so a resolved layout has
// to come back unchanged, or size and factor would belong to different layouts.
EngLayout ValidLayout(EngLayout layout) {
  layout = EngLayoutsGetLayout(layout);
  return (layout < ENG_LAYOUT_DESKTOP || layout > ENG_LAYOUT_TABLET_LANDSCAPE) ? ENG_LAYOUT_DESKTOP : layout;
}

}  // namespace

char ModulesSetup(const UserModule* mod, MODULES_GET_ITEM_FILENAME_CB cb) {
  // A null record keeps the earlier settings, while the callback is replaced even by null. The two
  // country bytes after the record are not touched.
  if (mod) memcpy(&mwm_user_mod.mod, mod, sizeof(UserModule));
  mwm_get_item_filename_cb = cb;
  return 1;
}

void ModulesSetEngPictureTextureFileOverwriteCB(MODULES_EXTRA_OVERWRITE_CB extra) {
  if (extra) extra_overwrite_cb = extra;
  EngPicture_SetTextureFileOverwriteCB(ModulesEngPictureTextureFileOverwriteCB);
}

char ModulesEngPictureTextureFileOverwriteCB(const ENG_CHAR* folder, const ENG_CHAR* filename, ENG_CHAR* out,
                                             EngInt32 out_size) {
  if (!mwm_get_item_filename_cb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "CBs not setup");
    return 0;
  }
  static const struct {
    const char* file;
    ModulesItem item;
  } kMap[] = {{"FernRing.png", MODULES_ITEM_RING},
              {"FhText.png", MODULES_ITEM_MAKER_TEXT},
              {"TexEffects1.png", MODULES_ITEM_EFFECTS},
              {"Misc.png", MODULES_ITEM_MISC},
              {"MenuBg.jpg", MODULES_ITEM_MENU_BG}};
  if (filename) {
    for (const auto& m : kMap) {
      if (strcmp(filename, m.file) != 0) continue;
      if (out && out_size > 0) {
        // A null answer becomes an empty name, and the function still returns 1, so the file
        // counts as handled either way.
        const char* answer = mwm_get_item_filename_cb(m.item);
        EngSafeStrcpy(out, answer ? answer : "", static_cast<size_t>(out_size));
      }
      return 1;
    }
  }
  // Reached for a null name too, so the extra callback must cope with one.
  if (extra_overwrite_cb && extra_overwrite_cb(folder, filename, out, out_size)) return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected file <%s>", filename ? filename : "");
  return 0;
}

void LightsSetDefaultOptions(LightOptions* o) {
  if (!o) return;
  o->ambient = 0.2f;
  o->light_system = 1;
  o->colour_set = 0;
  o->red = 1.0f;
  o->green = 0.8f;
  o->blue = 0.6f;
  o->position = 1;
  o->height = 15.0f;
  // Runs last, so the colour left in the options is preset 0's 1, 1, 1 and not the values assigned
  // above.
  LightsSetupMainColourInOptions(0, o);
}

void LightsSetupMainColourInOptions(int preset, LightOptions* o) {
  if (!o) return;
  // Has to return before the lookup: kPresets has four entries, so 4 is not a valid index.
  if (preset == 4) return;
  if (preset < 0 || preset > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected setting %d", preset);
    return;
  }
  o->red = kPresets[preset].r;
  o->green = kPresets[preset].g;
  o->blue = kPresets[preset].b;
}

void Modules_SetBoardTableHook(MODULES_SET_BOARD_TABLE_CB cb) { set_board_table_cb = cb; }

char Modules_GetTableWidthAndHeight(Game* game, float, float, EngLayout layout, float* width, float* depth,
                                    char set_board) {
  if (!game || !width || !depth) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  layout = ValidLayout(layout);
  float wm = 1, hm = 1;
  // Both factors are the same number, so the table shrinks without changing its proportions.
  Modules_GetTableWidthAndHeightMults(&wm, &hm, layout);
  *width = kTableSizes[layout].width * wm;
  *depth = kTableSizes[layout].depth * hm;
  // The hook gets the desktop size whatever the layout: 75 x 60 times 1.03 is 77.25 x 61.8.
  if (set_board && set_board_table_cb) {
    set_board_table_cb(game, 0, 0, kTableSizes[ENG_LAYOUT_DESKTOP].width * 1.03f,
                       kTableSizes[ENG_LAYOUT_DESKTOP].depth * 1.03f);
  }
  return 1;
}

char Modules_SetBoardSizesToDefault(Game* game, float* width, float* depth) {
  return Modules_GetTableWidthAndHeight(game, 0, 0, ENG_LAYOUT_CURRENT, width, depth, 1);
}

// Gives the factor that shrinks the table when the window is narrower than the layout's reference
// shape; it never enlarges. Handheld landscape in a 960 x 640 window: 1.5 / 1.61 is about 0.93, so
// the 114-wide table becomes about 106. A window height of 0 gives 1.
float Modules_GetTableAspectRatioAdjustAmount(EngLayout layout) {
  layout = ValidLayout(layout);
  // Desktop has no reference aspect, so callers must deal with it first, as
  // Modules_GetTableWidthAndHeightMults does.
  if (layout == ENG_LAYOUT_DESKTOP) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error.");
    return 1;
  }
  float aspect = eng_main_window_height > 0
                     ? static_cast<float>(eng_main_window_width) / static_cast<float>(eng_main_window_height)
                     : 0;
  float ref = kTableSizes[layout].reference_aspect;
  return (aspect > 0 && aspect < ref) ? aspect / ref : 1.0f;
}

void Modules_GetTableWidthAndHeightMults(float* width_mult, float* height_mult, EngLayout layout) {
  layout = ValidLayout(layout);
  float m = layout == ENG_LAYOUT_DESKTOP ? 1.0f : Modules_GetTableAspectRatioAdjustAmount(layout);
  if (width_mult) *width_mult = m;
  if (height_mult) *height_mult = m;
}

float Modules_GetTableWidthMult(EngLayout layout) {
  float w = 1;
  Modules_GetTableWidthAndHeightMults(&w, nullptr, layout);
  return w;
}

float Modules_GetTableHeightMult(EngLayout layout) {
  float h = 1;
  Modules_GetTableWidthAndHeightMults(nullptr, &h, layout);
  return h;
}

void Modules_GetTableWidthAndHeightMultsAlt(float* width_mult, float* height_mult, EngLayout layout) {
  float w = 1, h = 1;
  Modules_GetTableWidthAndHeightMults(&w, &h, layout);
  // Below 4:3 only the width stays shrunk. A portrait factor of 0.91 thus gives 0.91 for the width
  // and 1 for the height.
  if (h < 1 && eng_main_window_width_over_height < 640.0f / 480.0f) h = 1;
  if (width_mult) *width_mult = w;
  if (height_mult) *height_mult = h;
}

char Modules_HasInternetBeenTested(Game*) { return 1; }

char CommonCreateMacWindowCornerTex() {
  if (!eng_main_window_windowed) return 1;
  if (!corner_tex) corner_tex = new EngTexture("Window Corner");
  // A failed load deletes the texture again, so a later call starts afresh. A texture that is
  // already loaded is only repositioned.
  if (!corner_tex->IsOk() && !corner_tex->LoadFromFile("WinCorner.tga", 1, 3)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load <%s>", "WinCorner.tga");
    CommonDestroyMacWindowCornerTex();
    return 0;
  }
  float w = EngWindowPixelsToRatioedX(14), h = EngWindowPixelsToRatioedY(14);
  // Bottom right of the 640 x 480 ratioed space, with the 14 pixels converted to its units first.
  corner_tex->PositionRatioed(640.0f - w, 480.0f - h, w, h);
  return 1;
}

void CommonDestroyMacWindowCornerTex() {
  delete corner_tex;
  corner_tex = nullptr;
}

void CommonRenderMacWindowCorner() {
  if (!eng_main_window_windowed || !eng_main_device || !corner_tex || !corner_tex->IsOk()) return;
  char prepared = eng_main_device->PrepareFor2DIfNeeded(1);
  eng_main_device->EnableBlendingType(17);
  corner_tex->Draw();
  eng_main_device->DisableBlending();
  // Undone only if the call above reported a switch, so a caller's own 2D state is left in place.
  if (prepared) eng_main_device->RestoreAfter2D();
}

void CommonAddResolutionToLogfile(int index) {
  char which[16] = "";
  // The log counts from 1: index 0 prints "Res 1:", and a negative index prints "Res:".
  if (index >= 0) snprintf(which, sizeof(which), " %d", index + 1);
  DebugPlainText("Res%s: [Win: %d  W:%d  H:%d  B:%d  F:%d  AA:%d]", which, eng_main_window_windowed,
                 eng_main_window_width, eng_main_window_height, eng_main_window_bitdepth, eng_main_window_frequency,
                 eng_main_window_aa);
}
