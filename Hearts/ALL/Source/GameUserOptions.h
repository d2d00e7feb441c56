// The loaded player's options that the table's surroundings read (effects,
// corners, clock, score box), copied out of the player record in one place,
// so the score views, corners and effects run without a player too (tests,
// the table before the player screens): then the defaults of a new player
// apply.
#pragma once
#include "EngTypes.h"

class Game;

struct GameTableUserOptions {
  int effects;               // 0 pictures and sounds, 1 pictures, 2 sounds, 3 neither
  char card_sounds;
  char show_time;
  char time_format;          // 0 "h:mm:ss", else "h:mm"
  char show_clock;
  char hide_menu;            // the corners hide themselves
  char scores_always_shown;
  float corner_opacity;
  int battery_show;          // 0..5, 5 never
  int battery_warning;       // percent
  int battery_alpha;         // percent
};

// 1 with a loaded player's options, 0 with the defaults.
char GameGetTableUserOptions(Game* game, GameTableUserOptions* out);
// The loaded player's stored game seconds and time format, for the game
// clock; 0 (and nulls) without a player.
char GameGetUserClockFields(Game* game, EngUInt32** seconds, const EngUInt8** format);
// Sets the loaded player's scores-always-shown option (nothing without a player).
void GameSetScoresAlwaysShown(Game* game, char on);
