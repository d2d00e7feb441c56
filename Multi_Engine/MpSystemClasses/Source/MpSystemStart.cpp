// The lobby client's start of a lobby game: the host tells its players
// START_GAME, each side fills the connected-game record from its lobby game
// and players-online table, the host waits up to 15 seconds (engine clock)
// for every player's first pre-game request, and the lobby peer is handed
// to the pre-game room.
//
// The host's wait runs as steps of the lobby tick (one pass a tick) rather
// than blocking the lobby thread, so that its time-out follows the engine
// clock and the thread stays responsive.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MpSystem.h"
#include "MpSystemHelloWatch.h"
#include "Platform.h"

namespace {
const double kStartWaitSeconds = 15.0;

const unsigned char kRoomFrame = 98 + MPS_WIRE_OFFSET;  // the pre-game room's frame on the wire
const unsigned char kWantInitialMsg = 71;               // the room's first request
}  // namespace

bool MpSystem_GetIpOfConnectedGamePlayer(const MpSystemConnectedGamePlayer* player, char* ip, EngUInt16* port,
                                         char* on_lan) {
  if (ip) ip[0] = 0;
  if (port) *port = 0;
  if (on_lan) *on_lan = 0;
  if (!player || !ip || !port || !on_lan) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  const char* address = nullptr;
  EngUInt16 p = 0;
  switch (player->connect_type) {
    case MPSCG_CONNECT_NAT_PT:
      DebugStandardError(__PRETTY_FUNCTION__, NIMP);
      return false;
    case MPSCG_CONNECT_LAN: address = player->lan_address; p = player->lan_port; break;
    case MPSCG_CONNECT_LOCAL_PUBLIC: address = player->local_public_address; p = player->lan_port; break;
    case MPSCG_CONNECT_EXTERNAL_PUBLIC: address = player->external_public_address; p = player->lan_port; break;
    case MPSCG_CONNECT_NET: address = player->net_address; p = player->net_port; break;
    case MPSCG_CONNECT_STUN: address = player->stun_address; p = player->stun_port; break;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported connection type %d.", player->connect_type);
      return false;
  }
  char text[MPSCG_ADDRESS_SIZE];
  MpsReadText(text, sizeof(text), address, MPSCG_ADDRESS_SIZE);
  if (!text[0] || strcmp(text, "0.0.0.0") == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Zero IP for connection type %d.", player->connect_type);
    return false;
  }
  if (!p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Zero port for connection type %d (ip=%s).", player->connect_type, text);
    return false;
  }
  snprintf(ip, MPSCG_ADDRESS_SIZE, "%s", text);
  *port = p;
  *on_lan = MpSystemIsIpOnLocalNetwork(text, 0) ? 1 : 0;
  return true;
}

// ---- the game id of a started game

void MpSystem::GetGameId(char* out) const {
  std::lock_guard<std::mutex> g(game_id_mutex_);
  snprintf(out, MPS_HEX32_SIZE, "%s", game_id_);
}

void MpSystem::SetGameId(const char* gid) {
  std::lock_guard<std::mutex> g(game_id_mutex_);
  snprintf(game_id_, sizeof(game_id_), "%s", gid);
}

bool MpSystem::SendGameStarted() {
  if (!created_ || !info_ || (info_->game_type != 2 && info_->game_type != 3 && info_->game_type != 4)) return false;
  const int n = game_.num_players < MPS_MAX_GAME_PLAYERS ? game_.num_players : MPS_MAX_GAME_PLAYERS;
  std::vector<unsigned char> m(sizeof(FhsLobbyGameStartedHeader) + static_cast<size_t>(n) * MPS_NAME_SIZE, 0);
  FhsLobbyGameStartedHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_LOBBY_GAME_STARTED;
  h.count = static_cast<unsigned char>(n);
  MpsWriteText(h.name, game_.name);
  memcpy(m.data(), &h, sizeof(h));
  // The players in seat order (the slots' order) by the names the lobby
  // knows them by.
  for (int i = 0; i < n; i++) {
    const int p = GetPlayerNumberFromIDs(game_.players[i].table_id, game_.players[i].user_id, 1, 0);
    if (p < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Player %d of the game is not online: the game is not ranked.", name_, i);
      return false;
    }
    MpsWriteText(reinterpret_cast<char*>(m.data() + sizeof(h) + static_cast<size_t>(i) * MPS_NAME_SIZE),
                 MPS_NAME_SIZE, players_[p].name);
  }
  SetGameId("");
  if (!SendMessageToFhServer(m.data(), m.size())) return false;
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Told the server of the game's start.", name_);
  return true;
}

void MpSystem::SendGameIdBack() {
  char gid[MPS_HEX32_SIZE];
  GetGameId(gid);
  if (created_ || !joined_ || !gid[0] || game_.num_players < 1) return;
  // A player that joined gives the lobby its own word that it started the
  // game whose start the creator reported: the game's id sent back.
  FhsLobbyGameIdMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LOBBY_GAME_ID;
  m.host_table_id.Set(game_.players[0].table_id);
  MpsWriteText(m.name, game_.name);
  MpsWriteText(m.gid, gid);
  if (SendMessageToFhServer(&m, sizeof(m)))
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Confirmed the game's start to the server.", name_);
}

bool MpSystem::ProcessGameId(const unsigned char* data, EngUInt32 length) {
  FhsLobbyGameIdMsg m;
  if (!MpsReadExact(data, length, &m) || !MpsIsHex32(m.gid, sizeof(m.gid)) ||
      !MpsTextIsTerminated(m.name, sizeof(m.name))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Bad LOBBY_GAME_ID.", name_);
    return false;
  }
  // Only for the lobby game we are in: its host and its name.
  if ((!created_ && !joined_) || game_.num_players < 1 || m.host_table_id.Get() != game_.players[0].table_id ||
      strncmp(m.name, game_.name, sizeof(m.name)) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) LOBBY_GAME_ID of another game [%u:%s].", name_, m.host_table_id.Get(),
                  m.name);
    return false;
  }
  SetGameId(m.gid);
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > The game's start was recorded.", name_);
  return true;
}

bool MpSystem::LobbyStartGameCB() {
  if (!LoggedInWithTableId()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not logged in");
    return false;
  }
  const char* refusal = state_ != MPS_STATE_IDLE ? "State is not idle"
                        : (!created_ && !joined_) ? "Have not created or joined a game"
                        : starting_ ? "Already starting a game"
                        : game_.num_players < info_->min_players ? "Not enough players in game"
                        : !PeerWorks() ? "MPeer is not ok."
                                       : nullptr;
  if (refusal) {
    if (state_ != MPS_STATE_IDLE)
      DebugErrorAlt(__PRETTY_FUNCTION__, "State is %d", state_);
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "%s", refusal);
    return false;
  }
  const int ours = LobbyGetOurGamePlayerNumberInCurrentGame(1);
  if (ours < 0) return false;
  for (int i = 0; i < game_.num_players; i++) {
    if (MpBaseIsPeerIDOk(&game_.players[i].peer_id)) continue;
    if (i == ours) {
      MpBaseSetPeerIDFromPeer(&game_.players[i].peer_id, &peer_);
      continue;
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No peer id for player %d.", name_, i);
    return false;
  }
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Starting game...", name_);
  if (!get_game_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Callback not set.");
    return false;
  }
  MpSystemConnectedGame* g = get_game_cb_(start_cb_context_, 1, 0, 0);
  if (!g) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No connected game");
    return false;
  }
  auto destroy = [&](int failed_slot) {
    get_game_cb_(start_cb_context_, 0, 0, 1);
    if (failed_slot >= 0) LobbySetGamePlayersStatusToJoinFailed(failed_slot, FHS_JOIN_ERROR);
    return false;
  };
  MpSystemConnectedGameReset(g);
  if (!game_.name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game has no name.");
    return destroy(-1);
  }
  snprintf(g->game_name, sizeof(g->game_name), "%s", game_.name);
  g->num_players = game_.num_players;
  g->lobby_peer.net = peer_.net;
  g->lobby_peer.type = 0;
  g->host_peer_id = game_.players[0].peer_id;
  g->nat_punchthrough_client = nullptr;
  g->nat_punchthrough_debug = nullptr;
  if (created_) {
    g->hosting = 1;
  } else {
    if (!MpBaseIsPeerIDOk(&game_.players[0].peer_id)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No peer for host.", name_);
      return destroy(0);
    }
    g->hosting = 0;
    MpBaseResetPeerID(&game_.players[0].peer_id);
  }
  g->local_player_num = -1;
  for (int i = 0; i < game_.num_players; i++) {
    MpSystemLobbyGamePlayer& s = game_.players[i];
    MpSystemConnectedGamePlayer& e = g->players[i];
    if (created_ && i > 0) {
      if (!MpBaseIsPeerIDOk(&s.peer_id)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No peer for player %d", name_, i);
        return destroy(i);
      }
      e.peer_id = s.peer_id;
      MpBaseResetPeerID(&s.peer_id);
    }
    if (created_ && i == 0) MpBaseSetPeerIDFromPeer(&e.peer_id, &peer_);
    e.connect_type = s.connect_type;
    const int n = GetPlayerNumberFromIDs(s.table_id, s.user_id, 1, 0);
    if (n < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Cannot find player %d in player list", name_, i);
      return destroy(i);
    }
    const MpSystemPlayerList& p = players_[n];
    e.player_id = p.table_id + MPSCG_PLAYER_ID_OFFSET;
    e.user_id = p.user_id;
    snprintf(e.name, sizeof(e.name), "%s", p.name);
    snprintf(e.country_code, sizeof(e.country_code), "%s", p.country);
    e.level = p.level;
    e.platform = p.platform;
    if (p.ourself) {
      g->local_player_num = i;
      g->local_player_id = table_id_ + MPSCG_PLAYER_ID_OFFSET;
      g->local_user_id = info_->user_id;
      // The name the lobby shows everyone (an account's name as stored).
      snprintf(g->local_user_name, sizeof(g->local_user_name), "%s", p.name);
      snprintf(g->local_country_code, sizeof(g->local_country_code), "%s", info_->country_code);
      g->local_platform = PlatformGetCurrentPlatform();
      continue;
    }
    snprintf(e.external_public_address, sizeof(e.external_public_address), "%s", p.external_public_ip);
    snprintf(e.local_public_address, sizeof(e.local_public_address), "%s", p.local_public_ip);
    snprintf(e.lan_address, sizeof(e.lan_address), "%s", p.lan_ip);
    e.lan_port = p.lan_port;
    snprintf(e.net_address, sizeof(e.net_address), "%s", p.net_ip);
    e.net_port = p.net_port;
    snprintf(e.stun_address, sizeof(e.stun_address), "%s", p.stun_ip);
    e.stun_port = p.stun_port;
    // The lobby's lists carry nobody's addresses: a player we are connected
    // to is where that connection goes.
    if (!e.net_address[0] && PeerWorks()) {
      const MpNetSystemAddress at = peer_.net->GetSystemAddressFromGuid(p.guid);
      if (at != UNASSIGNED_SYSTEM_ADDRESS) {
        at.ToString(false, e.net_address, sizeof(e.net_address));
        e.net_port = at.GetPort();
      }
    }
    if (!created_ || i == 0) MpBaseSetPeerIDFromGuid(&e.peer_id, p.guid);
    e.system_address = p.system_address;
  }
  if (g->local_player_num < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Did not get local player number");
    return destroy(-1);
  }
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Connected game [%s] setup.", name_, g->game_name);
  // A joined player's word on the start goes now, while its lobby link
  // still has the hand-over's time to carry it (the log-out after it closes
  // the link at once).
  SendGameIdBack();
  // A failed start has destroyed the record and removed the current game.
  return LobbyStartGame_RK_EN(g);
}

bool MpSystem::LobbyStartGame_RK_EN(MpSystemConnectedGame* g) {
  if (!g) return false;
  starting_ = true;
  start_game_ = g;
  if (g->hosting && g->num_players >= 2) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Waiting for players to be ready...", name_);
    memset(start_ready_, 0, sizeof(start_ready_));
    start_waiting_ = true;
    start_deadline_ = EngMainUpdateCurrentTime() + kStartWaitSeconds;
    start_next_send_ = 0;
    // The first pass runs at once: a failed START_GAME fails the start here.
    return StartWaitStep();
  }
  FinishStart();
  return true;
}

void MpSystem::FailStart(const char* why, int slot) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) %s", name_, why);
  start_waiting_ = false;
  start_game_ = nullptr;
  if (get_game_cb_) get_game_cb_(start_cb_context_, 0, 0, 1);
  if (slot >= 0) LobbySetGamePlayersStatusToJoinFailed(slot, FHS_JOIN_ERROR);
  LobbyRemoveCurrentGame();
  Event(MPS_EVENT_BUTTONS);
  Event(MPS_EVENT_GAME_DETAILS);
  SendPlayersDetails();
  SetStatusText("Could not start game.");
}

void MpSystem::FinishStart() {
  start_waiting_ = false;
  // The peer goes to the game's room with the players' connections only.
  CloseStrangers(true);
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Done starting game.", name_);
  if (get_game_cb_) get_game_cb_(start_cb_context_, 0, 1, 0);
  start_game_ = nullptr;
  game_started_ = true;
  if (complete_cb_)
    complete_cb_(start_cb_context_);
  else
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No connection complete CB", name_);
}

bool MpSystem::StartWaitStep() {
  MpSystemConnectedGame* g = start_game_;
  if (!start_waiting_ || !g) return false;
  const double now = EngMainUpdateCurrentTime();
  const int n = g->num_players < MPSCG_MAX_PLAYERS ? g->num_players : MPSCG_MAX_PLAYERS;
  if (now >= start_next_send_) {
    start_next_send_ = now + 1.0;
    for (int i = 1; i < n; i++) {
      if (!MpBaseIsPeerIDOk(&g->players[i].peer_id)) {
        char why[64];
        snprintf(why, sizeof(why), "Player %d has no peer", i);
        FailStart(why, i);
        return false;
      }
      if (start_ready_[i]) continue;
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Send start message to player %d.", name_, i);
      if (!LobbySendExternalMessageToPeer(&g->players[i].peer_id, MPS_EXT_START_GAME, nullptr, 0)) {
        char why[64];
        snprintf(why, sizeof(why), "Could not send message to peer %d", i);
        FailStart(why, i);
        return false;
      }
    }
  }
  if (PeerWorks()) {
    if (MpNetPacket* p = peer_.net->Receive()) {
      const unsigned char id = p->length ? p->data[0] : 0;
      const MpNetGuid from = p->guid;
      int sender = -1;
      for (int i = 1; i < n; i++)
        if (g->players[i].peer_id.guid == from) sender = i;
      bool failed = false;
      if (id == kRoomFrame && p->length >= 2 && p->data[1] == kWantInitialMsg) {
        if (sender < 0) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Received ready message from unexpected player %d", name_, sender);
        } else {
          start_ready_[sender] = true;
          bool all = true;
          for (int i = 1; i < n; i++) all = all && start_ready_[i];
          DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Player %d ready (all:%d).", name_, sender, all ? 1 : 0);
          if (all) {
            DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > All players are ready.", name_);
            MpNetPeer::DeallocatePacket(p);
            FinishStart();
            return true;
          }
        }
      } else if (id == ID_DISCONNECTION_NOTIFICATION) {
        if (from == peer_.net->GetMyGUID()) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "We have been disconnected.");
          failed = true;
        } else if (sender >= 0) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got disconnect from player %d while waiting players to be ready.",
                        name_, sender);
          failed = true;
        } else {
          DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Received disconnect for unexpected player %d", name_, sender);
        }
      } else if (id == ID_CONNECTION_LOST && sender >= 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "The connection has been lost.");
        failed = true;
      } else if (id == ID_CONNECTION_LOST) {
        // Another system's connection (a stranger's, the lobby's) is none of
        // the game's: it does not stop the start.
        strangers_->Remove(from);
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Lost the connection of no player while starting.", name_);
      } else if (id == ID_NEW_INCOMING_CONNECTION && sender < 0) {
        // Nobody joins a game that is starting.
        MpBaseDisconnectPeer(&peer_, MpNetAddressOrGuid(from));
      } else if (id == FHS_KEEP_ALIVE + MPS_WIRE_OFFSET && p->length == sizeof(FhsKeepAliveMsg)) {
        FhsKeepAliveMsg k;
        memcpy(&k, p->data, sizeof(k));
        k.number = FHS_KEEP_ALIVE;
        ProcessIncomingKeepAliveMessage(&k, sizeof(k));
      } else {
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Ignoring message %d while waiting for acks.", name_, id);
      }
      MpNetPeer::DeallocatePacket(p);
      if (failed) {
        FailStart("Start failed while waiting for players.", sender);
        return false;
      }
    }
  }
  if (EngMainUpdateCurrentTime() >= start_deadline_) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) All players are not ready.", name_);
    FinishStart();
    return true;
  }
  return true;
}

void MpSystem::LobbyGameHasStarted(char ok) {
  if (!ok) {
    // The pre-game room could not take the game: it ends here too.
    starting_ = false;
    game_started_ = false;
    LobbyEndGameCB();
    return;
  }
  // Log out for the game's start: the lobby peer and its connections now
  // belong to the pre-game room, so the peer is forgotten, not shut down.
  if (connected_ && info_ && PeerWorks()) {
    FhsLogoutMsg m;
    m.number = FHS_LOGOUT_V3_TO_V6;
    m.zero = 0;
    m.table_id.Set(0);
    m.user_id.Set(info_->user_id);
    SendMessageToFhServer(&m, sizeof(m));
    if (MpBaseIsGuidOk(&server_guid_)) MpBaseDisconnectPeer(&peer_, MpNetAddressOrGuid(server_guid_));
  }
  LobbyForgetHandedOverPeer();
  ControlResetVars();
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Game has started [%d].", name_, ok);
}

void MpSystem::LobbyForgetHandedOverPeer() {
  connected_ = 0;
  table_id_ = 0;
  reconnecting_ = false;
  MpBaseResetGuid(&server_guid_);
  MpBaseResetPeer(&peer_);
}
