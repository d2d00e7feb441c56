// The host's GAME_TERM message to a guest (a game's identity), as the guest
// reads it: an identity the reader accepts writes back to the same bytes.
#include <cstring>

#include "FuzzSupport.h"
#include "HeartsMpSavedGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  HeartsMpGameIdentity identity;
  if (!HeartsMpGameIdentityRead(data, size, &identity)) return 0;
  if (identity.id == 0) __builtin_trap();
  unsigned char again[HEARTS_MP_GAME_IDENTITY_SIZE];
  HeartsMpGameIdentityWrite(identity, again);
  if (memcmp(again, data, sizeof(again)) != 0) __builtin_trap();
  return 0;
}
