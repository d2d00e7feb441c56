// A machine's record of the games played past (its file, deciphered): a
// record the reader accepts writes back to the same bytes, and noting a game
// in it keeps a record the reader accepts, which then covers the game's
// earlier terms and not its own.
#include <cstring>

#include "FuzzSupport.h"
#include "HeartsMpSavedGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  HeartsMpPlayedPast past;
  if (!HeartsMpPlayedPastRead(data, size, &past)) return 0;
  unsigned char again[HEARTS_MP_PLAYED_PAST_SIZE];
  HeartsMpPlayedPastWrite(past, again);
  if (memcmp(again, data, sizeof(again)) != 0) __builtin_trap();
  // A game named by the record's first bytes after the header, a term above
  // any it had.
  HeartsMpGameIdentity game = {0x0102030405060708ull ^ data[8], 7};
  for (int i = 0; i < past.count; i++) {
    if (past.game[i].id == game.id && past.game[i].term > game.term) game.term = past.game[i].term;
  }
  HeartsMpPlayedPastNote(&past, game);
  HeartsMpPlayedPastWrite(past, again);
  HeartsMpPlayedPast back;
  if (!HeartsMpPlayedPastRead(again, sizeof(again), &back)) __builtin_trap();
  if (!HeartsMpPlayedPastCovers(back, {game.id, game.term - 1}) || HeartsMpPlayedPastCovers(back, game)) {
    __builtin_trap();
  }
  return 0;
}
