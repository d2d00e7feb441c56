/*
 * Turns the rows of HeartsLookTable.h into an array of HeartsTexButDef and feeds that array to the
 * toolkit's MWinTextures, row by row: the button itself, then its draw style, draw extra and state
 * colours. The setup and the getter share the array through BuildDefs, so whichever runs first
 * fills it. The layout settings and the font are handled by two further functions that do not use
 * the table.
 */
#include "HeartsLook.h"

#include <cstdio>

#include "EngDebug.h"
#include "MWin.h"
#include "MWinTextures.h"

namespace {

// Each of these macros yields a presence flag and a braced array, so one table argument fills two
// neighbouring members of Row. R(0.1, 0.2, 0.3, 0.4) becomes 1, {0.1, 0.2, 0.3, 0.4}, which lands
// in s0 and r0 when it is the first state.
#define R(l, t, r, b) 1, {l, t, r, b}
#define N 0, {0, 0, 0, 0}
#define C(r, g, b, a) 1, {r, g, b, a}
#define NC 0, {0, 0, 0, 0}

// Rows are initialised by position, so the member order here must follow the column order of the
// table. The split into s0/r0 up to c3/k3 exists because the macros put each flag directly before
// its array.
struct Row {
  const char* id;
  int std_num;
  const char* std_name;
  char s0;
  float r0[4];
  char s1;
  float r1[4];
  char s2;
  float r2[4];
  char s3;
  float r3[4];
  int h_mode;
  float h_fraction, h_size;
  int v_mode;
  float v_fraction, v_size;
  float extra_w, extra_top, extra_bottom;
  char c0;
  float k0[4];
  char c1;
  float k1[4];
  char c2;
  float k2[4];
  char c3;
  float k3[4];
};

// The trailing comma makes each table line one element of kRows.
#define HEARTS_TEXBUT(...) Row{__VA_ARGS__},
const Row kRows[] = {
#include "HeartsLookTable.h"
};
#undef HEARTS_TEXBUT
#undef R
#undef N
#undef C
#undef NC

// Derived from the table, so a new row also resizes defs and extends the loops.
const int kNumRows = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
HeartsTexButDef defs[kNumRows];
bool defs_built = false;

void BuildDefs() {
  if (defs_built) return;
  for (int i = 0; i < kNumRows; i++) {
    const Row& r = kRows[i];
    HeartsTexButDef& d = defs[i];
    d.id = r.id;
    d.std_num = r.std_num;
    d.std_name = r.std_name;
    // The separately named members are gathered into arrays indexed by state (0 normal, 1 active,
    // 2 pressed, 3 disabled), so one loop can copy all four.
    const char has[4] = {r.s0, r.s1, r.s2, r.s3};
    const float* rects[4] = {r.r0, r.r1, r.r2, r.r3};
    const char hasc[4] = {r.c0, r.c1, r.c2, r.c3};
    const float* cols[4] = {r.k0, r.k1, r.k2, r.k3};
    for (int s = 0; s < 4; s++) {
      d.has_state[s] = has[s];
      d.has_colour[s] = hasc[s];
      for (int k = 0; k < 4; k++) {
        d.rect[s][k] = rects[s][k];
        d.colour[s][k] = cols[s][k];
      }
    }
    d.h_mode = r.h_mode;
    d.h_fraction = r.h_fraction;
    d.h_size = r.h_size;
    d.v_mode = r.v_mode;
    d.v_fraction = r.v_fraction;
    d.v_size = r.v_size;
    d.extra_w = r.extra_w;
    d.extra_top = r.extra_top;
    d.extra_bottom = r.extra_bottom;
  }
  defs_built = true;
}

const char* kTexture = "Buttons";
const char* kFile = "Buttons.png";

}  // namespace

// The array has static storage: the caller must not free it, and the pointer stays valid. A null
// count is accepted.
const HeartsTexButDef* HeartsGetTexButDefs(int* count) {
  BuildDefs();
  if (count) *count = kNumRows;
  return defs;
}

char HeartsMWinSetupTexturesAndTexButs(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  MWinTextures* t = mwin->GetTextures();
  if (!t) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwin textures");
    return 0;
  }
  BuildDefs();
  char ok = 1;
  // Registered before the buttons because they refer to the texture by this name.
  if (!t->AddTexture(kTexture, kFile, 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load texture <%s>", kFile);
    ok = 0;
  }
  // Holds the draw extra result of the row just handled, so after the loop it is that of the last
  // row. Failures in earlier rows go into ok instead; either way the function returns 0.
  char last_extra_ok = 1;
  for (int i = 0; i < kNumRows; i++) {
    const HeartsTexButDef& d = defs[i];
    const char* tex[4];
    // Back1 has a rectangle for state 0 alone, so only its tex[0] names the texture.
    for (int s = 0; s < 4; s++) tex[s] = d.has_state[s] ? kTexture : "";
    const float(*r)[4] = d.rect;
    // Standard numbers start at 0 (StdWinBack), so 0 must count as standard and only negatives
    // mean one of the game's own buttons.
    char is_std = d.std_num >= 0;
    if (is_std) {
      // The button held under this number is taken out first, so the add below puts the game's
      // version in its place. No row has number 4, so that number is left alone.
      t->RemoveStandardTextureButton(d.std_num);
      if (!t->AddStandardTextureButton(d.std_num, d.id, tex[0], r[0][0], r[0][1], r[0][2], r[0][3],
                                       tex[1], r[1][0], r[1][1], r[1][2], r[1][3], tex[2], r[2][0],
                                       r[2][1], r[2][2], r[2][3], tex[3], r[3][0], r[3][1], r[3][2],
                                       r[3][3])) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load standard texbut <%s>", d.id);
        ok = 0;
      }
    } else if (!t->AddTextureButton(d.id, tex[0], r[0][0], r[0][1], r[0][2], r[0][3], tex[1],
                                    r[1][0], r[1][1], r[1][2], r[1][3], tex[2], r[2][0], r[2][1],
                                    r[2][2], r[2][3], tex[3], r[3][0], r[3][1], r[3][2], r[3][3])) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load texbut <%s>", d.id);
      ok = 0;
    }
    // Runs even when the add above failed, so one bad row can log several errors.
    if (!t->SetTexButDrawStyle(d.id, d.h_mode, d.h_fraction, d.h_size, d.v_mode, d.v_fraction,
                               d.v_size)) {
      DebugErrorAlt(__PRETTY_FUNCTION__,
                    is_std ? "Could not set standard texbut draw style <%s>"
                           : "Could not set texbut draw style <%s>",
                    d.id);
      ok = 0;
    }
    last_extra_ok = t->SetTexButDrawExtra(d.id, d.extra_w, d.extra_top, d.extra_bottom);
    if (!last_extra_ok) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set texbut draw extra <%s>", d.id);
      if (i < kNumRows - 1) ok = 0;
    }
    for (int s = 0; s < 4; s++) {
      if (!d.has_colour[s]) continue;
      const float* c = d.colour[s];
      // The state index is cast directly, so the table's state order must match the values of
      // MWinTextureState.
      MWinTextureState st = static_cast<MWinTextureState>(s);
      // Colours address a standard button by number, while the style and extra calls above use its
      // id.
      char cok = is_std ? t->SetTextureButtonStateColourMultiplier(d.std_num, st, c[0], c[1], c[2], c[3])
                        : t->SetTextureButtonStateColourMultiplier(d.id, st, c[0], c[1], c[2], c[3]);
      if (!cok) {
        if (is_std) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set standard texbut colour <%s>", d.std_name);
        } else {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set colour <%s>", d.id);
        }
        ok = 0;
      }
    }
  }
  // The last step, the draw extra of "StdWhite", decides the end.
  if (!last_extra_ok) return 0;
  return ok;
}

char HeartsMWinSetMWinSettings(MWin* mwin) {
  if (!mwin) return 0;
  MWinSettings* s = mwin->GetSettings();
  s->shrink_text_to_fit = 1;
  s->choice_box_style = 0;
  struct Value {
    int field;
    float value;
  };
  static const Value kValues[] = {
      {7, 60},   {8, 20},    {9, 3},     {10, 3},   {15, 0},    {16, 0},  {17, 4.5f},
      {18, 0},   {19, 7.1f}, {21, 12},   {22, 12},  {23, 3},    {24, 14}, {25, 27.1f},
      {26, 12.3f}, {27, 24.8f}, {28, 13.7f}, {29, 17}, {30, 3},  {31, 3},  {32, 12},
      {33, 15.6f}, {34, 3},  {35, 12},   {36, 12},  {37, 3},    {38, 3},
  };
  // The handheld and tablet layouts are never selected in this build; they
  // take the desktop values so that every record stays consistent.
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    // The field number is resolved to a float inside the layout's record, so a new setting needs
    // only a pair in kValues.
    for (const Value& v : kValues) *MWinLayoutSettingsField(&s->layout_settings[l], v.field) = v.value;
  }
  // Called after the loop so that it sees the finished records.
  mwin->UpdateLayoutSettings();
  return 1;
}

#include "EngFont.h"

// A missing file name or font returns 0 silently; a font number other than 0 is logged as well.
char HeartsMWinCreateFontApart(int font_num, const char* file, EngFont* font) {
  if (!file || !file[0] || !font) return 0;
  if (font_num != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad font number %d", font_num);
    return 0;
  }
  EngFontCreationEffects effects{};
  effects.border = 2;
  effects.shadow_x = 7;
  effects.shadow_y = 6;
  effects.shadow_strength_first = 0;
  effects.shadow_strength_second = 0.7665f;
  effects.blur_passes_first = 3;
  effects.blur_passes_second = 2;
  // The effects must be set before the creation call, whose arguments do not carry them.
  font->SetCreationEffects(&effects);
  if (!font->CreateFromFontFile(file, 1, 144, 32, 32, 254, nullptr, 0, 0.160404f, 0.204889f,
                                1.000135f, 6.747f, 0, 0, 0, 0, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "EngFont::Create failed <Main>");
    return 0;
  }
  return 1;
}
