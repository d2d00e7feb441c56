// The saved network game: what the host keeps of a network game left
// mid-way, so that the same players can resume it in a later room. One
// fixed-size record, every multi-byte value big-endian:
//   0   version (32 bits, HEARTS_MP_SAVED_GAME_VERSION)
//   4   the room's players when it was saved (8 bits), 3 zero bytes
//   8   the room's settings as the host shares them (HeartsMpRoomVarsWrite,
//       39 bytes: rules, seats, seed, dealer, games won, the computer
//       seats' personas), 1 zero byte
//   48  the game server's state (GameServerVars in its network form)
//   2388 the room's players, by player number (the seat each played), four
//       of 68 bytes: the name (64, zero-terminated), the user id (16 bits),
//       2 zero bytes; unused ones all zero
// A record of the first version (2800) ends before the players: it is read,
// but it does not say who played the game, so no room resumes it.
// The room carries the record to every player as it stands; on disk it is
// one record of the program's file cipher, as the local saved game.
#pragma once
#include <cstddef>
#include <string>

#include "GameProtocol.h"
#include "HeartsMpRoom.h"

enum {
  HEARTS_MP_SAVED_GAME_VERSION = 2801,
  HEARTS_MP_SAVED_GAME_FIRST_VERSION = 2800,
  HEARTS_MP_SAVED_GAME_VARS_OFFSET = 48,
  HEARTS_MP_SAVED_GAME_FIRST_SIZE = HEARTS_MP_SAVED_GAME_VARS_OFFSET + sizeof(GameServerVars),
  HEARTS_MP_SAVED_GAME_PLAYERS_OFFSET = HEARTS_MP_SAVED_GAME_FIRST_SIZE,
  HEARTS_MP_SAVED_GAME_PLAYER_SIZE = 68,
  HEARTS_MP_SAVED_GAME_MAX_PLAYERS = 4,
  HEARTS_MP_SAVED_GAME_SIZE =
      HEARTS_MP_SAVED_GAME_PLAYERS_OFFSET + HEARTS_MP_SAVED_GAME_MAX_PLAYERS * HEARTS_MP_SAVED_GAME_PLAYER_SIZE,
};
static_assert(HEARTS_MP_SAVED_GAME_FIRST_SIZE == 2388, "a saved network game of the first version is 2,388 bytes");
static_assert(HEARTS_MP_SAVED_GAME_SIZE == 2660, "a saved network game is 2,660 bytes");

// A player of the room that saved the game.
struct HeartsMpSavedPlayer {
  char name[64];
  EngUInt16 user_id;
};

struct HeartsMpSavedGame {
  int players;            // the room's players (seats 0 to players - 1)
  HeartsMpRoomVars room;  // the room's settings
  GameServerVars vars;    // the server's state, in this machine's byte order
  char has_players;       // 0 for a record of the first version
  HeartsMpSavedPlayer player[HEARTS_MP_SAVED_GAME_MAX_PLAYERS];  // by player number
};

// The record of a game (the current version): players the room's players,
// vars the server's state in this machine's order.
void HeartsMpSavedGameWrite(const HeartsMpSavedGame& game, unsigned char out[HEARTS_MP_SAVED_GAME_SIZE]);
// Reads and checks a record (a file or a peer's): its size and version, the
// room's settings, the server's state (network version, every seat, index
// and count sound, the seats those of the settings, a game not yet over) and
// the players (a name for each). players is the room's player count it must
// have been saved with (-1: any). 0 with the reason logged, out untouched,
// when anything is wrong.
char HeartsMpSavedGameRead(const void* data, size_t length, int players, HeartsMpSavedGame* out);
// Why a room of these players (by player number) cannot resume the game: the
// text the room tells its players, or "" when each player sits where the
// same player (name and user id) sat when it was saved.
std::string HeartsMpSavedGamePlayersProblem(const HeartsMpSavedGame& game, const HeartsMpSavedPlayer* room,
                                            int count);
