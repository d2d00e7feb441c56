// The game server's incoming messages: a four- or three-seat game with some
// remote seats, brought to the deal, the passes or the play, then fed a
// stream of messages from any seat.
//
// Input: byte 0 picks the seats, remote seats and phase; then messages of
// [seat][id][size][payload...], where a size with the top bit set means the
// exact size the server takes for that id.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "HeartsTestTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const uint8_t setup = data[0];
  const int seats = (setup & 1) ? 3 : 4;
  std::vector<bool> remote(seats);
  for (int p = 0; p < seats; p++) remote[p] = (setup >> (1 + p)) & 1;
  HeartsTestTable t;
  if (!t.Start(seats, remote, 7)) return 0;
  const int phase = setup >> 6;
  if (phase >= 1) t.FinishDeal();
  if (phase >= 2) t.PassFirstCards();
  size_t at = 1;
  std::vector<unsigned char> payload;
  for (int n = 0; at + 3 <= size && n < 256; n++) {
    const int seat = data[at] % 6 - 1;  // -1 to 4
    const EngUInt8 id = static_cast<EngUInt8>(data[at + 1] % 24);
    int length = data[at + 2] & 0x7f;
    if (data[at + 2] & 0x80) {
      const int exact = GameServer_GetMessageSize(id, 1);
      length = exact < 0 ? 0 : exact;
    }
    at += 3;
    payload.assign(static_cast<size_t>(length) + 1, 0);
    const size_t take = size - at < static_cast<size_t>(length) ? size - at : static_cast<size_t>(length);
    if (take) memcpy(payload.data(), data + at, take);
    at += take;
    t.Send(seat, id, length ? payload.data() : nullptr, static_cast<unsigned>(length));
    if (id == 0) t.Tick(1.5);
  }
  t.Tick(5.0);
  return 0;
}
