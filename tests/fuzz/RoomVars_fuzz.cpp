// The Hearts room's settings block as a guest receives it from the host:
// byte 0 the room's player count, the rest the block.
#include <cstring>

#include "FuzzSupport.h"
#include "HeartsMpRoom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  HeartsMpRoomVars vars;
  if (HeartsMpRoomVarsRead(data + 1, size - 1, data[0] % 12, &vars)) {
    unsigned char again[HEARTS_MP_ROOM_VARS_SIZE];
    HeartsMpRoomVarsWrite(vars, again);
    if (memcmp(again, data + 1, sizeof(again)) != 0) __builtin_trap();
  }
  return 0;
}
