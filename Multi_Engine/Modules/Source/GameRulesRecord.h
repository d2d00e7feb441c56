// The 17-byte rules record of one game of Hearts. The player's record keeps
// the local game's rules and the network game's rules in this form, and the
// game reads them through the queries of its rules module.
#pragma once
#include <cstddef>

#include "EngTypes.h"

#pragma pack(push, 1)
struct GameRules {
  EngUInt8 game_length;     // 0, 1, 2: 200/350/500 with pip values, 50/75/100 without
  EngUInt8 pip_values;      // 0 "Standard", 1 "Spot": hearts score their rank, the queen 25
  EngUInt8 hearts_broken;   // a breaking card may not be led until one is taken
  EngUInt8 qs_breaks;       // the queen of spades breaks hearts too
  EngUInt8 bonus_card;      // 0 "Off", 1 "Jack D.", 2 "Ten D." (-10)
  EngUInt8 points_first;    // point cards may be played in the first trick
  EngUInt8 starter;         // 0 "Two of Clubs", 1 "Player on Dealer's Left"
  EngUInt8 passing;         // 0 "Alternate", 1 "Left", 2 "Right"
  EngUInt8 moon;            // 0 "Old Moon" (give), 1 "New Moon" (reduce own), 2 "Ask"
  EngUInt8 spare[8];
};
#pragma pack(pop)
static_assert(sizeof(GameRules) == 17, "GameRules is 17 bytes");
static_assert(offsetof(GameRules, moon) == 8, "layout");
