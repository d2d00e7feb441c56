#include "MpDirectGame.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngProgram.h"
#include "MpNetAddressBudget.h"

char MpDirectGameReadHandOver(const unsigned char* data, size_t length, int* player, int* count) {
  if (!data || length != MP_DIRECT_HAND_OVER_SIZE || data[0] != MP_DIRECT_HAND_OVER + MPBASE_MSG_NUM_OFFSET) return 0;
  const int n = data[2];
  const int p = data[1];
  if (n < 2 || n > MPSCG_MAX_PLAYERS || p < 1 || p >= n) return 0;
  *player = p;
  *count = n;
  return 1;
}

char MpDirectGameReadJoin(const unsigned char* data, size_t length) {
  return data && length == MP_DIRECT_JOIN_SIZE && data[0] == MP_DIRECT_JOIN + MPBASE_MSG_NUM_OFFSET &&
                 data[1] == MP_DIRECT_VERSION
             ? 1
             : 0;
}

char MpDirectGameReadJoinAnswer(const unsigned char* data, size_t length, int* answer) {
  if (!data || length != MP_DIRECT_JOIN_SIZE || data[0] != MP_DIRECT_JOIN_ANSWER + MPBASE_MSG_NUM_OFFSET ||
      (data[1] != MP_DIRECT_SEATED && data[1] != MP_DIRECT_FULL))
    return 0;
  *answer = data[1];
  return 1;
}

char MpDirectGameAnswerJoin(MpBasePeer* peer, const MpNetGuid& guid, int answer) {
  MpBasePeerID to;
  MpBaseSetPeerIDFromGuid(&to, guid);
  unsigned char msg[MP_DIRECT_JOIN_SIZE] = {MP_DIRECT_JOIN_ANSWER, static_cast<unsigned char>(answer)};
  return MpBaseSendMessageFromPeerToPeer(peer, &to, msg, sizeof(msg), 1, 0);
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
  // Beside the seats the peer holds strangers' connections while they wait
  // for their join, and later guests' until the room tells them it is full:
  // a connection is answered, not refused unheard.
  if (!MpBaseSetupPeer(&peer_, port, MP_DIRECT_HOST_CONNECTIONS)) return 0;
  peer_.net->SetArrivalCallback(MessageArrived, nullptr);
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
  seated_ = 0;
  failure_ = MP_DIRECT_FAILED_NOT;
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

void MpDirectGame::Close(const MpNetGuid& guid) {
  MpBasePeerID id;
  MpBaseSetPeerIDFromGuid(&id, guid);
  MpBaseDisconnectPeerFromPeer(&peer_, &id, 0);
}

void MpDirectGame::CloseStrangers(char all) {
  for (const MpNetGuid& g : all ? strangers_.TakeAll() : strangers_.Expired(clock_.Now())) Close(g);
}

void MpDirectGame::Fail(MpDirectJoinFailure failure) {
  failure_ = failure;
  failed_ = 1;
}

void MpDirectGame::TryAgain(const char* why, MpDirectJoinFailure failure) {
  MpBaseResetPeerID(&host_id_);
  seated_ = 0;
  if (clock_.Now() < join_deadline_) {
    attempts_++;
    DebugInfo("MPDG> %s: connection attempt %d to the host.", why, attempts_);
    if (MpBaseConnectPeer(&peer_, &host_address_)) return;
    // An attempt that still runs goes on, and a connection made meanwhile
    // is reported next (this report was about an earlier attempt).
    MpNetSystemAddress to;
    if (to.FromStringExplicitPort(host_address_.ip, host_address_.port)) {
      const MpNetConnectionState state = peer_.net->GetConnectionState(MpNetAddressOrGuid(to));
      if (state == IS_PENDING || state == IS_CONNECTING || state == IS_CONNECTED) return;
    }
  }
  if (failure == MP_DIRECT_FAILED_FULL)
    DebugErrorAlt(__PRETTY_FUNCTION__, "The host had no room for us (%d attempts in %d s).", attempts_,
                  static_cast<int>(MP_DIRECT_JOIN_SECONDS));
  else
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not connect to the host (%d attempts in %d s).", attempts_,
                  static_cast<int>(MP_DIRECT_JOIN_SECONDS));
  Fail(failure);
}

void MpDirectGame::HostPacket(const MpNetPacket* packet) {
  const unsigned char id = packet->data[0];
  const MpNetGuid& from = packet->guid;
  if (id == ID_NEW_INCOMING_CONNECTION) {
    for (int i = 0; i < num_guests_; i++)
      if (guests_[i].guid == from) return;  // a seated guest keeps its seat
    // A seat comes with the join; until then the connection is a stranger's.
    if (!strangers_.Add(from, packet->systemAddress, clock_.Now())) Close(from);
    return;
  }
  if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) {
    strangers_.Remove(from);
    for (int i = 0; i < num_guests_; i++) {
      if (guests_[i].guid != from) continue;
      for (int j = i; j + 1 < num_guests_; j++) guests_[j] = guests_[j + 1];
      num_guests_--;
      DebugInfo("MPDG> A guest left before the start.");
      break;
    }
    return;
  }
  if (id < ID_USER_PACKET_ENUM) return;
  if (!strangers_.IsWaiting(from)) {
    // A seated guest that joins again (over a new connection) is told again.
    for (int i = 0; i < num_guests_; i++)
      if (guests_[i].guid == from && MpDirectGameReadJoin(packet->data, packet->length))
        MpDirectGameAnswerJoin(&peer_, from, MP_DIRECT_SEATED);
    return;
  }
  if (!MpDirectGameReadJoin(packet->data, packet->length)) {
    // The first thing a guest says is its join.
    char text[MPNET_ADDRESS_TEXT_SIZE];
    if (MpNetWarningAllowed(packet->systemAddress.GetBinaryAddressHostOrder(), "a message before the join"))
      DebugWarning(__PRETTY_FUNCTION__, "MPDG> %s sent message %d before its join: connection closed.",
                   packet->systemAddress.ToString(true, text, sizeof(text)), id - MPBASE_MSG_NUM_OFFSET);
    strangers_.Remove(from);
    Close(from);
    return;
  }
  if (num_guests_ >= num_players_ - 1) {
    // Still watched: the guest ends its join when told, or is closed in time.
    MpDirectGameAnswerJoin(&peer_, from, MP_DIRECT_FULL);
    return;
  }
  strangers_.Said(from);
  MpBaseSetPeerIDFromGuid(&guests_[num_guests_++], from);
  MpDirectGameAnswerJoin(&peer_, from, MP_DIRECT_SEATED);
  DebugInfo("MPDG> Guest %d connected.", num_guests_);
}

void MpDirectGame::GuestPacket(const MpNetPacket* packet) {
  const unsigned char id = packet->data[0];
  const bool from_host = MpBaseIsPeerIDOk(&host_id_) && packet->guid == host_id_.guid;
  switch (id) {
    case ID_NEW_INCOMING_CONNECTION:
      // A guest waiting for its host takes no connections.
      Close(packet->guid);
      return;
    case ID_CONNECTION_REQUEST_ACCEPTED: {
      MpBaseSetPeerIDFromGuid(&host_id_, packet->guid);
      unsigned char msg[MP_DIRECT_JOIN_SIZE] = {MP_DIRECT_JOIN, MP_DIRECT_VERSION};
      if (!MpBaseSendMessageFromPeerToPeer(&peer_, &host_id_, msg, sizeof(msg), 1, 0)) {
        Close(packet->guid);
        TryAgain("Could not send the join", MP_DIRECT_FAILED_NO_CONNECTION);
      }
      return;
    }
    case ID_CONNECTION_ATTEMPT_FAILED:
    case ID_ALREADY_CONNECTED:
      // Lost packets can fail an attempt on a link that works: try again.
      if (!MpBaseIsPeerIDOk(&host_id_)) TryAgain("The attempt failed", MP_DIRECT_FAILED_NO_CONNECTION);
      return;
    case ID_NO_FREE_INCOMING_CONNECTIONS:
      if (!MpBaseIsPeerIDOk(&host_id_)) TryAgain("The host had no free connection", MP_DIRECT_FAILED_FULL);
      return;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
      if (!from_host) return;
      if (seated_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "The host went before the start.");
        Fail(MP_DIRECT_FAILED_HOST_WENT);
      } else {
        // Let go before our join was heard (a slow link, a busy host).
        TryAgain("The host closed the connection before our join was answered", MP_DIRECT_FAILED_NO_CONNECTION);
      }
      return;
    default:
      break;
  }
  if (!from_host || id < ID_USER_PACKET_ENUM) return;
  int answer = 0, p = -1, n = 0;
  if (MpDirectGameReadJoinAnswer(packet->data, packet->length, &answer)) {
    if (answer == MP_DIRECT_SEATED) {
      // A join said again over a new connection is answered again.
      if (!seated_) DebugInfo("MPDG> Seated by the host (attempt %d).", attempts_);
      seated_ = 1;
      return;
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "The host's room is full.");
    Close(packet->guid);
    Fail(MP_DIRECT_FAILED_FULL);
  } else if (seated_ && MpDirectGameReadHandOver(packet->data, packet->length, &p, &n)) {
    local_player_ = p;
    num_players_ = n;
    ready_ = 1;
  } else {
    // A host that sends what no host sends will not start this guest's
    // game: the join ends rather than wait for it.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad hand-over message.");
    Fail(MP_DIRECT_FAILED_BAD_MESSAGE);
  }
}

char MpDirectGame::Tick() {
  if (failed_) return 0;
  if (!peer_.net) return 0;
  MpNetPacket* packet;
  while (!ready_ && !failed_ && (packet = peer_.net->Receive()) != nullptr) {
    if (packet->length > 0) {
      if (hosting_)
        HostPacket(packet);
      else
        GuestPacket(packet);
    }
    MpNetPeer::DeallocatePacket(packet);
  }
  if (hosting_ && !ready_) CloseStrangers(0);
  if (hosting_ && !ready_ && num_guests_ == num_players_ - 1) {
    for (int i = 0; i < num_guests_; i++) {
      unsigned char msg[MP_DIRECT_HAND_OVER_SIZE] = {MP_DIRECT_HAND_OVER, static_cast<unsigned char>(i + 1),
                                                     static_cast<unsigned char>(num_players_)};
      if (!MpBaseSendMessageFromPeerToPeer(&peer_, &guests_[i], msg, sizeof(msg), 1, 0)) {
        failed_ = 1;
        return 0;
      }
    }
    // The room answers whoever comes later; the strangers still waiting go.
    CloseStrangers(1);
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
