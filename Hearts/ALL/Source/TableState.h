// The table's fixed-size state block, saved byte for byte with a game: the
// game type, each seat's plate state, the table's main state, the status line,
// the pass block of the pass phase and the play record of the tricks.
#pragma once
#include <cstddef>

#include "Card.h"
#include "EngTypes.h"

enum {
  TABLE_MS_UNSET = 0,
  TABLE_MS_WAITING_TO_DEAL = 1,
  TABLE_MS_DEALING = 2,
  TABLE_MS_PASSING = 3,
  TABLE_MS_READY_TO_PLAY = 4,
  TABLE_MS_PLAYING = 5,
  TABLE_MS_GAME_OVER = 6,
};

enum {
  PASS_STATE_START = 1,
  PASS_STATE_CHOOSING = 2,
  PASS_STATE_DELIVERING = 3,
  PASS_STATE_SORTING = 4,
  PASS_STATE_DONE = 5,
};

enum {
  PLAY_STATE_NOT_SET = 0,
  PLAY_STATE_AT_ROUND_START = 1,
  PLAY_STATE_WAITING_TO_START_ROUND = 2,
  PLAY_STATE_DOING_ROUND = 3,
  PLAY_STATE_AT_ROUND_END = 4,
  PLAY_STATE_DONE = 5,
};

#pragma pack(push, 1)
struct PassSeatRecord {
  EngUInt8 delivery_step;
  EngUInt8 sorting_step;
  EngInt8 count;            // cards put into the pass pile
  CardBasic chosen[3];      // -1 where none
  EngInt8 anim_seat;
  CardBasic hand_list[17];
  EngUInt8 choose_step;
  EngUInt8 zero1[3];
  double send_time;         // engine time the local human's cards go out; 0 none
  EngUInt8 undo_step;       // 0 none, 1 asked for, 2 flying back
  EngUInt8 showing_step;
  EngUInt8 zero2[54];
};
struct PassBlock {
  PassSeatRecord seats[5];
  EngUInt8 phase;
  EngUInt8 zero1[39];
  EngInt8 raised;           // the local hand's raised card, -1 none
  EngUInt8 zero2[3];
  float raised_home[3];
};
struct PlaySeatRecord {
  char name[20];
  EngInt8 type;
  EngInt8 suit;
  EngInt8 rank;
  EngInt8 claim;
  EngInt8 moon;
  EngInt8 think;
};
struct PlayRecord {
  PlaySeatRecord seats[5];
  EngInt8 num_players;
  EngInt8 trick_num;
  EngInt8 cur_player;
  EngInt8 leader;
  EngInt8 winner;
  EngUInt8 play_state;
  EngUInt8 trick_state;
  EngUInt8 end_state;
};
struct TableSeatBytes {
  EngInt8 plate;        // 0 inactive, 1 active, 2 trick winner
  EngInt8 first_pass;   // hand cards drawn in the first pass, negative all
};
struct TableState {
  EngUInt8 game_type;   // 0 none, 1 local, 2 network
  TableSeatBytes seats[5];
  EngUInt8 game_over;
  EngUInt8 recorded_in_stats;  // the finished game is in the statistics file
  EngUInt8 main_state;
  EngUInt8 deal_step;   // 255 none, 0 armed, 2 animating
  char status[256];
  EngUInt8 reserved271[25];
  PassBlock pass;
  PlayRecord play;
  EngUInt8 reserved1050[6];
};
#pragma pack(pop)

static_assert(sizeof(PassSeatRecord) == 112, "pass seat record is 112 bytes");
static_assert(offsetof(PassSeatRecord, chosen) == 3, "layout");
static_assert(offsetof(PassSeatRecord, anim_seat) == 9, "layout");
static_assert(offsetof(PassSeatRecord, hand_list) == 10, "layout");
static_assert(offsetof(PassSeatRecord, choose_step) == 44, "layout");
static_assert(offsetof(PassSeatRecord, send_time) == 48, "layout");
static_assert(offsetof(PassSeatRecord, undo_step) == 56, "layout");
static_assert(offsetof(PassSeatRecord, showing_step) == 57, "layout");
static_assert(sizeof(PassBlock) == 616, "pass block is 616 bytes");
static_assert(offsetof(PassBlock, phase) == 560, "layout");
static_assert(offsetof(PassBlock, raised) == 600, "layout");
static_assert(offsetof(PassBlock, raised_home) == 604, "layout");
static_assert(sizeof(PlaySeatRecord) == 26, "play seat record is 26 bytes");
static_assert(sizeof(PlayRecord) == 138, "play record is 138 bytes");
static_assert(offsetof(PlayRecord, num_players) == 130, "layout");
static_assert(offsetof(PlayRecord, play_state) == 135, "layout");
static_assert(offsetof(PlayRecord, end_state) == 137, "layout");
static_assert(sizeof(TableState) == 1056, "TableState is 1,056 bytes");
static_assert(offsetof(TableState, game_over) == 11, "layout");
static_assert(offsetof(TableState, main_state) == 13, "layout");
static_assert(offsetof(TableState, deal_step) == 14, "layout");
static_assert(offsetof(TableState, status) == 15, "layout");
static_assert(offsetof(TableState, pass) == 296, "layout");
static_assert(offsetof(TableState, play) == 912, "layout");
