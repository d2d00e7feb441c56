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
//   2660 the game's identity: its id (64 bits), the host changes it had
//       when it was saved (its term, 32 bits), 4 zero bytes; all zero for a
//       game saved without one
// A record of the first version (2800) ends before the players: it is read,
// but it does not say who played the game, so no room resumes it. One of
// the second version (2801) ends before the identity: the game it holds is
// one no machine knows more of.
// The room carries the record to every player as it stands; on disk it is
// one record of the program's file cipher, as the local saved game.
#pragma once
#include <cstddef>
#include <string>

#include "GameProtocol.h"
#include "HeartsMpRoom.h"

enum {
  HEARTS_MP_SAVED_GAME_VERSION = 2802,
  HEARTS_MP_SAVED_GAME_SECOND_VERSION = 2801,
  HEARTS_MP_SAVED_GAME_FIRST_VERSION = 2800,
  HEARTS_MP_SAVED_GAME_VARS_OFFSET = 48,
  HEARTS_MP_SAVED_GAME_FIRST_SIZE = HEARTS_MP_SAVED_GAME_VARS_OFFSET + sizeof(GameServerVars),
  HEARTS_MP_SAVED_GAME_PLAYERS_OFFSET = HEARTS_MP_SAVED_GAME_FIRST_SIZE,
  HEARTS_MP_SAVED_GAME_PLAYER_SIZE = 68,
  HEARTS_MP_SAVED_GAME_MAX_PLAYERS = 4,
  HEARTS_MP_SAVED_GAME_SECOND_SIZE =
      HEARTS_MP_SAVED_GAME_PLAYERS_OFFSET + HEARTS_MP_SAVED_GAME_MAX_PLAYERS * HEARTS_MP_SAVED_GAME_PLAYER_SIZE,
  HEARTS_MP_SAVED_GAME_IDENTITY_OFFSET = HEARTS_MP_SAVED_GAME_SECOND_SIZE,
  HEARTS_MP_GAME_IDENTITY_SIZE = 16,
  HEARTS_MP_SAVED_GAME_SIZE = HEARTS_MP_SAVED_GAME_IDENTITY_OFFSET + HEARTS_MP_GAME_IDENTITY_SIZE,
};
static_assert(HEARTS_MP_SAVED_GAME_FIRST_SIZE == 2388, "a saved network game of the first version is 2,388 bytes");
static_assert(HEARTS_MP_SAVED_GAME_SECOND_SIZE == 2660, "a saved network game of the second version is 2,660 bytes");
static_assert(HEARTS_MP_SAVED_GAME_SIZE == 2676, "a saved network game is 2,676 bytes");

// A game's identity (HeartsMpGameIdentity) in its 16 bytes, in saved games
// and in the host's GAME_TERM message to every guest: the id (64 bits, never
// 0), the term (32 bits), both big-endian, 4 zero bytes.
void HeartsMpGameIdentityWrite(const HeartsMpGameIdentity& identity, unsigned char out[HEARTS_MP_GAME_IDENTITY_SIZE]);
// 0 with the reason logged, out untouched, unless length is 16, the id is
// not 0 and the last four bytes are zero.
char HeartsMpGameIdentityRead(const void* data, size_t length, HeartsMpGameIdentity* out);
// A new game's id: random, never 0.
EngUInt64 HeartsMpNewGameId();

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
  char has_identity;      // 0 for a record without one (identity all 0)
  HeartsMpGameIdentity identity;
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

// The games a machine knows were played on after an earlier save of theirs:
// each game's id with the highest term the machine heard it reach. A saved
// game of an earlier term is the state of a host whose place another took:
// the others went on without it, so no room resumes it. On disk beside the
// player's saved network game (one record of the program's file cipher),
// every multi-byte value big-endian: "FHPP", version 1, the count (0 to 32),
// 2 zero bytes, then 32 entries of 12 bytes, the id (64 bits) and the term
// (32 bits), the most recently heard last; unused entries all zero.
enum { HEARTS_MP_PLAYED_PAST_MAX = 32, HEARTS_MP_PLAYED_PAST_SIZE = 8 + HEARTS_MP_PLAYED_PAST_MAX * 12 };
struct HeartsMpPlayedPast {
  int count;
  HeartsMpGameIdentity game[HEARTS_MP_PLAYED_PAST_MAX];
};
void HeartsMpPlayedPastWrite(const HeartsMpPlayedPast& past, unsigned char out[HEARTS_MP_PLAYED_PAST_SIZE]);
// Reads and checks a record: its size, magic, version, count, zero bytes
// and entries (no id 0, none twice, unused ones zero). 0 with the reason
// logged, out untouched, when anything is wrong.
char HeartsMpPlayedPastRead(const void* data, size_t length, HeartsMpPlayedPast* out);
// Notes that a game reached a term (kept when it is the highest heard of
// that game; the entry heard of longest ago goes when all are taken).
void HeartsMpPlayedPastNote(HeartsMpPlayedPast* past, const HeartsMpGameIdentity& game);
// Whether the saved game of that identity was played past.
char HeartsMpPlayedPastCovers(const HeartsMpPlayedPast& past, const HeartsMpGameIdentity& saved);
