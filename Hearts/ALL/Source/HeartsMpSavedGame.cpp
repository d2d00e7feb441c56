#include "HeartsMpSavedGame.h"

#include <cstring>

#include "EngDebug.h"

namespace {
const size_t kPlayersOffset = 4;
const size_t kRoomVarsOffset = 8;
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
}

char HeartsMpSavedGameRead(const void* data, size_t length, int players, HeartsMpSavedGame* out) {
  const char* func = __PRETTY_FUNCTION__;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || !out || length != HEARTS_MP_SAVED_GAME_SIZE) {
    DebugErrorAlt(func, "Saved network game refused: %zu bytes, not %d.", length, HEARTS_MP_SAVED_GAME_SIZE);
    return 0;
  }
  const EngUInt32 version = MpPgReadBE32(p);
  if (version != HEARTS_MP_SAVED_GAME_VERSION) {
    DebugErrorAlt(func, "Saved network game refused: version %u.", version);
    return 0;
  }
  HeartsMpSavedGame game;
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
  *out = game;
  return 1;
}
