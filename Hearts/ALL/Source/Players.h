// The seats and computer opponents of a player's games (GamePlayers, kept in
// the player's options and copied into saved games) and the table of the
// seventeen computer personas whose pictures, levels and thinking speeds the
// computer seats take.
#pragma once
#include "EngTypes.h"
#include "UserInfo.h"

class EngTexture;

enum { PLAYERS_NUM_PERSONAS = 17, PLAYERS_MAX_COMPUTERS = 5 };

#pragma pack(push, 1)
struct AiPlayer {
  char letter;           // the picture file is this letter and ".png"
  char first_name[16];
  char last_name[16];
  char country[3];
  EngInt8 level;
  EngInt8 ai_level;
  EngInt8 speed;         // thinking speed 2..7
};
#pragma pack(pop)
static_assert(sizeof(AiPlayer) == 39, "a persona record is 39 bytes");

// The computer players of a network game by the number of humans 1..5.
struct MpComputerPlayers {
  EngUInt8 count[5];
};

// 4 seats against personas 4, 1, 3, 8, 9; null logs "Bad parameters.".
void PlayersSetDefaultSettings(GamePlayers* players);
// Brings a players record read from a profile into range: a seat count
// outside 3..4 and persona indexes above 16 are clamped, each with a logged
// error. 1 when the record was already sound, 0 when something was changed
// (or for null).
char PlayersCheckSettings(GamePlayers* players);
// 3, 2, 1, 0, 0; null logs "Bad parameters.".
void PlayersSetDefaultNumComputerPlayersForMpGames(MpComputerPlayers* counts);
// The persona record, null outside 0..16.
const AiPlayer* PlayersGetAiPlayer(int persona);
// The persona's picture file name ("<letter>.png") into out; 0 outside 0..16.
char PlayersGetAiPictureFilename(int persona, char* out, int size);
// Loads the persona's picture into tex (freed first when already loaded).
char PlayersLoadAiTexture(int persona, EngTexture* tex);
