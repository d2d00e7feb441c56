// The lobby client's handling of the games, join and start message families
// (80 to 98, with the details of 75 and 76 and the peers' disconnects): a
// logged-in client that hosts, has joined or is free, with three players
// online, takes any sequence of messages from the server or the players,
// with lobby ticks between them.
//
// Input: byte 0 picks the starting role (0 free, 1 hosting, 2 joined, with
// an incoming request when bit 2 is set, and, when free, an invitation its
// player accepted when bit 3 is set); then records of [sender 0-3]
// [length, 1 byte] [bytes], sender 0 being the server. Whatever comes, the
// client's game, list, join clients, request and game id stay inside their
// bounds, and no datagram goes towards another player unless the client has
// a join with it that its player asked for.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "MpSystem.h"
#include "MpSystemJoinSearch.h"

class MpSystemFuzzAccess {
 public:
  static MpBasePeer* SharedPeer() {
    static MpBasePeer peer = [] {
      MpBasePeer p;
      MpBaseResetPeer(&p);
      MpBaseInit(0);
      MpBaseSetupPeer(&p, 0, 8);
      return p;
    }();
    return &peer;
  }
  static MpNetGuid PlayerGuid(int i) {
    MpNetGuid g = UNASSIGNED_RAKNET_GUID;
    g.g = 0x1000u + static_cast<unsigned>(i);
    return g;
  }
  static void Prepare(MpSystem& s, MpSystemUserInfo* info, unsigned char role) {
    MpSystemUserInfoP p = info;
    s.ControlSetup(&p);
    s.peer_ = *SharedPeer();
    s.server_guid_ = PlayerGuid(0);
    s.connected_ = 1;
    s.table_id_ = 7;
    s.state_ = MPS_STATE_IDLE;
    s.login_level_ = 2;
    s.players_loaded_ = true;
    // Ourselves and two others.
    for (int i = 0; i < 3; i++) {
      MpSystemPlayerList& e = s.players_[i];
      e = MpSystemPlayerList();
      e.table_id = static_cast<EngUInt16>(7 + i);
      e.user_id = static_cast<MpUserID>(300 + i);
      snprintf(e.name, sizeof(e.name), "P%d", i);
      e.ourself = i == 0;
      e.guid = PlayerGuid(i + 1);
      snprintf(e.net_ip, sizeof(e.net_ip), "127.0.0.1");
      e.net_port = static_cast<EngUInt16>(40000 + i);
      e.lan_port = e.net_port;
    }
    s.num_players_ = 3;
    const int kind = role & 3;
    if (kind == 1 || kind == 2) {
      s.ZeroCurrentGame();
      snprintf(s.game_.name, sizeof(s.game_.name), "Standard");
      s.game_.num_players = 2;
      const int host = kind == 1 ? 0 : 1;
      const int other = kind == 1 ? 1 : 0;
      s.game_.players[0] = {s.players_[host].table_id, s.players_[host].user_id, MPS_GP_HOST, 1, 0, 0, 0, {}};
      MpBaseSetPeerIDFromGuid(&s.game_.players[0].peer_id, s.players_[host].guid);
      s.game_.players[1] = {s.players_[other].table_id, s.players_[other].user_id, MPS_GP_CONNECTED, 1, 0, 0, 0, {}};
      MpBaseSetPeerIDFromGuid(&s.game_.players[1].peer_id, s.players_[other].guid);
      s.game_.hosting = kind == 1;
      s.created_ = kind == 1;
      s.joined_ = kind == 2;
    }
    if (role & 4) {
      MpBasePeerID from;
      MpBaseSetPeerIDFromGuid(&from, s.players_[2].guid);
      // An invitation is asked before any join client exists.
      s.ShowRequest(kind == 1 ? MPS_REQUEST_JOIN : MPS_REQUEST_INVITE, &s.players_[2], -1,
                    kind == 1 ? &from : nullptr);
    } else if ((role & 8) && kind == 0) {
      // An invitation of player 2 that our player accepted: its search runs.
      MpSystemJoinSearchClient* j = s.search_->Begin(s.players_[2], 1);
      if (j) j->accepted = true;
    }
  }
  static void Deliver(MpSystem& s, int sender, const unsigned char* data, size_t length) {
    // As TickProcessEvent sees it: byte 0 on the wire.
    MpNetPacket p = MpNetPacket();
    std::vector<unsigned char> copy(data, data + length);
    p.data = copy.data();
    p.length = static_cast<unsigned>(length);
    p.guid = PlayerGuid(sender);
    MpBaseEvent event = {&p};
    s.TickProcessEvent(&event, 0);
  }
  static void Check(const MpSystem& s) {
    if (s.game_.num_players < 0 || s.game_.num_players > MPS_MAX_GAME_PLAYERS) abort();
    if (s.search_->NumClients() < 0 || s.search_->NumClients() > MPS_MAX_JOIN_CLIENTS) abort();
    if (s.request_.kind > MPS_REQUEST_JOIN) abort();
    if (s.created_ && s.joined_) abort();
    if (strnlen(s.game_.name, sizeof(s.game_.name)) == sizeof(s.game_.name)) abort();
    if (strnlen(s.request_.name, sizeof(s.request_.name)) == sizeof(s.request_.name)) abort();
    for (const MpSystemLobbyGame& g : s.games_) {
      if (g.num_players < 1 || g.num_players > 10) abort();
      if (strnlen(g.name, sizeof(g.name)) == sizeof(g.name)) abort();
    }
    if (s.num_players_ < 0 || s.num_players_ > MPS_MAX_PLAYERS_ONLINE) abort();
    char gid[MPS_HEX32_SIZE];
    s.GetGameId(gid);
    if (gid[0] && !MpsIsHex32(gid, sizeof(gid))) abort();
  }
  // A client with no game and no invitation its player accepted sends no
  // datagram towards anyone, whatever it was told.
  static bool MayReachOthers(const MpSystem& s) { return s.created_ || s.joined_ || s.search_->HasAcceptedInvitation(); }
  static void Release(MpSystem& s) {
    // The shared peer outlives every client; what its connection attempts
    // reported is dropped.
    MpBaseResetPeer(&s.peer_);
    s.connected_ = 0;
    while (MpNetPacket* p = SharedPeer()->net->Receive()) MpNetPeer::DeallocatePacket(p);
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  MpSystemUserInfo info;
  memset(&info, 0, sizeof(info));
  info.game_type = 2;
  snprintf(info.program_name, sizeof(info.program_name), "Fernhollow Hearts");
  info.version = 2.82f;
  snprintf(info.network_program_name, sizeof(info.network_program_name), "FernhollowHearts");
  info.user_id = 300;
  snprintf(info.user_name, sizeof(info.user_name), "P0");
  snprintf(info.country_code, sizeof(info.country_code), "GB");
  info.port = 40000;
  info.min_players = 2;
  info.max_players = 4;
  MpSystem s("Fuzz");
  MpSystemFuzzAccess::Prepare(s, &info, data[0]);
  size_t at = 1;
  while (at + 2 <= size) {
    const int sender = data[at] & 3;
    const size_t length = data[at + 1];
    at += 2;
    const size_t n = length < size - at ? length : size - at;
    const bool could = MpSystemFuzzAccess::MayReachOthers(s);
    const std::uint64_t sent = MpSystemFuzzAccess::SharedPeer()->net->GetStats().unconnected_sent;
    MpSystemFuzzAccess::Deliver(s, sender, data + at, n);
    at += n;
    s.LobbyTick();
    MpSystemFuzzAccess::Check(s);
    if (!could && !MpSystemFuzzAccess::MayReachOthers(s) &&
        MpSystemFuzzAccess::SharedPeer()->net->GetStats().unconnected_sent != sent)
      abort();
  }
  MpSystemFuzzAccess::Release(s);
  return 0;
}
