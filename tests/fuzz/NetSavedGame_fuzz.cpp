// A saved network game as a room receives it from another player (or reads
// it from a file): a real game's record in its first trick, edited by the
// input. Byte 0 chooses the room's player count (-1 to 4) and, from 6 on, a
// record of the first version (without the players) or of the second
// (without the game's identity); then each three bytes set one byte of the
// record at an offset (two bytes, low first). A record the reader accepts
// must write back to one it accepts again as the same game, played by the
// same players, with the same identity.
#include <cstdio>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "HeartsMpSavedGame.h"
#include "HeartsTestTable.h"

namespace {
const unsigned char* BaseRecord() {
  static unsigned char record[HEARTS_MP_SAVED_GAME_SIZE];
  static bool made = false;
  if (!made) {
    made = true;
    HeartsTestTable table;
    table.Start(4, {false, true, true, true}, 5);
    table.FinishDeal();
    table.PassFirstCards();
    table.Tick(3.0);
    HeartsMpSavedGame game;
    memset(&game, 0, sizeof(game));
    game.players = 4;
    game.has_players = 1;
    for (int p = 0; p < 4; p++) {
      snprintf(game.player[p].name, sizeof(game.player[p].name), "Player %d", p);
      game.player[p].user_id = static_cast<EngUInt16>(p + 1);
    }
    HeartsMpRoomVarsSetDefaults(&game.room);
    game.vars = *table.server->GetVars();
    game.has_identity = 1;
    game.identity = {0x1122334455667788ull, 2};
    HeartsMpSavedGameWrite(game, record);
  }
  return record;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  unsigned char record[HEARTS_MP_SAVED_GAME_SIZE];
  memcpy(record, BaseRecord(), sizeof(record));
  const int players = data[0] % 6 - 1;
  const int version = data[0] / 6 % 3;  // 0 this one, 1 the first, 2 the second
  const bool first_version = version == 1;
  size_t length = sizeof(record);
  if (version == 1) {
    MpPgWriteBE32(record, HEARTS_MP_SAVED_GAME_FIRST_VERSION);
    length = HEARTS_MP_SAVED_GAME_FIRST_SIZE;
  } else if (version == 2) {
    MpPgWriteBE32(record, HEARTS_MP_SAVED_GAME_SECOND_VERSION);
    length = HEARTS_MP_SAVED_GAME_SECOND_SIZE;
  }
  for (size_t at = 1; at + 3 <= size; at += 3) {
    record[(data[at] | (data[at + 1] << 8)) % length] = data[at + 2];
  }
  // A record cut short or run long by the input's length.
  if (size % 3 == 2) length--;
  HeartsMpSavedGame game;
  if (!HeartsMpSavedGameRead(record, length, players, &game)) return 0;
  if (game.has_players != !first_version) __builtin_trap();
  if (game.has_identity && (version != 0 || game.identity.id == 0)) __builtin_trap();
  // Whatever the record holds, a room of its own players may resume it.
  if (game.has_players && !HeartsMpSavedGamePlayersProblem(game, game.player, game.players).empty()) __builtin_trap();
  if (!game.has_players) return 0;
  unsigned char again[HEARTS_MP_SAVED_GAME_SIZE];
  HeartsMpSavedGameWrite(game, again);
  HeartsMpSavedGame back;
  if (!HeartsMpSavedGameRead(again, sizeof(again), players, &back)) __builtin_trap();
  if (memcmp(&back.vars, &game.vars, sizeof(game.vars)) != 0 || back.players != game.players ||
      memcmp(back.player, game.player, sizeof(game.player)) != 0 || back.has_identity != game.has_identity ||
      back.identity.id != game.identity.id || back.identity.term != game.identity.term)
    __builtin_trap();
  return 0;
}
