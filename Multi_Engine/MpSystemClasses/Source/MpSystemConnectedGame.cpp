/*
 * Blanks a connected-game record and checks whether it is fit for a room. The check leaves the
 * record unchanged, stops at the first problem, logs it and returns 0; it returns 1 once the tests
 * for the local role, host or client, have passed.
 */
#include "MpSystemConnectedGame.h"

#include <cstring>

#include "EngDebug.h"

void MpSystemConnectedGameReset(MpSystemConnectedGame* game) {
  if (!game) return;
  // Must come first, as it would wipe the peer IDs and addresses set below.
  memset(static_cast<void*>(game), 0, sizeof(*game));
  MpBaseResetPeerID(&game->host_peer_id);
  for (MpSystemConnectedGamePlayer& p : game->players) {
    MpBaseResetPeerID(&p.peer_id);
    p.system_address = MpNetSystemAddress();
  }
}

char MpSystemConnectedGameCheckForRoom(const MpSystemConnectedGame* game, const MpNetGuid* connected,
                                       int num_connected) {
  if (!game) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const int local = game->local_player_num;
  // The host is player 0; a client needs a number of 1 or more.
  if (game->hosting ? local != 0 : local <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad local player num %d", local);
    return 0;
  }
  // The bounded length, also used when printing, keeps a name without a terminator from being read
  // past its array.
  const int name_length = static_cast<int>(strnlen(game->local_user_name, sizeof(game->local_user_name)));
  if (game->local_player_id <= MPSCG_PLAYER_ID_OFFSET || game->local_user_id == 0 || name_length == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad local player (pid: %u, uid: %d, name: %.*s)",
                  static_cast<unsigned>(game->local_player_id), game->local_user_id, name_length,
                  game->local_user_name);
    return 0;
  }
  // A client needs only a valid host GUID; the connected list is not consulted.
  if (!game->hosting) {
    if (!MpNetIsGuidValid(game->host_peer_id.guid)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No host peer ID set");
      return 0;
    }
    return 1;
  }
  if (game->num_players < 1 || game->num_players > MPSCG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players: %d", game->num_players);
    return 0;
  }
  // Starts at 1 because slot 0 is the host itself.
  for (int i = 1; i < game->num_players; i++) {
    const MpNetGuid& guid = game->players[i].peer_id.guid;
    if (!MpNetIsGuidValid(guid)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d has not GUID", i);
      return 0;
    }
    bool found = false;
    // A null list counts as empty, so a host alone passes but one with two players fails.
    for (int k = 0; connected && k < num_connected && !found; k++) found = connected[k] == guid;
    if (!found) {
      char text[MPNET_GUID_TEXT_SIZE];
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find player %d (%s).", i, guid.ToString(text, sizeof(text)));
      return 0;
    }
  }
  return 1;
}
