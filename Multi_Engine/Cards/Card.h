// Card identities and the small card records used in arrays, messages, saved
// games and the rules code, with the functions on arrays of CardBasic that
// carry a separate signed 8-bit count. The card library knows no game rules.
#pragma once
#include <cstddef>

#include "EngTypes.h"

typedef EngInt32 CardsSuit;  // -1 none, 0 hearts, 1 spades, 2 diamonds, 3 clubs
typedef EngInt32 CardsRank;  // -1 none, 0 back, 1 low ace, 2..13, 14 high ace

enum {
  CARDS_SUIT_NONE = -1,
  CARDS_SUIT_HEARTS = 0,
  CARDS_SUIT_SPADES = 1,
  CARDS_SUIT_DIAMONDS = 2,
  CARDS_SUIT_CLUBS = 3,
};

#pragma pack(push, 1)
struct CardBasic {
  EngInt8 suit;
  EngInt8 rank;
};
struct CardTiny {
  EngInt8 suit;
  EngInt8 rank;
  EngUInt8 deck;
};
struct CardFacedBasic {
  EngInt8 suit;
  EngInt8 rank;
  EngUInt8 face_up;
};

// The 140-byte saved form of one table card, little-endian, zero-filled.
struct CardCompact {
  EngInt8 suit;
  EngInt8 rank;
  EngUInt8 deck;
  EngUInt8 face_up;
  EngUInt8 two_sided;
  EngUInt8 zero1[3];
  float home_pos[3];
  float pos[3];
  float trailing_pos[3];
  float home_rot[3];
  float rot[3];
  float spare_vector[3];
  EngUInt8 scaled;
  EngUInt8 zero2[3];
  float scale[3];
  float h_gap_factor;
  float v_gap_factor;
  float h_jitter;
  float v_jitter;
  float random_angle;
  float extra_spacing_x;
  float extra_spacing_y;
  EngInt16 texture_num;
  EngUInt8 hidden;
  EngUInt8 selected;
  EngUInt8 spare_byte;
  EngUInt8 zero3[3];
  EngInt32 spare_word1;
  EngInt32 spare_word2;
};
#pragma pack(pop)

static_assert(sizeof(CardBasic) == 2, "CardBasic is 2 bytes");
static_assert(sizeof(CardTiny) == 3, "CardTiny is 3 bytes");
static_assert(sizeof(CardFacedBasic) == 3, "CardFacedBasic is 3 bytes");
static_assert(sizeof(CardCompact) == 140, "CardCompact is 140 bytes");
static_assert(offsetof(CardCompact, two_sided) == 4, "layout");
static_assert(offsetof(CardCompact, home_pos) == 8, "layout");
static_assert(offsetof(CardCompact, pos) == 20, "layout");
static_assert(offsetof(CardCompact, trailing_pos) == 32, "layout");
static_assert(offsetof(CardCompact, home_rot) == 44, "layout");
static_assert(offsetof(CardCompact, rot) == 56, "layout");
static_assert(offsetof(CardCompact, spare_vector) == 68, "layout");
static_assert(offsetof(CardCompact, scaled) == 80, "layout");
static_assert(offsetof(CardCompact, scale) == 84, "layout");
static_assert(offsetof(CardCompact, h_gap_factor) == 96, "layout");
static_assert(offsetof(CardCompact, v_gap_factor) == 100, "layout");
static_assert(offsetof(CardCompact, h_jitter) == 104, "layout");
static_assert(offsetof(CardCompact, v_jitter) == 108, "layout");
static_assert(offsetof(CardCompact, random_angle) == 112, "layout");
static_assert(offsetof(CardCompact, extra_spacing_x) == 116, "layout");
static_assert(offsetof(CardCompact, extra_spacing_y) == 120, "layout");
static_assert(offsetof(CardCompact, texture_num) == 124, "layout");
static_assert(offsetof(CardCompact, hidden) == 126, "layout");
static_assert(offsetof(CardCompact, selected) == 127, "layout");
static_assert(offsetof(CardCompact, spare_byte) == 128, "layout");
static_assert(offsetof(CardCompact, spare_word1) == 132, "layout");
static_assert(offsetof(CardCompact, spare_word2) == 136, "layout");

// Face texture number: suit * 14 + rank with the high ace counted as 1; -1 for
// a rank below 1; an invalid suit or rank logs "Invalid suit/rank [%d/%d]".
EngInt16 CardsGetNumberFromSuitAndRank(CardsSuit suit, CardsRank rank);

// Rank values indexed by rank (-1 to 14); any other rank gives 0.
int CardsGetRankValueAces1(CardsRank rank);
int CardsGetRankValueAces1Courts10(CardsRank rank);

// Small record helpers; 1 on success, 0 with a log line on bad arguments.
char CardsSetCardTiny(CardTiny* card, CardsSuit suit, CardsRank rank, char deck);
char CardsCopyCardTiny(CardTiny* to, const CardTiny* from);
char CardsSwapCardsTiny(CardTiny* a, CardTiny* b);
char CardsCopyCardBasic(CardBasic* to, const CardBasic* from);
char CardsCopyCardFacedBasic(CardFacedBasic* to, const CardFacedBasic* from);

// Letters: "hsdc" for suits, "a23456789TJQKA" for ranks 1..14, '?' otherwise.
char CardsGetSuitAsChar(CardsSuit suit);
char CardsGetRankAsChar(CardsRank rank);
// Rank letter, suit letter and terminator into out (at least 3 characters);
// a null card gives the constant "??". The one-argument form writes a static
// buffer that the next call overwrites.
const char* CardsGetCardBasicAsString(const CardBasic* card, char* out);
const char* CardsGetCardBasicAsString(const CardBasic* card);
// As above but '-' for -1 (display texts).
const char* CardsGetCardBasicDisplayString(const CardBasic* card);

// Arrays of CardBasic with a signed 8-bit count.
char CardsIsCardBasicInCardBasicGroup(const CardBasic* group, signed char count, const CardBasic* card);
char CardsAddCardBasicToCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count, int max);
// Removes the last entry equal in suit and rank.
char CardsRemoveCardBasicFromCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count);
char CardsCopyCardBasicGroup(CardBasic* to, signed char* to_count, const CardBasic* from, signed char count);
// One info line: label, name, count and the cards.
char CardsPrintCardGroup(const char* label, const char* name, const CardBasic* group, signed char count,
                         char skip_if_empty);
