#include "MpDirectGame.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngProgram.h"

char MpDirectGameReadHandOver(const unsigned char* data, size_t length, int* player, int* count) {
  if (!data || length != MP_DIRECT_HAND_OVER_SIZE || data[0] != MP_DIRECT_HAND_OVER + MPBASE_MSG_NUM_OFFSET) return 0;
  const int n = data[2];
  const int p = data[1];
  if (n < 2 || n > MPSCG_MAX_PLAYERS || p < 1 || p >= n) return 0;
  *player = p;
  *count = n;
  return 1;
}

MpDirectGame::MpDirectGame() {
  MpBaseResetPeer(&peer_);
  MpBaseResetPeerID(&host_id_);
  for (auto& g : guests_) MpBaseResetPeerID(&g);
  MpBaseResetAddress(&host_address_);
}

MpDirectGame::~MpDirectGame() {
  if (peer_.net) MpBaseSafelyDestroyPeer(&peer_);
}

namespace {
// The program's main loop wakes for each message.
void MessageArrived(void*) { EngMainWakeForTick(); }
}  // namespace

char MpDirectGame::Host(EngUInt16 port, int num_players, const char* name, EngUInt16 user_id) {
  if (num_players < 2 || num_players > MPSCG_MAX_PLAYERS || !name || !name[0] || user_id == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Port 0 would make a client-only peer: the host asks the system for a
  // port by binding a multi-peer to one it chose.
  if (!MpBaseSetupPeer(&peer_, port, MPSCG_MAX_PLAYERS + 4)) return 0;
  peer_.net->SetArrivalCallback(MessageArrived, nullptr);
  MpBaseSetPeerNumIncomingConnectionsToAllow(&peer_, num_players - 1);
  hosting_ = 1;
  num_players_ = num_players;
  local_player_ = 0;
  snprintf(name_, sizeof(name_), "%s", name);
  user_id_ = user_id;
  DebugInfo("MPDG> Hosting on port %u for %d players.", GetPort(), num_players);
  return 1;
}

char MpDirectGame::Join(const char* ip, EngUInt16 port, const char* name, EngUInt16 user_id) {
  if (!ip || !ip[0] || port == 0 || !name || !name[0] || user_id == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!MpBaseSetupPeer(&peer_, 0, MPSCG_MAX_PLAYERS + 4)) return 0;
  peer_.net->SetArrivalCallback(MessageArrived, nullptr);
  if (!MpBaseFillClientAddress(&host_address_, ip, port)) return 0;
  if (!MpBaseConnectPeer(&peer_, &host_address_)) return 0;
  join_deadline_ = clock_.Now() + MP_DIRECT_JOIN_SECONDS;
  attempts_ = 1;
  hosting_ = 0;
  snprintf(name_, sizeof(name_), "%s", name);
  user_id_ = user_id;
  return 1;
}

char MpDirectGame::WaitForMessage(unsigned wait_ms) {
  if (!peer_.net) return 0;
  return peer_.net->WaitForPacket(wait_ms) ? 1 : 0;
}

EngUInt16 MpDirectGame::GetPort() const {
  return peer_.net ? peer_.net->GetMyBoundAddress().GetPort() : 0;
}

char MpDirectGame::Tick() {
  if (failed_) return 0;
  if (!peer_.net) return 0;
  MpNetPacket* packet;
  while (!ready_ && (packet = peer_.net->Receive()) != nullptr) {
    const unsigned char id = packet->data[0];
    if (hosting_ && id == ID_NEW_INCOMING_CONNECTION && num_guests_ < num_players_ - 1) {
      MpBaseSetPeerIDFromGuid(&guests_[num_guests_++], packet->guid);
      DebugInfo("MPDG> Guest %d connected.", num_guests_);
    } else if (hosting_ && (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST)) {
      for (int i = 0; i < num_guests_; i++) {
        if (guests_[i].guid != packet->guid) continue;
        for (int j = i; j + 1 < num_guests_; j++) guests_[j] = guests_[j + 1];
        num_guests_--;
        DebugInfo("MPDG> A guest left before the start.");
        break;
      }
    } else if (!hosting_ && id == ID_CONNECTION_REQUEST_ACCEPTED) {
      MpBaseSetPeerIDFromGuid(&host_id_, packet->guid);
    } else if (!hosting_ && id == ID_CONNECTION_ATTEMPT_FAILED && !MpBaseIsPeerIDOk(&host_id_)) {
      if (clock_.Now() < join_deadline_) {
        // Lost packets can fail an attempt on a link that works: try again.
        attempts_++;
        DebugInfo("MPDG> Connection attempt %d to the host.", attempts_);
        MpBaseConnectPeer(&peer_, &host_address_);
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not connect to the host (%d attempts in %d s).", attempts_,
                      static_cast<int>(MP_DIRECT_JOIN_SECONDS));
        failed_ = 1;
      }
    } else if (!hosting_ && MpBaseIsPeerIDOk(&host_id_) && packet->guid == host_id_.guid &&
               (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "The host went before the start.");
      failed_ = 1;
    } else if (!hosting_ && MpBaseIsPeerIDOk(&host_id_) && packet->guid == host_id_.guid &&
               id == MP_DIRECT_HAND_OVER + MPBASE_MSG_NUM_OFFSET) {
      int p = -1, n = 0;
      if (MpDirectGameReadHandOver(packet->data, packet->length, &p, &n)) {
        local_player_ = p;
        num_players_ = n;
        ready_ = 1;
      } else {
        // A host that sends what no host sends will not start this guest's
        // game: the join ends rather than wait for it.
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad hand-over message.");
        failed_ = 1;
      }
    }
    MpNetPeer::DeallocatePacket(packet);
  }
  if (hosting_ && !ready_ && num_guests_ == num_players_ - 1) {
    for (int i = 0; i < num_guests_; i++) {
      unsigned char msg[MP_DIRECT_HAND_OVER_SIZE] = {MP_DIRECT_HAND_OVER, static_cast<unsigned char>(i + 1),
                                                     static_cast<unsigned char>(num_players_)};
      if (!MpBaseSendMessageFromPeerToPeer(&peer_, &guests_[i], msg, sizeof(msg), 1, 0)) {
        failed_ = 1;
        return 0;
      }
    }
    ready_ = 1;
  }
  return failed_ ? 0 : 1;
}

char MpDirectGame::StartWithGuestsSoFar() {
  if (!hosting_ || ready_ || failed_ || num_guests_ < 1) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  num_players_ = num_guests_ + 1;
  MpBaseSetPeerNumIncomingConnectionsToAllow(&peer_, num_guests_);
  return Tick();
}

char MpDirectGame::MakeRecord(MpSystemConnectedGame* record) {
  if (!ready_ || !record) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  MpSystemConnectedGameReset(record);
  snprintf(record->game_name, sizeof(record->game_name), "Direct game");
  record->hosting = hosting_;
  record->lobby_peer = peer_;
  record->local_player_num = local_player_;
  record->local_player_id = MPSCG_PLAYER_ID_OFFSET + 1 + local_player_;
  record->local_user_id = user_id_;
  snprintf(record->local_user_name, sizeof(record->local_user_name), "%s", name_);
  record->local_platform = 'L';
  record->num_players = num_players_;
  if (hosting_) {
    MpBaseSetPeerIDFromPeer(&record->host_peer_id, &peer_);
    MpBaseCopyPeerIDs(&record->players[0].peer_id, &record->host_peer_id);
    for (int i = 0; i < num_guests_; i++) MpBaseCopyPeerIDs(&record->players[i + 1].peer_id, &guests_[i]);
  } else {
    MpBaseCopyPeerIDs(&record->host_peer_id, &host_id_);
  }
  for (int p = 0; p < num_players_; p++) record->players[p].player_id = MPSCG_PLAYER_ID_OFFSET + 1 + p;
  MpBaseResetPeer(&peer_);  // the record holds it now
  return 1;
}
