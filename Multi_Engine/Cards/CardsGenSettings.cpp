// The deck look records: defaults and the 204-byte image.
#include "CardsGenSettings.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMath.h"

// Holds the default look of a deck and turns a look into a fixed byte image and back. Writing and
// reading use the same offsets and low-byte-first numbers, so the image does not depend on the
// machine's byte order or struct padding. After reading, the floats are checked through a table of
// their positions, and bad ones are replaced from the defaults. The two range tests also serve the
// deck text file loader. These initialisers go by position, so they must follow the field order of
// the struct.
const CardsGenSettings m_default_gen_settings = {
    0.0f, 0, {1, 1, 1}, 0.5f, 0.742f, 0.0f, 0.0f, 0, 0, 1, 0.1f, 0.1f, 1.0f, 1.0f, 0, 0, {0, 0, 0, 0},
    {1.0f, 0.3f, 0.2f}, {0.23f, 0.45f, 0.16f}, {0.1f, 0.13f, 0.13f}, {0.2f, 0.24f, 0.43f}, {1, 1}, 0, 0, 1,
    0.1f, 0.05f, 1.0f, 1.0f, 0, 1, 1.0f, 1.0f, 0.85f, 1.0f, 0.0f, 0.0f, 2, 0.16f, 0.15f, 1.0f, 1.0f};

// Zero means a standard element for the type fields and the first list entry for the name fields,
// which is why the element lists are sorted with the preferred name on top.
const CardsDeckChoices m_default_deck_settings = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {
// Little-endian field writers and readers at fixed offsets.
void PutU32(EngUInt8* p, EngUInt32 v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; i++) p[i] = static_cast<EngUInt8>(v >> (8 * i));
}
EngUInt32 GetU32(const EngUInt8* p) {
  // Each byte is widened before the shift, as a byte of 128 or more shifted by 24 would not fit a
  // signed int.
  return static_cast<EngUInt32>(p[0]) | static_cast<EngUInt32>(p[1]) << 8 | static_cast<EngUInt32>(p[2]) << 16 |
         static_cast<EngUInt32>(p[3]) << 24;
}
void PutF(EngUInt8* p, float f) {
  EngUInt32 v;
  // Copies the bit pattern, so a float comes back exactly as it was written.
  memcpy(&v, &f, 4);
  PutU32(p, v);
}
float GetF(const EngUInt8* p) {
  EngUInt32 v = GetU32(p);
  float f;
  memcpy(&f, &v, 4);
  return f;
}
void PutFs(EngUInt8* p, const float* f, int n) {
  for (int i = 0; i < n; i++) PutF(p + 4 * i, f[i]);
}
void GetFs(const EngUInt8* p, float* f, int n) {
  for (int i = 0; i < n; i++) f[i] = GetF(p + 4 * i);
}
}  // namespace

namespace {
// The limit applies to both signs, and to each float that is not a colour.
const float kFactorLimit = 16.0f;

// Every float of the record: where it is, how many, and whether a colour.
struct FloatField {
  // The offset of the first float of a run; the count - 1 floats after it must follow without a
  // gap.
  size_t offset;
  int count;
  bool colour;
};
// A new float in CardsGenSettings needs an entry here, or it is read back unchecked. The asserts
// below guard the runs made of separately named fields.
const FloatField kFloatFields[] = {
    {offsetof(CardsGenSettings, fade_level), 1, false},      {offsetof(CardsGenSettings, base_col), 3, true},
    {offsetof(CardsGenSettings, court_w), 4, false},         {offsetof(CardsGenSettings, court_pips_x), 4, false},
    {offsetof(CardsGenSettings, ace_pip_offsets), 4, false}, {offsetof(CardsGenSettings, hearts_col), 3, true},
    {offsetof(CardsGenSettings, diamonds_col), 3, true},     {offsetof(CardsGenSettings, spades_col), 3, true},
    {offsetof(CardsGenSettings, clubs_col), 3, true},        {offsetof(CardsGenSettings, rank_x), 4, false},
    {offsetof(CardsGenSettings, main_pip_w), 6, false},      {offsetof(CardsGenSettings, side_x), 4, false},
};
// Four floats in a row put the last one 3 * 4 = 12 bytes after the first; the six main pip floats
// give 5 * 4 = 20.
static_assert(offsetof(CardsGenSettings, court_y) == offsetof(CardsGenSettings, court_w) + 12, "court floats adjoin");
static_assert(offsetof(CardsGenSettings, court_pips_h) == offsetof(CardsGenSettings, court_pips_x) + 12,
              "court pip floats adjoin");
static_assert(offsetof(CardsGenSettings, rank_h) == offsetof(CardsGenSettings, rank_x) + 12, "rank floats adjoin");
static_assert(offsetof(CardsGenSettings, main_pips_y) == offsetof(CardsGenSettings, main_pip_w) + 20,
              "main pip floats adjoin");
static_assert(offsetof(CardsGenSettings, side_h) == offsetof(CardsGenSettings, side_x) + 12, "side floats adjoin");

// Steps in bytes, hence the cast to char first. The offset must be that of a float field.
float* FloatAt(CardsGenSettings* s, size_t offset) {
  return reinterpret_cast<float*>(reinterpret_cast<char*>(s) + offset);
}
}  // namespace

char CardsGenSettingsFactorOk(float value) { return EngMathIsInRange(value, -kFactorLimit, kFactorLimit); }

// All three parts must lie in 0 to 1; a single bad one refuses the colour.
char CardsGenSettingsColourOk(const float rgb[3]) {
  for (int i = 0; i < 3; i++)
    if (!EngMathIsInRange(rgb[i], 0.0f, 1.0f)) return 0;
  return 1;
}

void CardsGenSettingsToBytes(const CardsGenSettings* s, EngUInt8 out[CARDS_GEN_SETTINGS_SIZE]) {
  // Some bytes belong to no field, such as 5 to 7, 39 and 61 to 63. Clearing them first makes
  // equal settings give equal images.
  memset(out, 0, CARDS_GEN_SETTINGS_SIZE);
  PutF(out + 0, s->fade_level);
  out[4] = static_cast<EngUInt8>(s->use_base_col);
  PutFs(out + 8, s->base_col, 3);
  PutF(out + 20, s->court_w);
  PutF(out + 24, s->court_h);
  PutF(out + 28, s->court_x);
  PutF(out + 32, s->court_y);
  out[36] = static_cast<EngUInt8>(s->court_mirrored);
  out[37] = static_cast<EngUInt8>(s->court_trans);
  out[38] = static_cast<EngUInt8>(s->add_pips_to_courts);
  PutF(out + 40, s->court_pips_x);
  PutF(out + 44, s->court_pips_y);
  PutF(out + 48, s->court_pips_w);
  PutF(out + 52, s->court_pips_h);
  PutU32(out + 56, static_cast<EngUInt32>(s->num_aces_pics));
  out[60] = static_cast<EngUInt8>(s->aces_center_pip);
  PutFs(out + 64, s->ace_pip_offsets, 4);
  PutFs(out + 80, s->hearts_col, 3);
  PutFs(out + 92, s->diamonds_col, 3);
  PutFs(out + 104, s->spades_col, 3);
  PutFs(out + 116, s->clubs_col, 3);
  out[128] = static_cast<EngUInt8>(s->unused[0]);
  out[129] = static_cast<EngUInt8>(s->unused[1]);
  out[130] = static_cast<EngUInt8>(s->suits_no_colours);
  out[131] = static_cast<EngUInt8>(s->suits_trans);
  PutU32(out + 132, static_cast<EngUInt32>(s->ranks_on));
  PutF(out + 136, s->rank_x);
  PutF(out + 140, s->rank_y);
  PutF(out + 144, s->rank_w);
  PutF(out + 148, s->rank_h);
  out[152] = static_cast<EngUInt8>(s->rank_trans);
  PutU32(out + 156, static_cast<EngUInt32>(s->main_pips_on));
  PutF(out + 160, s->main_pip_w);
  PutF(out + 164, s->main_pip_h);
  PutF(out + 168, s->main_pips_w);
  PutF(out + 172, s->main_pips_h);
  PutF(out + 176, s->main_pips_x);
  PutF(out + 180, s->main_pips_y);
  PutU32(out + 184, static_cast<EngUInt32>(s->side_pips_on));
  PutF(out + 188, s->side_x);
  PutF(out + 192, s->side_y);
  PutF(out + 196, s->side_w);
  PutF(out + 200, s->side_h);
}

// Fills the whole record first and checks afterwards. On a result of 0 the record is still
// complete, with defaults in place of the bad floats. The integer and flag fields are taken as
// they are.
char CardsGenSettingsFromBytes(CardsGenSettings* s, const EngUInt8 in[CARDS_GEN_SETTINGS_SIZE]) {
  s->fade_level = GetF(in + 0);
  s->use_base_col = static_cast<EngInt8>(in[4]);
  GetFs(in + 8, s->base_col, 3);
  s->court_w = GetF(in + 20);
  s->court_h = GetF(in + 24);
  s->court_x = GetF(in + 28);
  s->court_y = GetF(in + 32);
  s->court_mirrored = static_cast<EngInt8>(in[36]);
  s->court_trans = static_cast<EngInt8>(in[37]);
  s->add_pips_to_courts = static_cast<EngInt8>(in[38]);
  s->court_pips_x = GetF(in + 40);
  s->court_pips_y = GetF(in + 44);
  s->court_pips_w = GetF(in + 48);
  s->court_pips_h = GetF(in + 52);
  s->num_aces_pics = static_cast<EngInt32>(GetU32(in + 56));
  s->aces_center_pip = static_cast<EngInt8>(in[60]);
  GetFs(in + 64, s->ace_pip_offsets, 4);
  GetFs(in + 80, s->hearts_col, 3);
  GetFs(in + 92, s->diamonds_col, 3);
  GetFs(in + 104, s->spades_col, 3);
  GetFs(in + 116, s->clubs_col, 3);
  s->unused[0] = static_cast<EngInt8>(in[128]);
  s->unused[1] = static_cast<EngInt8>(in[129]);
  s->suits_no_colours = static_cast<EngInt8>(in[130]);
  s->suits_trans = static_cast<EngInt8>(in[131]);
  s->ranks_on = static_cast<EngInt32>(GetU32(in + 132));
  s->rank_x = GetF(in + 136);
  s->rank_y = GetF(in + 140);
  s->rank_w = GetF(in + 144);
  s->rank_h = GetF(in + 148);
  s->rank_trans = static_cast<EngInt8>(in[152]);
  s->main_pips_on = static_cast<EngInt32>(GetU32(in + 156));
  s->main_pip_w = GetF(in + 160);
  s->main_pip_h = GetF(in + 164);
  s->main_pips_w = GetF(in + 168);
  s->main_pips_h = GetF(in + 172);
  s->main_pips_x = GetF(in + 176);
  s->main_pips_y = GetF(in + 180);
  s->side_pips_on = static_cast<EngInt32>(GetU32(in + 184));
  s->side_x = GetF(in + 188);
  s->side_y = GetF(in + 192);
  s->side_w = GetF(in + 196);
  s->side_h = GetF(in + 200);
  int replaced = 0;
  // A copy is needed because FloatAt takes a pointer to a record that is not const.
  CardsGenSettings defaults = m_default_gen_settings;
  for (const FloatField& f : kFloatFields) {
    float* v = FloatAt(s, f.offset);
    const float* d = FloatAt(&defaults, f.offset);
    for (int i = 0; i < f.count; i++) {
      // Checked float by float: of a colour 0.2, 1.5, 0.4 just the middle part is replaced,
      // whereas the text loader refuses such a colour whole.
      const char ok = f.colour ? EngMathIsInRange(v[i], 0.0f, 1.0f) : CardsGenSettingsFactorOk(v[i]);
      if (ok) continue;
      v[i] = d[i];
      replaced++;
    }
  }
  if (replaced) DebugErrorAlt(__PRETTY_FUNCTION__, "%d value(s) out of range: the defaults are used.", replaced);
  return replaced ? 0 : 1;
}
