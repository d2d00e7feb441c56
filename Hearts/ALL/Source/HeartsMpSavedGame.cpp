#include "HeartsMpSavedGame.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"

namespace {
const size_t kPlayersOffset = 4;
const size_t kRoomVarsOffset = 8;
const int kNameSize = 64;
static_assert(kNameSize + 4 == HEARTS_MP_SAVED_GAME_PLAYER_SIZE, "a saved player is its name, user id and 2 bytes");
static_assert(kRoomVarsOffset + HEARTS_MP_ROOM_VARS_SIZE <= HEARTS_MP_SAVED_GAME_VARS_OFFSET, "layout");
}  // namespace

void HeartsMpSavedGameWrite(const HeartsMpSavedGame& game, unsigned char out[HEARTS_MP_SAVED_GAME_SIZE]) {
  memset(out, 0, HEARTS_MP_SAVED_GAME_SIZE);
  MpPgWriteBE32(out, HEARTS_MP_SAVED_GAME_VERSION);
  out[kPlayersOffset] = static_cast<unsigned char>(game.players);
  HeartsMpRoomVarsWrite(game.room, out + kRoomVarsOffset);
  GameServerVars vars = game.vars;
  GameServer_ConvertVarsForNetwork(&vars, 1);
  memcpy(out + HEARTS_MP_SAVED_GAME_VARS_OFFSET, &vars, sizeof(vars));
  for (int p = 0; p < game.players && p < HEARTS_MP_SAVED_GAME_MAX_PLAYERS; p++) {
    unsigned char* at = out + HEARTS_MP_SAVED_GAME_PLAYERS_OFFSET + p * HEARTS_MP_SAVED_GAME_PLAYER_SIZE;
    strncpy(reinterpret_cast<char*>(at), game.player[p].name, kNameSize - 1);
    at[kNameSize] = static_cast<unsigned char>(game.player[p].user_id >> 8);
    at[kNameSize + 1] = static_cast<unsigned char>(game.player[p].user_id);
  }
}

char HeartsMpSavedGameRead(const void* data, size_t length, int players, HeartsMpSavedGame* out) {
  const char* func = __PRETTY_FUNCTION__;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || !out || (length != HEARTS_MP_SAVED_GAME_SIZE && length != HEARTS_MP_SAVED_GAME_FIRST_SIZE)) {
    DebugErrorAlt(func, "Saved network game refused: %zu bytes, not %d.", length, HEARTS_MP_SAVED_GAME_SIZE);
    return 0;
  }
  const EngUInt32 version = MpPgReadBE32(p);
  const EngUInt32 expected =
      length == HEARTS_MP_SAVED_GAME_SIZE ? HEARTS_MP_SAVED_GAME_VERSION : HEARTS_MP_SAVED_GAME_FIRST_VERSION;
  if (version != expected) {
    DebugErrorAlt(func, "Saved network game refused: version %u in %zu bytes.", version, length);
    return 0;
  }
  HeartsMpSavedGame game;
  memset(&game, 0, sizeof(game));
  game.players = p[kPlayersOffset];
  if (game.players < 1 || game.players > 4 || (players >= 0 && game.players != players)) {
    DebugErrorAlt(func, "Saved network game refused: saved by %d players, the room has %d.", game.players, players);
    return 0;
  }
  if (!HeartsMpRoomVarsRead(p + kRoomVarsOffset, HEARTS_MP_ROOM_VARS_SIZE, game.players, &game.room)) {
    DebugErrorAlt(func, "Saved network game refused: bad room settings.");
    return 0;
  }
  memcpy(&game.vars, p + HEARTS_MP_SAVED_GAME_VARS_OFFSET, sizeof(game.vars));
  if (game.vars.valid != 1) {
    DebugErrorAlt(func, "Saved network game refused: no game state.");
    return 0;
  }
  GameServer_ConvertVarsForNetwork(&game.vars, 0);
  if (game.vars.network_version != GS_NETWORK_VERSION) {
    DebugErrorAlt(func, "Saved network game refused: network version %d.", game.vars.network_version);
    return 0;
  }
  GameStateCheck check;
  if (!GameServer_AreVarsSound(&game.vars, &check)) {
    DebugErrorAlt(func, "Saved network game refused: bad %s.", check.Why());
    return 0;
  }
  if (game.vars.num_players != game.room.seats) {
    DebugErrorAlt(func, "Saved network game refused: %d seats in the state, %d in the settings.",
                  game.vars.num_players, game.room.seats);
    return 0;
  }
  // Only a game under way can be resumed: one that is over, broken or not
  // yet dealt has nothing to continue.
  if (game.vars.game_over || game.vars.main_state < GS_MS_DEALING || game.vars.main_state > GS_MS_HAND_DONE) {
    DebugErrorAlt(func, "Saved network game refused: state %d, game over %d.", game.vars.main_state,
                  game.vars.game_over);
    return 0;
  }
  game.has_players = length == HEARTS_MP_SAVED_GAME_SIZE;
  for (int i = 0; game.has_players && i < game.players; i++) {
    const unsigned char* at = p + HEARTS_MP_SAVED_GAME_PLAYERS_OFFSET + i * HEARTS_MP_SAVED_GAME_PLAYER_SIZE;
    const size_t n = strnlen(reinterpret_cast<const char*>(at), kNameSize);
    if (n == 0 || n == static_cast<size_t>(kNameSize)) {
      DebugErrorAlt(func, "Saved network game refused: bad name of player %d.", i);
      return 0;
    }
    memcpy(game.player[i].name, at, n);
    game.player[i].user_id = static_cast<EngUInt16>((at[kNameSize] << 8) | at[kNameSize + 1]);
  }
  *out = game;
  return 1;
}

std::string HeartsMpSavedGamePlayersProblem(const HeartsMpSavedGame& game, const HeartsMpSavedPlayer* room,
                                            int count) {
  const char* kCannot = "The saved game cannot be resumed: ";
  if (!game.has_players) return std::string(kCannot) + "it does not say who played it.";
  auto same = [](const HeartsMpSavedPlayer& a, const HeartsMpSavedPlayer& b) {
    return strncmp(a.name, b.name, sizeof(a.name)) == 0 && a.user_id == b.user_id;
  };
  auto among = [&same](const HeartsMpSavedPlayer& who, const HeartsMpSavedPlayer* list, int n) {
    for (int i = 0; i < n; i++)
      if (same(who, list[i])) return true;
    return false;
  };
  char text[200];
  // A player of the saved game who is not here, then one here who did not play it.
  for (int i = 0; i < game.players; i++) {
    if (room && among(game.player[i], room, count)) continue;
    snprintf(text, sizeof(text), "%s%.63s is not here.", kCannot, game.player[i].name);
    return text;
  }
  for (int i = 0; i < count; i++) {
    if (among(room[i], game.player, game.players)) continue;
    snprintf(text, sizeof(text), "%s%.63s did not play it.", kCannot, room[i].name);
    return text;
  }
  for (int i = 0; i < count; i++) {
    if (same(room[i], game.player[i])) continue;
    snprintf(text, sizeof(text), "%s%.63s sat elsewhere.", kCannot, room[i].name);
    return text;
  }
  return std::string();
}
