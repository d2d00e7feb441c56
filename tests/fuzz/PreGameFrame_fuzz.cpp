// The pre-game room's transport: the input is a received packet. It is read
// as a direct game's hand-over, join and join answer, and as a room frame (byte 0 198, message number, direction, compressed flag,
// payload) and, when it is one, handed to a host's room as from player 1
// (direction 10), to a guest's room as from the host (direction 11), or as
// from player 1 straight to a guest's room, or with the flag's 0x40 bit to
// the host's (direction 12, a view of who hosts), each a room without a
// network. A guest first takes its initial message when the compressed
// flag's high bit is set, so that the handlers past the wait run.
#include <cstring>

#include "EngMainClock.h"
#include "EngMemory.h"
#include "FuzzSupport.h"
#include "MpDirectGame.h"
#include "MpPreGame.h"

namespace {
void* Vars(MpPreGameControl*, char get, const void*, EngUInt32* size, void*) {
  if (!get) return nullptr;
  *size = 3;
  return EngMalloc(3, "vars", 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  eng_main_current_time = 100.0;
  int player = 0, count = 0, answer = 0;
  MpDirectGameReadHandOver(data, size, &player, &count);
  MpDirectGameReadJoin(data, size);
  MpDirectGameReadJoinAnswer(data, size, &answer);
  unsigned char number, direction, compressed;
  const unsigned char* payload;
  EngUInt32 length;
  if (!MpPgReadFrame(data, size, &number, &direction, &compressed, &payload, &length)) return 0;
  int game = 0;
  MpPreGameControl room(&game);
  MpPgScreenCallbacks cb;
  cb.server_vars = Vars;
  cb.fill_player_settings = [](MpPreGameControl*, void* b, EngUInt32* n, void*) {
    *n = 1;
    if (b) *static_cast<char*>(b) = 1;
  };
  cb.take_over_player = [](MpPreGameControl*, char, MpPgPlayerLeftReason, char, void*) -> char { return 1; };
  room.SetupCallbacks(cb, nullptr);
  room.SetInternetCheckAddress("");  // no web requests while fuzzing
  if (direction == MP_PG_DIRECTION_TO_HOST || (direction == MP_PG_DIRECTION_BETWEEN_PLAYERS && (compressed & 0x40))) {
    room.SetupWithoutNetwork(1, 0, 4);
    room.IncomingMessage(nullptr, direction == MP_PG_DIRECTION_TO_HOST ? 1 : 0, 1, number, payload, length,
                         compressed & 1);
  } else if (direction == MP_PG_DIRECTION_BETWEEN_PLAYERS) {
    room.SetupWithoutNetwork(0, 2, 4);
    const unsigned char initial = 4;
    if (compressed & 0x80) room.IncomingMessage(nullptr, 0, 0, MP_PG_INITIAL_MSG_C, &initial, 1, 0);
    room.IncomingMessage(nullptr, 0, 1, number, payload, length, compressed & 1);
  } else {
    room.SetupWithoutNetwork(0, 2, 4);
    const unsigned char initial = 4;
    if (compressed & 0x80) room.IncomingMessage(nullptr, 0, 0, MP_PG_INITIAL_MSG_C, &initial, 1, 0);
    room.IncomingMessage(nullptr, 0, 0, number, payload, length, compressed & 1);
  }
  room.TickExternal();
  return 0;
}
