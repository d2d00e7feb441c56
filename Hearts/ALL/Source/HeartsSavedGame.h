// The saved local game: one fixed-size record per player, enciphered with the
// program's file cipher (16-byte IV first, 684,344 bytes on disk). Every
// multi-byte value is little-endian and the record is zero-filled before its
// fields are written.
#pragma once
#include <cstddef>

#include "CardGroup.h"
#include "GameProtocol.h"
#include "Players.h"
#include "TableState.h"

enum {
  SAVED_GAME_VERSION = 2800,
  SAVED_GAME_SEATS = 5,
  SAVED_GAME_GROUPS_PER_SEAT = 6,
};

#pragma pack(push, 1)
struct SavedGameRecord {
  EngInt32 version;
  GamePlayers players;
  EngUInt8 zero[6];
  TableState table;
  GameServerVars vars;
  CardGroupCompact deck;
  // Per seat: hand, pass pile, pass-receive pile, play pile, win pile, score pile.
  CardGroupCompact seats[SAVED_GAME_SEATS][SAVED_GAME_GROUPS_PER_SEAT];
};
#pragma pack(pop)

static_assert(sizeof(SavedGameRecord) == 684328, "a saved game is 684,328 bytes");
static_assert(offsetof(SavedGameRecord, players) == 4, "layout");
static_assert(offsetof(SavedGameRecord, table) == 48, "layout");
static_assert(offsetof(SavedGameRecord, vars) == 1104, "layout");
static_assert(offsetof(SavedGameRecord, deck) == 3444, "layout");
static_assert(offsetof(SavedGameRecord, seats) == 25408, "layout");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "saved games are written in the machine's order, which must be little-endian"
#endif

// Whether a decrypted record can be resumed: the seat count, every index and
// count of the server state and of the table's block against it, the status
// line and names ending in their fields, and the card groups (none for seats
// beyond the table's). A damaged record logs "Saved game <path> is damaged:
// ..." and gives 0.
char HeartsSavedGameRecordIsSound(const SavedGameRecord* r, const char* path);
