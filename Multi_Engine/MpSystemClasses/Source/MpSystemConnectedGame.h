// The record a started lobby game is handed over in, from the lobby (which
// fills it on the lobby thread) to the pre-game room (which takes the lobby's
// peer and the players from it on the main thread): the game's name, who
// hosts, the lobby peer with its punch-through objects, the local player's
// identity and one entry per player with its GUID and a copy of its lobby
// details. 2464 bytes, in memory only.
//
// MpSystemConnectedGameReset gives the empty record; the room checks a record
// with MpSystemConnectedGameCheckForRoom before it adopts anything from it.
// Neither locks: the lobby network control's mutex orders the threads.
#pragma once

#include <cstddef>

#include "EngTypes.h"
#include "MpBase.h"

class MpSystemNPCDebugInterface;

enum {
  MPSCG_MAX_PLAYERS = 11,
  MPSCG_NAME_SIZE = 32,
  MPSCG_USER_NAME_SIZE = 64,
  MPSCG_ADDRESS_SIZE = 16,
  MPSCG_PLAYER_ID_OFFSET = 1000,  // a player id is the lobby table id plus this
};

// How a player's connection was made during the join.
enum MpSystemConnectType {
  MPSCG_CONNECT_NAT_PT = 0,
  MPSCG_CONNECT_LAN = 1,
  MPSCG_CONNECT_LOCAL_PUBLIC = 2,
  MPSCG_CONNECT_EXTERNAL_PUBLIC = 3,
  MPSCG_CONNECT_NET = 4,
  MPSCG_CONNECT_STUN = 5,
};

// One player, 208 bytes.
struct MpSystemConnectedGamePlayer {
  MpBasePeerID peer_id;               // its GUID; on the host entry 0 is the host's own
  MpNetSystemAddress system_address;  // other players only
  EngInt32 player_id;                 // lobby table id + 1000
  EngUInt16 user_id;
  char name[MPSCG_USER_NAME_SIZE];
  char country_code[3];
  char platform;
  EngUInt16 level;  // the rating the room starts from
  EngInt32 connect_type;
  char external_public_address[MPSCG_ADDRESS_SIZE];
  char local_public_address[MPSCG_ADDRESS_SIZE];
  char lan_address[MPSCG_ADDRESS_SIZE];
  EngUInt16 lan_port;
  char net_address[MPSCG_ADDRESS_SIZE];
  EngUInt16 net_port;
  char stun_address[MPSCG_ADDRESS_SIZE];
  EngUInt16 stun_port;
};

struct MpSystemConnectedGame {
  char game_name[MPSCG_NAME_SIZE];  // at most 31 characters, not empty
  char hosting;                     // 1 the local player created the game
  MpBasePeer lobby_peer;            // the lobby's peer; the room adopts it (type stays 0)
  MpBasePeerID host_peer_id;        // the host's GUID (own on the host)
  MpNetPlugin* nat_punchthrough_client;
  MpSystemNPCDebugInterface* nat_punchthrough_debug;
  EngInt32 local_player_id;  // above 1000
  EngUInt16 local_user_id;   // not 0
  char local_user_name[MPSCG_USER_NAME_SIZE];
  char local_country_code[3];
  char local_platform;
  EngInt32 local_player_num;  // 0 on the host, above 0 on a guest, -1 until found
  EngInt32 num_players;
  MpSystemConnectedGamePlayer players[MPSCG_MAX_PLAYERS];  // entry 0 is the host
};

static_assert(sizeof(MpBasePeerID) == 16 && sizeof(MpBasePeer) == 16, "RakNet-sized ids and peers");
static_assert(sizeof(MpSystemConnectedGamePlayer) == 208, "a player entry is 208 bytes");
static_assert(offsetof(MpSystemConnectedGamePlayer, system_address) == 16 &&
                  offsetof(MpSystemConnectedGamePlayer, player_id) == 36 &&
                  offsetof(MpSystemConnectedGamePlayer, name) == 42 &&
                  offsetof(MpSystemConnectedGamePlayer, level) == 110 &&
                  offsetof(MpSystemConnectedGamePlayer, connect_type) == 112 &&
                  offsetof(MpSystemConnectedGamePlayer, lan_port) == 164 &&
                  offsetof(MpSystemConnectedGamePlayer, stun_port) == 200,
              "player entry layout");
static_assert(sizeof(MpSystemConnectedGame) == 2464, "the connected-game record is 2464 bytes");
static_assert(offsetof(MpSystemConnectedGame, lobby_peer) == 40 && offsetof(MpSystemConnectedGame, host_peer_id) == 56 &&
                  offsetof(MpSystemConnectedGame, local_player_id) == 88 &&
                  offsetof(MpSystemConnectedGame, local_user_name) == 94 &&
                  offsetof(MpSystemConnectedGame, local_player_num) == 164 &&
                  offsetof(MpSystemConnectedGame, players) == 176,
              "connected-game layout");

// All zero, then the host's and every entry's peer id unassigned and every
// entry's system address the default one. Nothing for null.
void MpSystemConnectedGameReset(MpSystemConnectedGame* game);

// The room's checks of a record before it takes anything from it, each
// failure logged with its reason: the local player (number 0 on the host and
// above 0 on a guest, player id above 1000, user id not 0, a name), on the
// host a player count of 1 to 11 and every player from 1 on with a valid GUID
// that is among connected (the peer's connected systems), on a guest a valid
// host peer id. Texts are read within their fields. 1 when the record passes.
char MpSystemConnectedGameCheckForRoom(const MpSystemConnectedGame* game, const MpNetGuid* connected,
                                       int num_connected);
