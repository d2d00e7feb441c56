// A deck's look: the geometry and colours the face generator composes with
// (CardsGenSettings, a fixed 204-byte record that travels byte for byte) and
// the element choices of the deck generator (CardsDeckChoices), with their
// default tables.
#pragma once
#include <cstddef>

#include "EngTypes.h"

struct CardsGenSettings {
  float fade_level;
  EngInt8 use_base_col;
  float base_col[3];
  float court_w, court_h, court_x, court_y;
  EngInt8 court_mirrored;
  EngInt8 court_trans;
  EngInt8 add_pips_to_courts;
  float court_pips_x, court_pips_y, court_pips_w, court_pips_h;
  EngInt32 num_aces_pics;
  EngInt8 aces_center_pip;
  float ace_pip_offsets[4];
  float hearts_col[3];
  float diamonds_col[3];
  float spades_col[3];
  float clubs_col[3];
  EngInt8 unused[2];
  EngInt8 suits_no_colours;
  EngInt8 suits_trans;
  EngInt32 ranks_on;
  float rank_x, rank_y, rank_w, rank_h;
  EngInt8 rank_trans;
  EngInt32 main_pips_on;
  float main_pip_w, main_pip_h;
  float main_pips_w, main_pips_h;
  float main_pips_x, main_pips_y;
  EngInt32 side_pips_on;
  float side_x, side_y, side_w, side_h;
};

enum { CARDS_GEN_SETTINGS_SIZE = 204 };

// The ranges a deck's look may take, checked wherever a value is read from a
// file or a record: a position, size, spread or fade is a factor of the card's
// measures within -16..16 (the deck generator offers -1..5), a colour channel
// lies in 0..1. NaN and infinities are outside every range. The face
// generator turns these factors into pixels; values beyond them could only
// come from damage.
char CardsGenSettingsFactorOk(float value);
char CardsGenSettingsColourOk(const float rgb[3]);

// The 204-byte little-endian image with its padding zeroed, field by field.
void CardsGenSettingsToBytes(const CardsGenSettings* s, EngUInt8 out[CARDS_GEN_SETTINGS_SIZE]);
// Reads the image. Every float outside its range takes the default's value
// (m_default_gen_settings); 1 when none had to, else 0 with a log line.
char CardsGenSettingsFromBytes(CardsGenSettings* s, const EngUInt8 in[CARDS_GEN_SETTINGS_SIZE]);

struct CardsDeckChoices {
  EngInt32 base_type, suits_type, ranks_type, aces_type;
  EngInt32 kings_type, queens_type, jacks_type;
  EngInt32 shape, base, suits, ranks, aces;
  EngInt32 kings, queens, jacks;
  EngInt8 aces_have_center_pip;
};

extern const CardsGenSettings m_default_gen_settings;
extern const CardsDeckChoices m_default_deck_settings;
