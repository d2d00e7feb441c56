// The saved network game: what the host keeps of a network game left
// mid-way, so that the same players can resume it in a later room. One
// fixed-size record, every multi-byte value big-endian:
//   0   version (32 bits, HEARTS_MP_SAVED_GAME_VERSION)
//   4   the room's players when it was saved (8 bits), 3 zero bytes
//   8   the room's settings as the host shares them (HeartsMpRoomVarsWrite,
//       39 bytes: rules, seats, seed, dealer, games won, the computer
//       seats' personas), 1 zero byte
//   48  the game server's state (GameServerVars in its network form)
// The room carries the record to every player as it stands; on disk it is
// one record of the program's file cipher, as the local saved game.
#pragma once
#include <cstddef>

#include "GameProtocol.h"
#include "HeartsMpRoom.h"

enum {
  HEARTS_MP_SAVED_GAME_VERSION = 2800,
  HEARTS_MP_SAVED_GAME_VARS_OFFSET = 48,
  HEARTS_MP_SAVED_GAME_SIZE = HEARTS_MP_SAVED_GAME_VARS_OFFSET + sizeof(GameServerVars),
};
static_assert(HEARTS_MP_SAVED_GAME_SIZE == 2388, "a saved network game is 2,388 bytes");

struct HeartsMpSavedGame {
  int players;            // the room's players (seats 0 to players - 1)
  HeartsMpRoomVars room;  // the room's settings
  GameServerVars vars;    // the server's state, in this machine's byte order
};

// The record of a game: players the room's players, vars the server's
// state in this machine's order.
void HeartsMpSavedGameWrite(const HeartsMpSavedGame& game, unsigned char out[HEARTS_MP_SAVED_GAME_SIZE]);
// Reads and checks a record (a file or a peer's): its size and version, the
// room's settings, and the server's state (network version, every seat,
// index and count sound, the seats those of the settings, a game not yet
// over). players is the room's player count it must have been saved with
// (-1: any). 0 with the reason logged, out untouched, when anything is wrong.
char HeartsMpSavedGameRead(const void* data, size_t length, int players, HeartsMpSavedGame* out);
