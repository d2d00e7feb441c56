// The pre-game room's checks of a connected-game record: any bytes as the
// record (its pointers cleared: only the lobby sets them), the rest of the
// input as the GUIDs of the peer's connected systems.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "MpSystemConnectedGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  MpSystemConnectedGame game;
  MpSystemConnectedGameReset(&game);
  const size_t take = size < sizeof(game) ? size : sizeof(game);
  memcpy(static_cast<void*>(&game), data, take);
  game.lobby_peer.net = nullptr;
  game.nat_punchthrough_client = nullptr;
  game.nat_punchthrough_debug = nullptr;
  std::vector<MpNetGuid> connected;
  for (size_t at = take; at + 8 <= size; at += 8) {
    MpNetGuid g = UNASSIGNED_RAKNET_GUID;
    memcpy(&g.g, data + at, 8);
    connected.push_back(g);
  }
  MpSystemConnectedGameCheckForRoom(&game, connected.data(), static_cast<int>(connected.size()));
  return 0;
}
