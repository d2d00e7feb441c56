// The lobby client's join protocol: a player joining a listed game or a host
// inviting players, the direct connection between the two (join clients and
// their searches over the other player's addresses), the handshake of
// EXTERNAL_MESSAGE sub-types, the one incoming request the user answers,
// LOBBY_JOIN_RESULT, and the disconnects of a lobby game's players.
//
// A request lives 15 seconds on screen. Both sides hear when it ends: an
// answer or the time running out goes to the asking player as the result,
// and the request goes from the screen when its asking player's connection
// does.
//
// The connection search itself is MpSystemJoinSearch; this file is its host
// side. NAT punch-through plugs in at two places: LobbyJoinNatStep (slots in
// statuses 9 and 10) and the punched address of search 1. Without a
// punch-through client a slot goes from 9 straight to 2 and search 1 uses
// the other player's LAN address. While a join goes on, both sides send
// LOBBY_JOIN_FORWARD_V6 through the server (relayed as PEER_JOIN_V6) and
// straight to each other, only to open their routers.
//
// Nothing here sends a datagram towards another player unless our player
// asked for that join or accepted it: a host punches only for the players
// it invited, a joining player only for the host of the game it chose, an
// invited player only once its player accepted the invitation (which is
// therefore asked before the connection is searched for, not after). A join
// request from the list starts nothing on the host until its player
// accepts it over the connection the joining player made. The same holds
// for the punch-through client's sessions (UpdatePunchPartners).
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MpNetNatPunchthrough.h"
#include "MpSystem.h"
#include "MpSystemHelloWatch.h"
#include "MpSystemJoinSearch.h"

namespace {

EngUInt16 mps_nat_server_port = 0;

const double kJoinDeadline = 16.0;
const double kRequestSeconds = 15.0;
const double kFailedSlotSeconds = 3.0;
const double kPunchInterval = 0.1;  // the hole-punching senders, engine and real seconds
const double kOpeningLogSeconds = 2.0;
// A host shows one join request at a time: a join it turned away as busy is
// made again this often, for as long as two other requests may take.
const double kBusyRetrySeconds = 1.0;
const double kBusyRetryForSeconds = 2 * kRequestSeconds + 5.0;

double RealNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A slot status of a join under way (not yet connected, not failed).
bool IsJoinStep(int status) {
  return status == MPS_GP_PREPARING || status == MPS_GP_CONTACTING || status == MPS_GP_INIT ||
         status == MPS_GP_CONNECTING || status == MPS_GP_ESTABLISHING || status == MPS_GP_WAITING;
}

}  // namespace

bool MpSystem_IsIpAddressValid(const char* ip, int port) {
  if (!ip || port <= 0) return false;
  const size_t n = strnlen(ip, 16);
  if (n < 7 || n > 15 || ip[0] == '.' || ip[n - 1] == '.' || strcmp(ip, "0.0.0.0") == 0) return false;
  int dots = 0;
  for (size_t i = 0; i < n; i++) {
    if (ip[i] == '.') {
      dots++;
    } else if (ip[i] < '0' || ip[i] > '9') {
      return false;
    }
  }
  if (dots != 3) return false;
  unsigned a, b, c, d;
  if (sscanf(ip, "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
  return a <= 255 && b <= 255 && c <= 255 && d <= 255;
}

const char* MpSystem::LobbyGetStringForExtMsgType(unsigned char sub_type) {
  static const char* const kNames[] = {"JOIN_CONNECT_1",      "JOIN_CONNECT_2",    "JOIN_CONNECT_3",
                                       "JOIN_CONNECT_INVITE", "JOIN_CONNECT_BUSY", "WANT_GAME_DETAILS",
                                       "GAME_DETAILS",        "START_GAME",        "MP_GAME_MSG"};
  return sub_type >= 1 && sub_type <= 9 ? kNames[sub_type - 1] : "(unknown external message)";
}

// ---- availability

bool MpSystem::LobbyPlayerIsFreeToJoin(char report) const {
  const char* why = !ControlIsUserLoggedIn() ? "is not logged in"
                    : created_ ? "has created a game"
                    : joined_ ? "has joined a game"
                    : starting_ ? "is starting a game"
                    : request_.kind != MPS_REQUEST_NONE ? "has a request on"
                    : search_->HasAcceptedInvitation() ? "is joining a game it was invited to"
                    : login_level_ != 2 ? "is busy"
                                        : nullptr;
  if (why && report) DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Not free to join as %s.", name_, why);
  return !why;
}

bool MpSystem::LobbyPlayerIsFreeToAcceptJoin() const {
  return ControlIsUserLoggedIn() && created_ && !joined_ && !starting_ && request_.kind == MPS_REQUEST_NONE &&
         login_level_ == 2 && game_.num_players < info_->max_players;
}

// ---- joining a listed game

bool MpSystem::LobbyJoinGame() {
  if (!LobbyPlayerIsFreeToJoin(1)) {
    if (request_.kind == MPS_REQUEST_NONE) DebugErrorAlt(__PRETTY_FUNCTION__, "Not available to join");
    return false;
  }
  int index;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    index = req_join_index_;
  }
  if (index < 0 || index >= static_cast<int>(games_.size())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid game num %d (%d)", index, static_cast<int>(games_.size()));
    return false;
  }
  const MpSystemLobbyGame& g = games_[static_cast<size_t>(index)];
  if (g.num_players < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game has no players");
    return false;
  }
  if (g.num_players >= info_->max_players || g.num_players >= MPS_MAX_GAME_PLAYERS) {
    SetStatusText("No more players can join this game.");
    return true;
  }
  if (GetPlayerNumberFromIDs(g.players[0].table_id, g.players[0].user_id, 1, 0) < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot find host %u>%u in player list", g.players[0].table_id,
                  g.players[0].user_id);
    return false;
  }
  joined_ = true;
  game_ = g;
  game_.hosting = 0;
  busy_since_ = busy_retry_at_ = 0;
  SetGameId("");
  MpSystemLobbyGamePlayer& s = game_.players[game_.num_players++];
  memset(&s, 0, sizeof(s));
  s.table_id = table_id_;
  s.user_id = info_->user_id;
  MpBaseSetPeerIDFromPeer(&s.peer_id, &peer_);
  SetSlotStatus(&s, MPS_GP_PREPARING, 0);
  // The host's GUID, the target of our punch-through.
  const int host = GetPlayerNumberFromIDs(game_.players[0].table_id, game_.players[0].user_id, 1, 0);
  MpBaseSetPeerIDFromGuid(&game_.players[0].peer_id, players_[host].guid);
  // The lobby server (and its facilitator) help only a join it saw: our
  // first forward to the host tells it of ours, before the punch-through.
  JoinSearchSendForward(game_.players[0].table_id, game_.players[0].user_id);
  SendPlayersDetails();
  Event(MPS_EVENT_BUTTONS);
  Event(MPS_EVENT_GAME_DETAILS);
  return true;
}

// ---- the slots' step

void MpSystem::RemoveSlot(int slot) {
  if (slot < 0 || slot >= game_.num_players) return;
  for (int k = slot; k + 1 < game_.num_players; k++) game_.players[k] = game_.players[k + 1];
  game_.num_players--;
  memset(&game_.players[game_.num_players], 0, sizeof(MpSystemLobbyGamePlayer));
  MpBaseResetPeerID(&game_.players[game_.num_players].peer_id);
}

bool MpSystem::SendJoinRequestToServer(int slot) {
  FhsLobbyJoinRequestMsg m;
  m.number = FHS_LOBBY_JOIN_REQUEST;
  m.from_host = 1;
  m.sender_user_id.Set(info_->user_id);
  m.sender_table_id.Set(table_id_);
  m.target_user_id.Set(game_.players[slot].user_id);
  m.target_table_id.Set(game_.players[slot].table_id);
  return SendMessageToFhServer(&m, sizeof(m));
}

bool MpSystem::LobbyJoinTick2(char* result) {
  if (result) *result = 0;
  const double now = EngMainUpdateCurrentTime();
  if (busy_retry_at_ > 0 && RealNow() >= busy_retry_at_) {
    busy_retry_at_ = 0;
    const MpSystemLobbyGamePlayer* ours = joined_ ? LobbyGetOurPlayerInCurrentGame(0) : nullptr;
    if (ours && ours->status == MPS_GP_WAITING && game_.num_players > 0) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Asking the host again.", name_);
      LobbySendExternalMessageToPeer(&game_.players[0].peer_id, MPS_EXT_JOIN_CONNECT_3, nullptr, 0);
      return true;
    }
  }
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++) {
    MpSystemLobbyGamePlayer& s = game_.players[i];
    // A joined player drives only its own slot and the host's; the other
    // slots are the host's to drive and reach it through game details.
    if (joined_ && i > 0 && s.status != MPS_GP_FAILED &&
        (s.table_id != table_id_ || s.user_id != info_->user_id))
      continue;
    switch (s.status) {
      case MPS_GP_PREPARING:
      case MPS_GP_CONTACTING:
        // NAT punch-through first; a contacting slot waits without holding
        // back the slots after it.
        if (LobbyJoinNatStep(i, now)) return true;
        continue;
      case MPS_GP_INIT:
        if (i > 0 && created_) {
          if (SendJoinRequestToServer(i)) {
            s.status = MPS_GP_CONNECTING;
            // The invited player's player is asked first, then the
            // connection is searched for.
            s.deadline = now + kRequestSeconds + kJoinDeadline;
            s.status_time = now;
            DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Player %d status from INIT to CONNECTING_1", name_, i);
          } else {
            DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send message to server");
            SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
            Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
          }
        } else if (i > 0 && joined_) {
          if (s.table_id != table_id_ || s.user_id != info_->user_id) {
            DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Player %d is initialising.", name_, i);
            continue;
          }
          DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Sending join request to ourself.", name_);
          FhsLobbyJoinRequestMsg m;
          m.number = FHS_LOBBY_JOIN_REQUEST;
          m.from_host = 0;
          m.sender_user_id.Set(info_->user_id);
          m.sender_table_id.Set(table_id_);
          m.target_user_id.Set(game_.players[0].user_id);
          m.target_table_id.Set(game_.players[0].table_id);
          if (LobbyProcessIncomingJoinRequestMessage(&m, 1)) {
            s.status = MPS_GP_CONNECTING;
            s.deadline = now + kJoinDeadline;
            s.status_time = now;
            // The lobby server relays the host's help only for a join it
            // saw: our first forward to the host tells it of ours.
            JoinSearchSendForward(game_.players[0].table_id, game_.players[0].user_id);
            DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Our status from INIT to CONNECTING_1", name_);
          } else {
            DebugErrorAlt(__PRETTY_FUNCTION__, "Interal join request failed");
            SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
            Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
          }
        } else {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error [%d]", i);
          SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
          Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
        }
        Event(MPS_EVENT_GAME_DETAILS);
        return true;
      case MPS_GP_CONNECTING:
      case MPS_GP_ESTABLISHING:
        if (now < s.deadline) {
          PunchForSlot(i, now);
          return false;  // holds back the slots after it
        }
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Connection timeout for player %d", name_, i);
        SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_TIMED_OUT);
        Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
        Event(MPS_EVENT_GAME_DETAILS);
        if (created_) LobbyTellFhServerOurGameHasBeenUpdated();
        return true;
      case MPS_GP_FAILED: {
        if (now < s.status_time + kFailedSlotSeconds) continue;
        if (!created_ && !joined_) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Not creating or joining game.");
          return true;
        }
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Removing game player %d", name_, i);
        if (created_ && i > 0 && MpBaseIsPeerIDOk(&s.peer_id) && PeerWorks())
          MpBaseDisconnectPeerFromPeer(&peer_, &s.peer_id, 0);
        // A joined player whose own slot goes is in the game no more, however
        // many others the host's details listed.
        const bool ours = joined_ && s.table_id == table_id_ && s.user_id == info_->user_id;
        RemoveSlot(i);
        if (created_) LobbyTellFhServerOurGameHasBeenUpdated();
        if (i == 0 || ours || game_.num_players < 1 || (game_.num_players == 1 && !created_)) {
          if (created_ || joined_) LobbyEndGameCB();
          SendPlayersDetails();
        }
        Event(MPS_EVENT_GAME_DETAILS);
        if (result) *result = 1;
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

// ---- join clients and their searches (MpSystemJoinSearch)

const MpSystemPlayerList* MpSystem::JoinSearchFindPlayer(EngUInt16 table_id, MpUserID user_id) {
  const int n = user_id ? GetPlayerNumberFromIDs(table_id, user_id, 0, 0) : -1;
  return n >= 0 ? &players_[n] : nullptr;
}

const MpSystemPlayerList* MpSystem::JoinSearchFindPlayerByGuid(const MpNetGuid& guid) {
  for (int i = 0; i < num_players_; i++)
    if (players_[i].guid == guid) return &players_[i];
  return nullptr;
}

void MpSystem::JoinSearchSendForward(EngUInt16 table_id, MpUserID user_id) {
  FhsLobbyJoinForwardMsg m;
  if (BuildForward(table_id, user_id, &m, 'B', 0)) SendMessageToFhServer(&m, sizeof(m));
}

bool MpSystem::JoinSearchConnected(MpSystemJoinSearchClient* c) {
  const int k = JoinClientIndex(c);
  if (created_) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Join Client %d > Not joining or inviting", name_, k);
    return true;
  }
  MpBasePeerID to;
  MpBaseSetPeerIDFromGuid(&to, c->peer_id);
  if (LobbySendExternalMessageToPeer(&to, MPS_EXT_JOIN_CONNECT_1, nullptr, 0)) return true;
  DebugErrorAlt(__PRETTY_FUNCTION__,
                joined_ ? "(%s) JoinClient %d > Could not send message to client peer (join)."
                        : "(%s) JoinClient %d > Could not send message to client peer (invite).",
                name_, k);
  if (PeerWorks()) MpBaseDisconnectPeerFromPeer(&peer_, &to, 0);
  return false;
}

void MpSystem::JoinSearchFinished(MpSystemJoinSearchClient* c) {
  if (!joined_) {
    // An invitation we accepted could not reach the host: it learns so
    // through the server rather than from its own time-out.
    if (c && c->accepted) SendJoinResultToServer(c->table_id, c->user_id, FHS_JOIN_TIMED_OUT);
    return;
  }
  const int ours = LobbyGetOurGamePlayerNumberInCurrentGame(0);
  if (ours > 0) LobbySetGamePlayersStatusToJoinFailed(ours, FHS_JOIN_TIMED_OUT);
  Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
  Event(MPS_EVENT_GAME_DETAILS);
}

int MpSystem::JoinClientIndex(const MpSystemJoinSearchClient* c) const {
  for (int k = 0; k < MPS_MAX_JOIN_CLIENTS; k++)
    if (search_->GetClient(k) == c) return k;
  return -1;
}

const MpSystemJoinSearchClient* MpSystem::GetJoinClient(int i) const { return search_->GetClient(i); }

int MpSystem::GetNumJoinClients() const { return search_->NumClients(); }

bool MpSystem::LobbyJoinTick1(char* result) {
  if (result) *result = 0;
  search_->SetPeer(PeerWorks() ? peer_.net : nullptr);
  search_->SetOwnTableId(table_id_);
  search_->SetHasNatPunchthroughClient(npc_ != nullptr);
  return search_->Tick(EngMainUpdateCurrentTime(), result);
}

void MpSystem::LobbyRemoveJoinClient(int index) {
  MpSystemJoinSearchClient* j = search_->GetClient(index);
  if (!j) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad join client num %d", index);
    return;
  }
  if (MpNetIsGuidValid(j->peer_id) && PeerWorks()) {
    MpBasePeerID to;
    MpBaseSetPeerIDFromGuid(&to, j->peer_id);
    MpBaseDisconnectPeerFromPeer(&peer_, &to, 0);
  }
  search_->Remove(j);
}

// ---- NAT punch-through

void MpSystemSetNatPunchthroughServerPort(EngUInt16 port) { mps_nat_server_port = port; }

void MpSystem::StartNatPunchthrough() {
  StopNatPunchthrough();
  if (!PeerWorks() || !info_ || !info_->server_ip) return;
  const EngUInt16 port = mps_nat_server_port ? mps_nat_server_port : static_cast<EngUInt16>(MPNAT_FACILITATOR_PORT);
  if (!facilitator_.FromStringExplicitPort(info_->server_ip->ip, port)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Bad NAT PT server address [%s].", name_, info_->server_ip->ip);
    return;
  }
  npc_.reset(new NatPunchthroughClient());
  peer_.net->AttachPlugin(npc_.get());
  // The connection is made in the background: a missing punch-through
  // server costs the login nothing, and the joins then go without it.
  if (!npc_->ConnectToFacilitator(facilitator_)) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Could not connect to NAT PT server [attempt:%d].", name_, 1);
    StopNatPunchthrough();
  }
}

void MpSystem::StopNatPunchthrough() {
  // The client detaches itself from the peer it is attached to.
  npc_.reset();
}

bool MpSystem::LobbyJoinNatStep(int i, double now) {
  MpSystemLobbyGamePlayer& s = game_.players[i];
  if (s.status == MPS_GP_CONTACTING) {
    if (now >= s.deadline) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > NAT PT to GP %d timed out.", name_, i);
      SetSlotStatus(&s, MPS_GP_INIT, 0);
      Event(MPS_EVENT_GAME_DETAILS);
      return true;
    }
    if (now >= next_opening_log_) {
      next_opening_log_ = now + kOpeningLogSeconds;
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Opening NAT...", name_);
    }
    return false;
  }
  // Preparing (9).
  if (!npc_ || !npc_->IsConnectedToFacilitator()) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > No NAT PT client. Skipping...", name_);
    SetSlotStatus(&s, MPS_GP_INIT, 0);
    Event(MPS_EVENT_GAME_DETAILS);
    return true;
  }
  const MpSystemLobbyGamePlayer* target = i > 0 && created_ ? &s : i > 0 && joined_ ? &game_.players[0] : nullptr;
  char g[MPNET_GUID_TEXT_SIZE] = "";
  if (target) target->peer_id.guid.ToString(g, sizeof(g));
  if (!target || !PeerWorks() || !MpBaseIsPeerIDOk(&target->peer_id)) {
    if (target && PeerWorks())
      DebugErrorAlt(__PRETTY_FUNCTION__, "GP peer_id for P%d is not ok [%s].", i, g);
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error [%d]", i);
    SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
    Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
    Event(MPS_EVENT_GAME_DETAILS);
    return true;
  }
  char f[MPNET_ADDRESS_TEXT_SIZE];
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Opening NAT of player %d [%s]", name_, i, g);
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > NAT PT server at [%s]", name_, facilitator_.ToString(true, f, sizeof(f)));
  if (npc_->OpenNAT(target->peer_id.guid, facilitator_)) {
    SetSlotStatus(&s, MPS_GP_CONTACTING, 0);
    s.deadline = now + kJoinDeadline;
    next_opening_log_ = now + kOpeningLogSeconds;
  } else {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > OpenNAT failed", name_);
    SetSlotStatus(&s, MPS_GP_INIT, 0);
  }
  Event(MPS_EVENT_GAME_DETAILS);
  return true;
}

void MpSystem::LobbyJoinProcessNatPTMessage(const MpNetPacket* packet) {
  const MpSystemNatPTResult r = search_->ProcessNatPTMessage(packet);
  if (!r.id || !MpNetIsGuidValid(r.guid) || !r.known_player) return;
  char g[MPNET_GUID_TEXT_SIZE];
  r.guid.ToString(g, sizeof(g));
  const bool succeeded = r.id == ID_NAT_PUNCHTHROUGH_SUCCEEDED;
  MpSystemLobbyGamePlayer* slot = nullptr;
  if (r.asked && joined_) {
    slot = LobbyGetOurPlayerInCurrentGame(0);
  } else if (r.asked && created_) {
    for (int i = 1; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS && !slot; i++)
      if (game_.players[i].peer_id.guid == r.guid) slot = &game_.players[i];
    if (!slot) DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > NAT PT result for no player of our game [%s].", name_, g);
  } else if (r.asked) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Unexpected NAT PT result [%s].", name_, g);
    return;
  } else if (!succeeded) {
    // The four refusals count as not asked. A refusal names its target, so
    // a host's slot waiting on it goes on at once too, rather than after
    // the 16 s of a punch-through that will not come.
    MpSystemLobbyGamePlayer* waiting = joined_ ? LobbyGetOurPlayerInCurrentGame(0) : nullptr;
    if (created_ && r.id != ID_NAT_PUNCHTHROUGH_FAILED)
      for (int i = 1; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS && !waiting; i++)
        if (game_.players[i].peer_id.guid == r.guid) waiting = &game_.players[i];
    if (waiting && waiting->status == MPS_GP_CONTACTING) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Our Join OpenNAT failed [msg:%d].", name_, r.id);
      SetSlotStatus(waiting, MPS_GP_INIT, 0);
      Event(MPS_EVENT_GAME_DETAILS);
    }
    return;
  } else {
    return;  // the other side punched through to us: stored by the search in case needed later
  }
  if (!slot) return;
  if (slot->status != MPS_GP_CONTACTING) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > NAT PT result for a player in status %d.", name_, slot->status);
    return;
  }
  if (succeeded)
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > NAT PT to GUID %s succeded.", name_, g);
  else
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > NAT PT to GUID %s failed [msg:%d].", name_, g, r.id);
  SetSlotStatus(slot, MPS_GP_INIT, 0);
  Event(MPS_EVENT_GAME_DETAILS);
}

// ---- consent: the joins our player asked for or accepted

MpSystem::JoinHelp MpSystem::JoinConsented(EngUInt16 table_id, MpUserID user_id) const {
  if (!info_ || !user_id || (table_id == table_id_ && user_id == info_->user_id)) return JOIN_HELP_NONE;
  if (created_) {
    // The players we invited, while their join goes on.
    for (int i = 1; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++)
      if (game_.players[i].table_id == table_id && game_.players[i].user_id == user_id)
        return IsJoinStep(game_.players[i].status) ? JOIN_HELP_FULL : JOIN_HELP_NONE;
    // A player joining from the list: our player answers once it reached
    // us; until then only the address the lobby saw is helped, never an
    // address the player merely declared.
    return !starting_ && game_.num_players < info_->max_players ? JOIN_HELP_SEEN_ONLY : JOIN_HELP_NONE;
  }
  if (joined_) {
    // The host of the game we chose, while our own join goes on.
    if (game_.num_players < 1 || game_.players[0].table_id != table_id || game_.players[0].user_id != user_id)
      return JOIN_HELP_NONE;
    const int ours = LobbyGetOurGamePlayerNumberInCurrentGame(0);
    return ours > 0 && IsJoinStep(game_.players[ours].status) ? JOIN_HELP_FULL : JOIN_HELP_NONE;
  }
  // The host whose invitation our player accepted.
  const int jc = search_->FindClient(table_id, user_id);
  return jc >= 0 && search_->GetClient(jc)->accepted && search_->GetClient(jc)->creator ? JOIN_HELP_FULL
                                                                                          : JOIN_HELP_NONE;
}

void MpSystem::UpdatePunchPartners() {
  if (!npc_) return;
  std::vector<MpNetGuid> partners;
  for (int i = 0; i < num_players_; i++)
    if (JoinConsented(players_[i].table_id, players_[i].user_id) == JOIN_HELP_FULL &&
        MpNetIsGuidValid(players_[i].guid))
      partners.push_back(players_[i].guid);
  const bool others = created_ && !starting_ && info_ && game_.num_players < info_->max_players;
  if (partners == punch_partners_ && others == punch_others_seen_only_) return;
  punch_partners_ = partners;
  punch_others_seen_only_ = others;
  npc_->SetPartners(partners, others);
}

// ---- hole punching: LOBBY_JOIN_FORWARD_V6 through the server and straight
// to the other side's addresses, only to open the routers on the way.

bool MpSystem::BuildForward(EngUInt16 table_id, MpUserID user_id, FhsLobbyJoinForwardMsg* m, char sender,
                            int index) const {
  if (table_id == table_id_) {
    if (index < 0)
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) From and to table ids the same [%d] (%c).", name_, table_id, sender);
    else
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) JoinClient %d > From and to table ids the same [%d] (%c).", name_,
                   index, table_id, sender);
    return false;
  }
  memset(m, 0, sizeof(*m));
  m->number = FHS_LOBBY_JOIN_FORWARD_V6;
  m->sender_table_id.Set(table_id_);
  m->sender_user_id.Set(info_->user_id);
  m->target_table_id.Set(table_id);
  m->target_user_id.Set(user_id);
  return true;
}

void MpSystem::SendForwardToAddress(const FhsLobbyJoinForwardMsg& m, const char* ip, EngUInt16 port,
                                    const char* net_ip) {
  // Only to the address the lobby server saw, and a few times to a private
  // LAN address on one of our own networks: a player cannot aim our
  // datagrams at a third party, nor into a network of ours.
  if (!PeerWorks() || !MpSystem_IsIpAddressValid(ip, port)) return;
  if (strcmp(ip, net_ip) != 0 && !MayTryDeclaredLanAddress(ip, port)) return;
  MpNetSystemAddress to;
  if (!to.FromStringExplicitPort(ip, port)) return;
  FhsLobbyJoinForwardMsg wire = m;
  wire.number = static_cast<unsigned char>(wire.number + MPS_WIRE_OFFSET);
  peer_.net->SendUnconnected(to, MPNET_UNCONNECTED_MESSAGE, &wire, sizeof(wire));
}

void MpSystem::AnswerPeerJoin(const FhsPeerJoinMsg& m) {
  if (!info_) return;
  const EngUInt16 t = m.sender_table_id.Get();
  const MpUserID u = m.sender_user_id.Get();
  // Only a join our player asked for or accepted is helped, and only
  // towards that player; a join from the list that our player has not
  // answered yet only at the address the lobby saw.
  const JoinHelp help = JoinConsented(t, u);
  if (help == JOIN_HELP_NONE) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Ignoring PEER_JOIN of %u:%u: no join of ours with it.", name_, t,
                 u);
    return;
  }
  NoteJoinAddresses(m, help);
  const double now = EngMainUpdateCurrentTime(), real = RealNow();
  if (next_peer_join_ < 0 || now < next_peer_join_ || real < next_peer_join_real_) {
    // The first message after a reset only starts the clock.
    if (next_peer_join_ < 0) {
      next_peer_join_ = now + kPunchInterval;
      next_peer_join_real_ = real + kPunchInterval;
    }
    return;
  }
  next_peer_join_ = now + kPunchInterval;
  next_peer_join_real_ = real + kPunchInterval;
  FhsLobbyJoinForwardMsg f;
  if (!BuildForward(t, u, &f, 'A', -1)) return;
  SendMessageToFhServer(&f, sizeof(f));
  char net[17], epub[17], lpub[17], lan[17], stun[17];
  MpsReadText(net, sizeof(net), m.net_ip, sizeof(m.net_ip));
  MpsReadText(epub, sizeof(epub), m.external_public_ip, sizeof(m.external_public_ip));
  MpsReadText(lpub, sizeof(lpub), m.local_public_ip, sizeof(m.local_public_ip));
  MpsReadText(lan, sizeof(lan), m.lan_ip, sizeof(m.lan_ip));
  MpsReadText(stun, sizeof(stun), m.stun_ip, sizeof(m.stun_ip));
  if (help == JOIN_HELP_SEEN_ONLY) {
    SendForwardToAddress(f, net, m.net_port.Get(), net);
    return;
  }
  const EngUInt16 pa = m.lan_port.Get();
  EngUInt16 pb = m.net_port.Get(), pc = m.stun_port.Get();
  if (pb == pa) pb = 0;
  if (pc == pa || pc == pb) pc = 0;
  if (!strcmp(epub, net)) epub[0] = 0;
  if (!strcmp(lpub, net) || !strcmp(lpub, epub)) lpub[0] = 0;
  if (!strcmp(stun, net) || !strcmp(stun, epub) || !strcmp(stun, lpub)) stun[0] = 0;
  if (pa && lan[0]) SendForwardToAddress(f, lan, pa, net);
  const struct {
    const char* ip;
    EngUInt16 ports[3];
  } order[] = {{epub, {pa, pb, pc}}, {lpub, {pa, pb, pc}}, {net, {pb, pa, pc}}, {stun, {pc, pb, pa}}};
  for (const auto& o : order)
    for (EngUInt16 port : o.ports)
      if (o.ip[0] && port) SendForwardToAddress(f, o.ip, port, net);
}

void MpSystem::PunchForSlot(int i, double now) {
  const double real = RealNow();
  if (now < next_slot_punch_ || real < next_slot_punch_real_) return;
  next_slot_punch_ = now + kPunchInterval;
  next_slot_punch_real_ = real + kPunchInterval;
  const MpSystemLobbyGamePlayer& other = created_ && i > 0 ? game_.players[i] : game_.players[0];
  const int n = GetPlayerNumberFromIDs(other.table_id, other.user_id, 0, 0);
  if (n < 0) return;
  const MpSystemPlayerList& p = players_[n];
  FhsLobbyJoinForwardMsg f;
  if (!BuildForward(p.table_id, p.user_id, &f, 'C', i)) return;
  SendMessageToFhServer(&f, sizeof(f));
  for (int which = 1; which <= MPS_JOIN_SEARCHES; which++) {
    char ip[16];
    EngUInt16 port = 0;
    char duplicate = 0;
    if (!search_->GetIpAndPortFromCsWhich(which, nullptr, &p, ip, &port, &duplicate) || duplicate) continue;
    SendForwardToAddress(f, ip, port, p.net_ip);
  }
}

void MpSystem::LobbyRemovePeers() {
  LobbyClearIncomingRequest();
  for (int i = 0; i < MPS_MAX_JOIN_CLIENTS; i++)
    if (search_->GetClient(i)->used) LobbyRemoveJoinClient(i);
  search_->RemoveAllClients();
  if (!PeerWorks()) return;
  if (created_) {
    for (int i = 1; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++) {
      if (!MpBaseIsPeerIDOk(&game_.players[i].peer_id)) continue;
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Disconnecting peer for player %d", name_, i);
      MpBaseDisconnectPeerFromPeer(&peer_, &game_.players[i].peer_id, 0);
      MpBaseResetPeerID(&game_.players[i].peer_id);
    }
  } else if (joined_ && game_.num_players > 0 && game_.players[0].status == MPS_GP_HOST &&
             MpBaseIsPeerIDOk(&game_.players[0].peer_id)) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Disconnecting host peer", name_);
    MpBaseDisconnectPeerFromPeer(&peer_, &game_.players[0].peer_id, 0);
    MpBaseResetPeerID(&game_.players[0].peer_id);
  }
}

// ---- incoming messages of the join

bool MpSystem::LobbyJoinProcessIncomingMessage(const MpBasePeerID* from, unsigned char number, const void* message,
                                               EngUInt32 length, int* result) {
  if (result) *result = MPS_TICK_NOTHING;
  switch (number) {
    case FHS_LOBBY_JOIN_REQUEST: {
      FhsLobbyJoinRequestMsg m;
      if (!MpsReadExact(message, length, &m)) return false;
      LobbyProcessIncomingJoinRequestMessage(&m, 0);
      return true;
    }
    case FHS_LOBBY_JOIN_RESULT: {
      FhsLobbyJoinResultMsg m;
      if (!MpsReadExact(message, length, &m)) return false;
      LobbyProcessIncomingJoinResultMessage(from, &m);
      return true;
    }
    case FHS_LOBBY_JOIN_FORWARD_V6:
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby >           Ignoring JOIN_FORWARD_V6 from %s.", name_, "peer");
      return true;
    case FHS_PEER_JOIN_V6: {
      FhsPeerJoinMsg m;
      if (!MpsReadExact(message, length, &m)) return false;
      AnswerPeerJoin(m);
      return true;
    }
    default:
      return false;
  }
}

namespace {

// A join result from this player to the target player.
FhsLobbyJoinResultMsg JoinResultMessage(EngUInt16 sender_table_id, MpUserID sender_user_id,
                                        EngUInt16 target_table_id, MpUserID target_user_id, int result) {
  FhsLobbyJoinResultMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LOBBY_JOIN_RESULT;
  m.target_user_id.Set(target_user_id);
  m.target_table_id.Set(target_table_id);
  m.sender_user_id.Set(sender_user_id);
  m.sender_table_id.Set(sender_table_id);
  m.result = static_cast<unsigned char>(result);
  return m;
}

}  // namespace

bool MpSystem::SendJoinResult(const MpBasePeerID* to, EngUInt16 target_table_id, MpUserID target_user_id,
                              int result) {
  FhsLobbyJoinResultMsg m = JoinResultMessage(table_id_, info_->user_id, target_table_id, target_user_id, result);
  MpBasePeerID target = *to;
  return PeerWorks() && MpBaseSendMessageFromPeerToPeer(&peer_, &target, &m, sizeof(m), 1, 0);
}

bool MpSystem::SendJoinResultToServer(EngUInt16 host_table_id, MpUserID host_user_id, int result) {
  FhsLobbyJoinResultMsg r = JoinResultMessage(table_id_, info_->user_id, host_table_id, host_user_id, result);
  return SendMessageToFhServer(&r, sizeof(r));
}

bool MpSystem::LobbyProcessIncomingJoinRequestMessage(const FhsLobbyJoinRequestMsg* m, char internal) {
  if (!m) return false;
  if ((internal && m->from_host != 0) || (!internal && m->from_host != 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error [%d] vs [%d]", m->from_host, internal);
    return false;
  }
  int reason = 0;
  const MpSystemPlayerList* other = nullptr;
  if (!info_ || !ControlIsUserLoggedIn()) {
    reason = FHS_JOIN_ERROR;
  } else if (!internal && !LobbyPlayerIsFreeToJoin(1)) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(Join1) Not free to join.");
    reason = FHS_JOIN_BUSY;
  } else if (internal && (created_ || !joined_ || starting_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Created or not joining or started a game");
    reason = FHS_JOIN_ERROR;
  } else if (internal && game_.num_players >= info_->max_players + 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(Join1) Too many players in game [%d][%d]", game_.num_players,
                  info_->max_players);
    reason = FHS_JOIN_BUSY;
  }
  if (!reason) {
    const EngUInt16 t = internal ? game_.players[0].table_id : m->sender_table_id.Get();
    const MpUserID u = internal ? game_.players[0].user_id : m->sender_user_id.Get();
    const int n = u ? GetPlayerNumberFromIDs(t, u, 0, 0) : -1;
    if (n < 0) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "Got a join request from unknown player %u:%u", t, u);
      reason = FHS_JOIN_ERROR;
    } else {
      other = &players_[n];
    }
  }
  if (!reason) {
    if (!search_->HasFreeClient()) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "(Join1) Too many connections - refusing join");
      reason = FHS_JOIN_BUSY;
    } else if (created_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(Join1) Trying to create client but created the game");
      reason = FHS_JOIN_ERROR;
    }
  }
  if (!reason && internal) return search_->Begin(*other, m->from_host) != nullptr;
  if (!reason) {
    // An invitation: our player is asked first. Nothing is searched for or
    // sent towards the host before the answer.
    ShowRequest(MPS_REQUEST_INVITE, other, -1, nullptr);
    Event(MPS_EVENT_PLAYERS_LIST);
    SendPlayersDetails();
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Showing popup message for join invite", name_);
    return true;
  }
  if (!internal && info_) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(Join1) Sending join fail message back to player [reason:%d]", reason);
    FhsLobbyJoinResultMsg r;
    memset(&r, 0, sizeof(r));
    r.number = FHS_LOBBY_JOIN_RESULT;
    // Bytes 2 to 9 as in the request: the target is the host that asked.
    r.target_user_id = m->sender_user_id;
    r.target_table_id = m->sender_table_id;
    r.sender_user_id = m->target_user_id;
    r.sender_table_id = m->target_table_id;
    r.result = static_cast<unsigned char>(reason);
    SendMessageToFhServer(&r, sizeof(r));
  }
  return false;
}

void MpSystem::ShowRequest(int kind, const MpSystemPlayerList* p, int join_client, const MpBasePeerID* peer_id) {
  memset(&request_, 0, sizeof(request_));
  request_.kind = static_cast<unsigned char>(kind);
  MpsReadText(request_.name, sizeof(request_.name), p->name, sizeof(p->name));
  MpsReadText(request_.country, sizeof(request_.country), p->country, sizeof(p->country));
  request_.platform = p->platform;
  request_.join_client = join_client;
  if (peer_id)
    request_.peer_id = *peer_id;
  else
    MpBaseResetPeerID(&request_.peer_id);
  request_.table_id = p->table_id;
  request_.user_id = p->user_id;
  request_.deadline = EngMainUpdateCurrentTime() + kRequestSeconds;
  login_level_ = 3;
  Event(MPS_EVENT_SOUND, MPS_SOUND_INCOMING_REQUEST);
  Event(MPS_EVENT_WAKE_UP);
}

bool MpSystem::LobbyProcessIncomingExternalMessage(const MpBasePeerID* from, const void* message, EngUInt32 length) {
  if (!info_ || !from || !MpBaseIsPeerIDOk(from) || length < sizeof(FhsExternalMsg)) return false;
  FhsExternalMsg h;
  memcpy(&h, message, sizeof(h));
  const unsigned char type = h.sub_type;
  const char* type_name = LobbyGetStringForExtMsgType(type);
  if (type == MPS_EXT_START_GAME && joined_) {
    if (num_players_ < 1) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got START_GAME message but no players in list.", name_);
      return false;
    }
    // Only the host of the game we joined starts it.
    if (game_.num_players < 1 || !MpBaseArePeerIDsTheSame(from, &game_.players[0].peer_id) ||
        h.table_id.Get() != game_.players[0].table_id || h.user_id.Get() != game_.players[0].user_id) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got START_GAME from a player who is not the host.", name_);
      return false;
    }
    if (!starting_ && !LobbyStartGameCB()) SetStatusText("Could not start game.");
    return true;
  }
  const int n = GetPlayerNumberFromIDs(h.table_id.Get(), h.user_id.Get(), 0, 0);
  // The header's ids must be the connection's own player.
  if (n < 0 || !(players_[n].guid == from->guid)) {
    if (starting_ || !PeerWorks())
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Ignoring external message %d for unknown player as starting.",
                   name_, type);
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got external message %s for unknown player %u>%u", name_, type_name,
                    h.table_id.Get(), h.user_id.Get());
    return false;
  }
  // A logged-in player speaks over its connection: it is no stranger's.
  strangers_->Said(from->guid);
  const MpSystemPlayerList* p = &players_[n];
  const int slot = (created_ || joined_) ? LobbyGetPlayerNumberInLobbyGame(p->table_id, p->user_id, 0) : -1;
  if (type == MPS_EXT_JOIN_CONNECT_1 || type == MPS_EXT_JOIN_CONNECT_3) {
    if (slot < 0) {
      if (type == MPS_EXT_JOIN_CONNECT_1) return LobbySendExternalMessageToPeer(from, MPS_EXT_JOIN_CONNECT_2, nullptr, 0);
      if (LobbyPlayerIsFreeToAcceptJoin()) {
        ShowRequest(MPS_REQUEST_JOIN, p, -1, from);
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Showing popup message for join request", name_);
        return true;
      }
      if (request_.kind != MPS_REQUEST_NONE || login_level_ == 3) {
        // Busy for a moment: the player asks again by itself.
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Cancelling connect as a request is on.", name_);
        return LobbySendExternalMessageToPeer(from, MPS_EXT_JOIN_CONNECT_BUSY, nullptr, 0);
      }
      // Full, or starting: the player is told at once that the join is over.
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Host got busy during join process.", name_);
      return SendJoinResult(from, p->table_id, p->user_id, FHS_JOIN_BUSY);
    }
    MpSystemLobbyGamePlayer& s = game_.players[slot];
    const unsigned char answer = type == MPS_EXT_JOIN_CONNECT_1 ? MPS_EXT_JOIN_CONNECT_2 : MPS_EXT_JOIN_CONNECT_INVITE;
    if (!LobbySendExternalMessageToPeer(from, answer, nullptr, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send second message to host.", name_);
      SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
      Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
      return false;
    }
    if (slot > 0) {
      SetSlotStatus(&s, type == MPS_EXT_JOIN_CONNECT_1 ? MPS_GP_ESTABLISHING : MPS_GP_WAITING, 0);
      s.peer_id = *from;
    }
    Event(MPS_EVENT_GAME_DETAILS);
    return true;
  }
  if (type == MPS_EXT_JOIN_CONNECT_2 || type == MPS_EXT_JOIN_CONNECT_INVITE) {
    const int jc = search_->FindClient(p->table_id, p->user_id);
    if (jc < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got external message %s for player not a join client %s", name_,
                    type_name, p->name);
      return false;
    }
    MpSystemJoinSearchClient& j = *search_->GetClient(jc);
    if (type == MPS_EXT_JOIN_CONNECT_2) {
      if (joined_) {
        MpSystemLobbyGamePlayer* ours = LobbyGetOurPlayerInCurrentGame(0);
        if (ours) SetSlotStatus(ours, MPS_GP_WAITING, 0);
        Event(MPS_EVENT_GAME_DETAILS);
      }
      if (!LobbySendExternalMessageToPeer(from, MPS_EXT_JOIN_CONNECT_3, nullptr, 0)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send JOIN_CONNECT_3 back to peer.", name_);
        LobbyRemoveJoinClient(jc);
        return false;
      }
      return true;
    }
    if (!j.creator || !j.accepted) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Internal Error [%s][%d].", name_, type_name, jc);
      LobbyRemoveJoinClient(jc);
      return false;
    }
    // Our player accepted the invitation before the search: the answer goes
    // at once, over this connection.
    MpBasePeerID to;
    MpBaseSetPeerIDFromGuid(&to, j.peer_id);
    SendJoinResult(&to, j.table_id, j.user_id, FHS_JOIN_ACCEPTED);
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Joining the game of the invitation.", name_);
    return LobbyUpdatePlayerAfterJoinResponse(1, jc);
  }
  if (type == MPS_EXT_JOIN_CONNECT_BUSY) {
    if (!joined_ || slot != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Did not process join busy message [gp: %d].", name_, slot);
      return false;
    }
    const int ours = LobbyGetOurGamePlayerNumberInCurrentGame(0);
    const double real = RealNow();
    if (busy_since_ <= 0) busy_since_ = real;
    if (ours > 0 && game_.players[ours].status == MPS_GP_WAITING && real - busy_since_ < kBusyRetryForSeconds) {
      // The host answers another player's request first: ours comes again.
      busy_retry_at_ = real + kBusyRetrySeconds;
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > The host is busy with another request: asking again.", name_);
      return true;
    }
    busy_since_ = busy_retry_at_ = 0;
    if (ours > 0) LobbySetGamePlayersStatusToJoinFailed(ours, FHS_JOIN_HOST_REFUSED);
    LobbySetGamePlayersStatusToJoinFailed(0, FHS_JOIN_BUSY);
    Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
    Event(MPS_EVENT_GAME_DETAILS);
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Got join busy from host", name_);
    return true;
  }
  if (type == MPS_EXT_WANT_GAME_DETAILS) {
    if (!created_) return false;
    return LobbySendGameDetailsToClient(n);
  }
  if (type == MPS_EXT_GAME_DETAILS) {
    // Only from the host of the game we joined.
    if (!joined_ || slot != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Unexpected message type %s", name_, type_name);
      return false;
    }
    return LobbyProcessIncomingGameDetails(message, length);
  }
  if (starting_)
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Ignoring external message [%d,%d] as starting a game.", name_, type,
                 static_cast<int>(length));
  else
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Unexpected message type %s", name_, type_name);
  return false;
}

// ---- answering a request

void MpSystem::LobbyClearIncomingRequest() {
  memset(&request_, 0, sizeof(request_));
  MpBaseResetPeerID(&request_.peer_id);
  request_.join_client = -1;
  if (login_level_ == 3) {
    login_level_ = 2;
    SendPlayersDetails();
  }
}

bool MpSystem::LobbyDoAcceptOrRejectCurrentConnectionRequest(char accept, char timed_out) {
  if (!info_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return false;
  }
  if (request_.kind == MPS_REQUEST_NONE) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Request is not on anymore.");
    return false;
  }
  const int refused = timed_out ? FHS_JOIN_NO_ANSWER : FHS_JOIN_REFUSED;
  if (request_.kind == MPS_REQUEST_INVITE && !MpBaseIsPeerIDOk(&request_.peer_id)) {
    // An invitation: refused, the host learns it through the server;
    // accepted, the search for the host's connection begins now.
    const MpSystemIncomingRequest invitation = request_;
    LobbyClearIncomingRequest();
    const int host = GetPlayerNumberFromIDs(invitation.table_id, invitation.user_id, 0, 0);
    if (!accept || host < 0 || created_ || joined_) {
      SendJoinResultToServer(invitation.table_id, invitation.user_id, accept ? FHS_JOIN_ERROR : refused);
      return false;
    }
    MpSystemJoinSearchClient* j = search_->Begin(players_[host], 1);
    if (!j) {
      SendJoinResultToServer(invitation.table_id, invitation.user_id, FHS_JOIN_BUSY);
      return false;
    }
    j->accepted = true;
    SendPlayersDetails();
    return true;
  }
  // A join request to the game we host.
  if (game_.num_players < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem [%d][%d]", game_.num_players, request_.kind);
    LobbyClearIncomingRequest();
    return false;
  }
  const char* mismatch = request_.kind == MPS_REQUEST_INVITE
                             ? (created_ ? "Invite request but did created game." : "Invite request but joined game.")
                         : request_.kind != MPS_REQUEST_JOIN ? "Invalid request type [%d]"
                         : !created_ ? "Join request but did not create a game."
                         : joined_   ? "Join request but joined game."
                                     : nullptr;
  if (mismatch) {
    DebugErrorAlt(__PRETTY_FUNCTION__, mismatch, request_.kind);
    LobbyClearIncomingRequest();
    return false;
  }
  int result = FHS_JOIN_ACCEPTED;
  const int slot = LobbyGetPlayerNumberInLobbyGame(request_.table_id, request_.user_id, 0);
  const int pn = GetPlayerNumberFromIDs(request_.table_id, request_.user_id, 1, 0);
  if (!accept) {
    result = refused;
  } else if ((slot < 0 && game_.num_players >= info_->max_players) ||
             (slot >= 0 && game_.num_players > info_->max_players)) {
    result = FHS_JOIN_BUSY;
  } else if (request_.table_id == table_id_ && request_.user_id == info_->user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got a join accept from ourself.");
    result = FHS_JOIN_ERROR;
  } else if (pn < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got a join accept from an unknown player [%u:%u].", request_.table_id,
                  request_.user_id);
    result = FHS_JOIN_ERROR;
  } else if (slot >= 0 && game_.players[slot].status != MPS_GP_INIT && game_.players[slot].status != MPS_GP_CONNECTING &&
             game_.players[slot].status != MPS_GP_WAITING && game_.players[slot].status != MPS_GP_PREPARING) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player [%u:%u] already in lobby game with status [%d].", request_.table_id,
                  request_.user_id, game_.players[slot].status);
    result = FHS_JOIN_ERROR;
  }
  // The answer goes first, so that the player has joined before the game
  // details that follow an acceptance reach it.
  const MpSystemIncomingRequest answered = request_;
  SendJoinResult(&answered.peer_id, answered.table_id, answered.user_id, result);
  LobbyClearIncomingRequest();
  if (result == FHS_JOIN_ACCEPTED) {
    const int at = slot >= 0 ? slot : game_.num_players++;
    MpSystemLobbyGamePlayer& s = game_.players[at];
    memset(&s, 0, sizeof(s));
    s.table_id = answered.table_id;
    s.user_id = answered.user_id;
    s.peer_id = answered.peer_id;
    SetSlotStatus(&s, MPS_GP_CONNECTED, FHS_JOIN_ACCEPTED);
    Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_OK);
    Event(MPS_EVENT_GOTO_LIST_SCREEN);
    Event(MPS_EVENT_GAME_DETAILS);
    LobbyTellFhServerOurGameHasBeenUpdated();
  }
  return result == FHS_JOIN_ACCEPTED;
}

bool MpSystem::LobbyUpdatePlayerAfterJoinResponse(char accepted, int jc) {
  if (jc < 0 || jc >= MPS_MAX_JOIN_CLIENTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad join client number [%d, %d]", jc, search_->NumClients());
    return false;
  }
  MpSystemJoinSearchClient& j = *search_->GetClient(jc);
  if (accepted && j.connect_type > 5) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad connect type [%d]", j.connect_type);
    return false;
  }
  if (!MpNetIsGuidValid(j.peer_id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Join client %d not setup", jc);
    return false;
  }
  if (created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Should not get here <%d>", jc);
    return false;
  }
  if (!accepted) {
    LobbyRemoveJoinClient(jc);
    return true;
  }
  if (joined_) {
    MpSystemLobbyGamePlayer* ours = LobbyGetOurPlayerInCurrentGame(1);
    if (!ours) {
      LobbyRemoveJoinClient(jc);
      return false;
    }
    SetSlotStatus(ours, MPS_GP_CONNECTED, FHS_JOIN_ACCEPTED);
    ours->connect_type = j.connect_type;
    Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_OK);
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Joined host's game (A) [%d].", name_, jc);
  } else {
    ZeroCurrentGame();
    game_.num_players = 1;
    joined_ = true;
    SetGameId("");
    // The name until the host's details come: its listed game's.
    for (const MpSystemLobbyGame& g : games_)
      if (g.num_players > 0 && g.players[0].table_id == j.table_id && g.players[0].user_id == j.user_id) {
        snprintf(game_.name, sizeof(game_.name), "%s", g.name);
        game_.kind = g.kind;
      }
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Joined host's game (B).", name_);
  }
  MpSystemLobbyGamePlayer& host = game_.players[0];
  host.table_id = j.table_id;
  host.user_id = j.user_id;
  SetSlotStatus(&host, MPS_GP_HOST, FHS_JOIN_ACCEPTED);
  host.connect_type = j.connect_type;
  MpBaseSetPeerIDFromGuid(&host.peer_id, j.peer_id);
  char ip[16];
  EngUInt16 port = 0;
  if (j.search >= 1 && search_->GetIpAndPortFromCsWhich(j.search, &j, nullptr, ip, &port, nullptr)) {
    snprintf(game_.host_ip, sizeof(game_.host_ip), "%s", ip);
    game_.host_port = port;
  } else {
    game_.host_ip[0] = 0;
    game_.host_port = 0;
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Np client joined to IP.");
  }
  // The connection now belongs to slot 0: the join client lets go of it.
  search_->Remove(&j);
  Event(MPS_EVENT_GOTO_LIST_SCREEN);
  Event(MPS_EVENT_GAME_DETAILS);
  LobbyClientNeedsGameDetails(1);
  SendPlayersDetails();
  return true;
}

bool MpSystem::LobbyProcessIncomingJoinResultMessage(const MpBasePeerID* from, const FhsLobbyJoinResultMsg* m) {
  if (!info_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No info.");
    return false;
  }
  const int result = m->result;
  const EngUInt16 st = m->sender_table_id.Get();
  const MpUserID su = m->sender_user_id.Get();
  const bool to_us = m->target_table_id.Get() == table_id_ && m->target_user_id.Get() == info_->user_id;
  const int sender = su ? GetPlayerNumberFromIDs(st, su, 0, 0) : -1;
  // A result over a player's own connection must come from that player.
  if (from && MpBaseIsPeerIDOk(from) && sender >= 0 && !(from->guid == server_guid_) &&
      !(players_[sender].guid == from->guid)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Join result from a connection that is not its sender's.", name_);
    return false;
  }
  if (to_us && joined_) {
    const int ours = LobbyGetOurGamePlayerNumberInCurrentGame(1);
    if (ours <= 0) return false;
    if (!IsJoinStep(game_.players[ours].status)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Join result while our join is not under way [%d].", name_,
                    game_.players[ours].status);
      return false;
    }
    if (GetPlayerNumberFromIDs(game_.players[0].table_id, game_.players[0].user_id, 1, 0) < 0) return false;
    if (st != game_.players[0].table_id || su != game_.players[0].user_id) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Join result from a player who is not the host.", name_);
      return false;
    }
    const int jc = search_->FindClient(game_.players[0].table_id, game_.players[0].user_id);
    if (jc < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not find join client", name_);
      return false;
    }
    if (result == FHS_JOIN_ACCEPTED) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Our join request was accepted.", name_);
      return LobbyUpdatePlayerAfterJoinResponse(1, jc);
    }
    LobbySetGamePlayersStatusToJoinFailed(ours, FHS_JOIN_HOST_REFUSED);
    LobbySetGamePlayersStatusToJoinFailed(0, result);
    Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
    Event(MPS_EVENT_GAME_DETAILS);
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Our join request failed.", name_);
    return true;
  }
  if (to_us && !created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "join result but not joining or hosting game.");
    return false;
  }
  if (sender < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Join result from unknown player %u:%u", name_, st, su);
    return false;
  }
  const int slot = LobbyGetPlayerNumberInLobbyGame(st, su, 1);
  if (slot <= 0) return false;
  MpSystemLobbyGamePlayer& s = game_.players[slot];
  if (to_us) {
    // An invited player answered us (the host).
    s.result = result;
    SetSlotStatus(&s, result == FHS_JOIN_ACCEPTED ? MPS_GP_CONNECTED : MPS_GP_FAILED, result);
    Event(MPS_EVENT_GAME_DETAILS);
    LobbyTellFhServerOurGameHasBeenUpdated();
    Event(MPS_EVENT_SOUND, result == FHS_JOIN_ACCEPTED ? MPS_SOUND_CONNECT_OK : MPS_SOUND_CONNECT_FAIL);
    DebugNoteAlt(1, __PRETTY_FUNCTION__,
                 result == FHS_JOIN_ACCEPTED ? "%s:Lobby > Our invite request was accepted by player %s (%u:%u)."
                                             : "%s:Lobby > Our invite request was not accepted by player %s (%u:%u).",
                 name_, players_[sender].name, st, su);
    return true;
  }
  if (created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Join result from another player but created game.");
    return false;
  }
  if (!joined_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not creating or joining");
    return false;
  }
  SetSlotStatus(&s, result == FHS_JOIN_ACCEPTED ? MPS_GP_CONNECTED : MPS_GP_FAILED, result);
  Event(MPS_EVENT_SOUND, result == FHS_JOIN_ACCEPTED ? MPS_SOUND_CONNECT_OK : MPS_SOUND_CONNECT_FAIL);
  Event(MPS_EVENT_GAME_DETAILS);
  DebugNoteAlt(1, __PRETTY_FUNCTION__,
               result == FHS_JOIN_ACCEPTED ? "Join request was accepted." : "Join request was rejected [%d].", result);
  return true;
}

// ---- disconnects

bool MpSystem::LobbyProcessDisconnect(const MpBasePeerID* who) {
  if (!who || !MpBaseIsPeerIDOk(who)) return false;
  // The request on screen ends with its asker's connection: nobody is left
  // to hear an answer, so the question goes from the screen at once.
  const MpSystemJoinSearchClient* inviter =
      request_.kind == MPS_REQUEST_INVITE ? search_->GetClient(request_.join_client) : nullptr;
  const bool asker_gone =
      (request_.kind == MPS_REQUEST_JOIN && MpBaseArePeerIDsTheSame(&request_.peer_id, who)) ||
      (inviter && inviter->used && inviter->peer_id == who->guid);
  if (asker_gone) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > The player of the request on screen (%s) has gone.", name_,
                 request_.name);
    LobbyClearIncomingRequest();
    Event(MPS_EVENT_BUTTONS);
  }
  for (int k = 0; k < MPS_MAX_JOIN_CLIENTS; k++)
    if (search_->GetClient(k)->used && search_->GetClient(k)->peer_id == who->guid)
      search_->GetClient(k)->peer_id = UNASSIGNED_RAKNET_GUID;
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++) {
    MpSystemLobbyGamePlayer& s = game_.players[i];
    if (!MpBaseArePeerIDsTheSame(&s.peer_id, who)) continue;
    MpBaseResetPeerID(&s.peer_id);
    if (s.status == MPS_GP_CONNECTED) {
      SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
      Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Got disconnect for joined player %d.", name_, i);
      if (created_) LobbyTellFhServerOurGameHasBeenUpdated();
    } else if (i == 0 && s.status == MPS_GP_HOST) {
      SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
      const int ours = LobbyGetOurGamePlayerNumberInCurrentGame(0);
      if (ours > 0) LobbySetGamePlayersStatusToJoinFailed(ours, FHS_JOIN_HOST_REFUSED);
      Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Got disconnected by host.", name_);
    } else {
      SetSlotStatus(&s, MPS_GP_FAILED, FHS_JOIN_ERROR);
      Event(MPS_EVENT_SOUND, MPS_SOUND_CONNECT_FAIL);
      if (created_) LobbyTellFhServerOurGameHasBeenUpdated();
    }
    Event(MPS_EVENT_GAME_DETAILS);
    return true;
  }
  return asker_gone;
}
