// The game client's incoming messages, as a hostile host could send them: a
// client of one seat takes messages whose game-state records start from a
// real server's state with bytes overwritten, and whose other payloads are
// raw input. The client answers to a real server that counts the seat as
// remote. With byte 0's bit 6 the client is a guest's (no server on its
// machine), which judges every message of the host by its replica of the
// host's server.
//
// Input: byte 0 picks the seats, the client's seat and the phase; then
// messages of [id][size][payload...] (size with the top bit set: the exact
// size for the id); a game-state message takes [count] and count pairs of
// [offset (2 bytes)][value] instead of raw bytes.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "GameClient.h"
#include "HeartsTestTable.h"

namespace {
// The host's table, which the client sees as a guest's when asked to.
struct FuzzTable : HeartsTestTable {
  bool guest = false;
  GameServer* GetGameServer() override { return guest ? nullptr : server.get(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const uint8_t setup = data[0];
  const int seats = (setup & 1) ? 3 : 4;
  const int seat = (setup >> 1) % seats;
  FuzzTable t;
  std::vector<bool> remote(seats, false);
  remote[seat] = true;
  if (!t.Start(seats, remote, 11)) return 0;
  const int phase = (setup >> 4) & 3;
  if (phase >= 1) t.FinishDeal();
  if (phase >= 2) t.PassFirstCards();
  t.guest = (setup & 0x40) != 0;
  GameClient client(&t, seat);
  client.Setup();
  size_t at = 1;
  std::vector<unsigned char> payload;
  for (int n = 0; at + 2 <= size && n < 256; n++) {
    const EngUInt8 id = static_cast<EngUInt8>(data[at] % 24);
    const uint8_t size_byte = data[at + 1];
    at += 2;
    if (id == GS_MSG_SERVER_VARS && at < size) {
      GameServerVars vars = *t.server->GetVars();
      GameServer_ConvertVarsForNetwork(&vars, 1);
      unsigned char* bytes = reinterpret_cast<unsigned char*>(&vars);
      const int count = data[at++] % 16;
      for (int i = 0; i < count && at + 3 <= size; i++, at += 3) {
        const size_t offset = (static_cast<size_t>(data[at]) << 8 | data[at + 1]) % sizeof(vars);
        bytes[offset] = data[at + 2];
      }
      client.IncomingMessageFromGameServer(id, &vars, sizeof(vars), 0);
    } else {
      int length = size_byte & 0x7f;
      if (size_byte & 0x80) {
        const int exact = GameServer_GetMessageSize(id, 0);
        length = exact < 0 ? 0 : exact;
      }
      payload.assign(static_cast<size_t>(length) + 1, 0);
      const size_t take = size - at < static_cast<size_t>(length) ? size - at : static_cast<size_t>(length);
      if (take) memcpy(payload.data(), data + at, take);
      at += take;
      client.IncomingMessageFromGameServer(id, length ? payload.data() : nullptr, static_cast<unsigned>(length), 0);
    }
    if (n % 8 == 7) {
      t.Tick(0.5);
      client.Tick();
    }
  }
  for (int i = 0; i < 4; i++) client.Tick();
  return 0;
}
