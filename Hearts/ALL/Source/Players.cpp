/*
 * Supplies the defaults for a player's seats, repairs seat settings that are out of range, and
 * looks up the fixed table of computer personas. The picture functions build on the lookup: a
 * persona number becomes a record, its letter a file name, and the file a texture. A number
 * outside the table yields null from the lookup, which the other two turn into a return of 0.
 */
#include "Players.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngTexture.h"

namespace {
// A persona's number is its position in this table, and settings store that number, so reordering
// the rows would change the opponents of existing settings.
const AiPlayer kAiPlayers[PLAYERS_NUM_PERSONAS] = {
    {'q', "Shane", "Whitlock", "AU", 5, 1, 5},  {'c', "Rafael", "Moreira", "BR", 5, 1, 6},
    {'a', "Harriet", "Pembury", "GB", 5, 1, 4}, {'v', "Elodie", "Marchand", "FR", 5, 1, 5},
    {'x', "Duke", "Callahan", "US", 5, 1, 3},   {'k', "Siobhan", "Kearney", "IE", 4, 1, 6},
    {'i', "Marie", "Tremblay", "CA", 4, 1, 3},  {'b', "Klaus", "Brenner", "DE", 4, 1, 2},
    {'g', "Astrid", "Lindqvist", "SE", 4, 1, 3}, {'t', "Pieter", "Vermeulen", "BE", 4, 1, 4},
    {'y', "Joana", "Carvalho", "PT", 4, 1, 7},  {'h', "Walt", "Hendricks", "US", 4, 1, 5},
    {'e', "Nigel", "Ashworth", "GB", 3, 1, 4},  {'n', "Haruto", "Sakamoto", "JP", 3, 1, 2},
    {'s', "Lucia", "Restrepo", "CO", 3, 1, 6},  {'f', "Franco", "Bellini", "IT", 3, 1, 7},
    {'l', "Ola", "Bot", "G3", 3, 1, 5},
};
const EngUInt8 kDefaultMpComputers[5] = {3, 2, 1, 0, 0};
}  // namespace

void PlayersSetDefaultSettings(GamePlayers* players) {
  if (!players) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  UserInfoSetDefaultPlayers(players);
}

char PlayersCheckSettings(GamePlayers* players) {
  if (!players) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  char ok = 1;
  if (players->num_seats < 3 || players->num_seats > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players %d.", players->num_seats);
    // Clamps to the nearer bound: 2 becomes 3, and 7 becomes 4.
    players->num_seats = players->num_seats < 3 ? 3 : 4;
    ok = 0;
  }
  for (int seat = 0; seat < PLAYERS_MAX_COMPUTERS; seat++) {
    if (players->persona[seat] < PLAYERS_NUM_PERSONAS) continue;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad persona %d for seat %d.", players->persona[seat], seat);
    // A number past the end falls back to the last persona, 16.
    players->persona[seat] = PLAYERS_NUM_PERSONAS - 1;
    ok = 0;
  }
  return ok;
}

void PlayersSetDefaultNumComputerPlayersForMpGames(MpComputerPlayers* counts) {
  if (!counts) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  memcpy(counts->count, kDefaultMpComputers, sizeof(kDefaultMpComputers));
}

const AiPlayer* PlayersGetAiPlayer(int persona) {
  if (persona < 0 || persona >= PLAYERS_NUM_PERSONAS) return nullptr;
  return &kAiPlayers[persona];
}

char PlayersGetAiPictureFilename(int persona, char* out, int size) {
  const AiPlayer* p = PlayersGetAiPlayer(persona);
  // Six characters are the least that fit: the letter, ".png" and the closing zero.
  if (!p || !out || size < 6) return 0;
  snprintf(out, static_cast<size_t>(size), "%c.png", p->letter);
  return 1;
}

char PlayersLoadAiTexture(int persona, EngTexture* tex) {
  if (!tex) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No tex.");
    return 0;
  }
  char name[256];
  if (!PlayersGetAiPictureFilename(persona, name, sizeof(name))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad persona %d.", persona);
    return 0;
  }
  // The old texture is destroyed before Create, so one object can be reused for another persona.
  if (tex->IsOk()) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Warning: Texture was already loaded.");
    tex->Destroy();
  }
  tex->Create();
  return tex->LoadFromPngFile(name, 1, 2);
}

