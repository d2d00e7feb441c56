// Card groups: the saved form of a group (CardGroupCompact) and its
// validation, full-deck filling and the two shuffles on CardBasic arrays.
// The game server deals with these; the table groups with their layouts build
// on the same record.
#pragma once
#include <cstddef>

#include "Card.h"

enum { CARDS_GROUP_MAX_CARDS = 156 };

#pragma pack(push, 1)
// The 21,964-byte saved form of a group, little-endian, zero-filled.
struct CardGroupCompact {
  char name[16];
  EngUInt8 setup;
  EngUInt8 max_render_y_set;
  EngUInt8 zero1[2];
  float max_render_y;
  float relative_y_extent;
  EngUInt8 max_render_x_set;
  EngUInt8 zero2[3];
  float max_render_x;
  float relative_x_extent;
  EngInt16 num_cards;
  EngInt16 max_cards;
  float pos[3];
  float stack_height;
  EngInt32 align_type;
  float angle;
  float fan[4];
  float face_up_gap;
  float face_down_gap;
  EngInt16 cards_for_spacing;
  EngUInt8 draw_space;
  EngInt8 handheld_space_picture;
  EngInt32 tag1;
  EngInt32 tag2;
  EngInt32 tag3;
  EngInt16 space_model_num;
  EngUInt8 layout_flag;
  EngUInt8 h_limit_active;
  float h_limit;
  EngUInt8 v_limit_active;
  EngUInt8 zero3[3];
  float v_limit;
  CardCompact cards[CARDS_GROUP_MAX_CARDS];
};
#pragma pack(pop)

static_assert(sizeof(CardGroupCompact) == 21964, "CardGroupCompact is 21,964 bytes");
static_assert(offsetof(CardGroupCompact, setup) == 16, "layout");
static_assert(offsetof(CardGroupCompact, max_render_y_set) == 17, "layout");
static_assert(offsetof(CardGroupCompact, max_render_y) == 20, "layout");
static_assert(offsetof(CardGroupCompact, relative_y_extent) == 24, "layout");
static_assert(offsetof(CardGroupCompact, max_render_x_set) == 28, "layout");
static_assert(offsetof(CardGroupCompact, max_render_x) == 32, "layout");
static_assert(offsetof(CardGroupCompact, relative_x_extent) == 36, "layout");
static_assert(offsetof(CardGroupCompact, num_cards) == 40, "layout");
static_assert(offsetof(CardGroupCompact, max_cards) == 42, "layout");
static_assert(offsetof(CardGroupCompact, pos) == 44, "layout");
static_assert(offsetof(CardGroupCompact, stack_height) == 56, "layout");
static_assert(offsetof(CardGroupCompact, align_type) == 60, "layout");
static_assert(offsetof(CardGroupCompact, angle) == 64, "layout");
static_assert(offsetof(CardGroupCompact, fan) == 68, "layout");
static_assert(offsetof(CardGroupCompact, face_up_gap) == 84, "layout");
static_assert(offsetof(CardGroupCompact, face_down_gap) == 88, "layout");
static_assert(offsetof(CardGroupCompact, cards_for_spacing) == 92, "layout");
static_assert(offsetof(CardGroupCompact, draw_space) == 94, "layout");
static_assert(offsetof(CardGroupCompact, handheld_space_picture) == 95, "layout");
static_assert(offsetof(CardGroupCompact, tag1) == 96, "layout");
static_assert(offsetof(CardGroupCompact, tag2) == 100, "layout");
static_assert(offsetof(CardGroupCompact, tag3) == 104, "layout");
static_assert(offsetof(CardGroupCompact, space_model_num) == 108, "layout");
static_assert(offsetof(CardGroupCompact, layout_flag) == 110, "layout");
static_assert(offsetof(CardGroupCompact, h_limit_active) == 111, "layout");
static_assert(offsetof(CardGroupCompact, h_limit) == 112, "layout");
static_assert(offsetof(CardGroupCompact, v_limit_active) == 116, "layout");
static_assert(offsetof(CardGroupCompact, v_limit) == 120, "layout");
static_assert(offsetof(CardGroupCompact, cards) == 124, "layout");

// Checks counts and the cards below the count (suit 0-3, rank 1-14); logs
// the first fault and returns 0.
char CardGroup_IsCompactCardGroupOK(const CardGroupCompact* group);

// Fills 52 or 104 cards in deck order (hearts, spades, diamonds, clubs; ace,
// 2..king within a suit; the ace as 14 when aces_high).
char CardGroup_FillAFullDeckOrDecks(CardBasic* cards, int count, char aces_high);

// Fisher-Yates from the end with EngRandomUnsigned. Unless keep_random_state,
// eng_random_main is re-seeded first: from seed with use_seed, else from the
// system. Fewer than 2 cards: nothing happens.
char CardGroup_ShuffleNew(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state);
// The older shuffle: 70,000 random exchanges.
char CardGroup_ShuffleOld(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state);
