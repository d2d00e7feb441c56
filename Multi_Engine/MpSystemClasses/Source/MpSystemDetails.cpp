// The lobby client's players' details (each player's lobby status and
// availability), the slow tick that reloads the players list and sweeps for
// missing details, the result tick, and the connection packets of the lobby
// peer (the server's disconnection starts a relogin; a lobby-game player's
// goes to the join protocol).
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MpSystem.h"
#include "MpSystemHelloWatch.h"

namespace {
// DoMainTick2 looks through the players list for missing details at most once per this interval,
// so a long list does not cause requests on every tick.
const double kDetailsSweepSeconds = 0.5;
// How long a details request may stay open. A request sent at 10.0 has its deadline at 15.0; the
// first sweep after that puts the entry back to state 0, and the sweep after that one asks again.
const double kDetailsAnswerSeconds = 5.0;
// Pause between two attempts to load the players list, counted from the end of the last attempt.
const double kPlayersListRetrySeconds = 3.0;
}  // namespace

// Both ids must match ours. A user id of 0 is refused before the comparison, so an empty entry
// can't pass as ourselves while we have no ids yet.
bool MpSystem::IsPlayerOurself(EngUInt16 table_id, MpUserID user_id) const {
  if (!user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad user id");
    return false;
  }
  if (!info_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No info.");
    return false;
  }
  return table_id == table_id_ && user_id == info_->user_id;
}

// Gives a printable text for any n, with a bracketed note where no name can be shown. whose says
// which player the caller expects: 0 refuses our own entry, 2 refuses everyone else's, other
// values accept both. The name is the list entry's own text and not a copy, so don't keep the
// pointer across a reload of the list.
const char* MpSystem::GetPlayerName(int n, char whose) const {
  if (n < 0) return "(invalid player number)";
  if (!info_ || !ControlIsUserLoggedIn()) return "(logged out)";
  if (n >= num_players_) return "(bad player number)";
  if (whose == 0 && players_[n].ourself) return "(error-op)";
  if (whose == 2 && !players_[n].ourself) return "(error-nop)";
  return players_[n].name;
}

// Wraps up to 16 bytes of details in a FHS_PLAYER_DETAILS message. A player reports on itself, so
// sender and subject carry the same ids.
bool MpSystem::SendPlayersDetailsMessageToServer(EngUInt16 table_id, MpUserID user_id, const void* data,
                                                 EngUInt16 length) {
  if (!table_id || !user_id || !data || !length || length > 16) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid Parameters", name_);
    return false;
  }
  if (!PeerWorks()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Server not setup", name_);
    return false;
  }
  // Room for the header, the largest payload of 16 bytes and one closing zero byte, which the
  // memset supplies.
  unsigned char m[sizeof(FhsPlayerDetailsHeader) + 16 + 1];
  memset(m, 0, sizeof(m));
  FhsPlayerDetailsHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_PLAYER_DETAILS;
  h.sender_table_id.Set(table_id);
  h.sender_user_id.Set(user_id);
  h.subject_table_id.Set(table_id);
  h.subject_user_id.Set(user_id);
  h.length.Set(length);
  memcpy(m, &h, sizeof(h));
  memcpy(m + sizeof(h), data, length);
  // The closing zero byte is sent too: 2 bytes of details go out as the header plus 3. The
  // receiving side therefore accepts a message longer than its header and details.
  return SendMessageToFhServer(m, sizeof(h) + length + 1);
}

// Builds our details from the present state on each call, so callers change the state first
// (created_, joined_, request_) and call this afterwards. When not fully logged in it sends
// nothing and leaves our entry as it is.
void MpSystem::SendPlayersDetails() {
  if (!info_ || !table_id_ || !info_->user_id || !connected_) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Not logged in ok", name_);
    return;
  }
  unsigned char d[MPS_PLAYER_DETAILS_DATA_SIZE];
  // The first match wins: 4 with a connection request pending, 2 with a game of our own, 3 in
  // someone else's game, otherwise 1. A host with a request pending therefore reports 4 and not 2.
  d[0] = request_.kind != MPS_REQUEST_NONE ? 4 : created_ ? 2 : joined_ ? 3 : 1;
  // Available means both in the lobby and awake; either one missing gives 0.
  d[1] = (in_lobby_.load() && !sleeping_.load()) ? 1 : 0;
  SendPlayersDetailsMessageToServer(table_id_, info_->user_id, d, sizeof(d));
  // The server tells everyone else; our own entry shows what we sent.
  for (int i = 0; i < num_players_; i++) {
    MpSystemPlayerList& e = players_[i];
    if (!e.ourself || e.table_id != table_id_) continue;
    // State 2 means the details are known. If they already equal what was sent there is nothing to
    // redraw, so no event is raised.
    if (e.details_state == 2 && e.status == d[0] && e.available == d[1]) break;
    e.status = d[0];
    e.available = d[1];
    e.details_state = 2;
    Event(MPS_EVENT_PLAYERS_LIST);
    break;
  }
}

// Only records the change; the message itself goes out from DoMainTick2. Unlike SetInLobby it
// posts even when the value stays the same.
void MpSystem::PlayerIsSleeping(char asleep) {
  sleeping_.store(asleep ? 1 : 0);
  // Set after sleeping_ and with release order: the acquire exchange in DoMainTick2 that sees this
  // flag also sees the new sleeping_ value.
  details_changed_.store(1, std::memory_order_release);
  RequestPosted();
}

void MpSystem::SetInLobby(char in_lobby) {
  // The exchange stores the new value and returns the old one in a single step, so a repeated call
  // with the same value ends here and causes no message.
  if (in_lobby_.exchange(in_lobby ? 1 : 0) == (in_lobby ? 1 : 0)) return;
  details_changed_.store(1, std::memory_order_release);
  RequestPosted();
}

// Handles the server's request for our details and the details of other players. It returns 0 on
// every path; what it learns reaches the rest through the list entry and the players list event.
int MpSystem::ProcessPlayerDetailsMessages(unsigned char number, const unsigned char* data, EngUInt32 length) {
  if (number == FHS_GET_PLAYER_DETAILS) {
    FhsGetPlayerDetailsMsg m;
    // Answered only when the size is exact and no other exchange with the server is running.
    if (!MpsReadExact(data, length, &m) || state_ != MPS_STATE_IDLE) return 0;
    if (info_ && m.subject_table_id.Get() == table_id_ && m.subject_user_id.Get() == info_->user_id)
      SendPlayersDetails();
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Incoming GET_PLAYER_DETAILS message for player %u>%u", name_,
                    m.subject_table_id.Get(), m.subject_user_id.Get());
    return 0;
  }
  if (length < sizeof(FhsPlayerDetailsHeader)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got unexpected message [%d:%s] [%s]", number,
                  MpSystemGetFhServerMessageNumberAsString(number), GetStateAsString(state_));
    return 0;
  }
  FhsPlayerDetailsHeader h;
  memcpy(&h, data, sizeof(h));
  const size_t n = h.length.Get();
  // A message without details is legal and is dropped without an error.
  if (n == 0) return 0;
  // The details must have exactly the expected size, but the message may be longer than header
  // plus details because senders append a zero byte.
  if (n != MPS_PLAYER_DETAILS_DATA_SIZE || length < sizeof(h) + n) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid size in PLAYER_DETAILS message (%lu not %lu)", name_,
                  static_cast<unsigned long>(n), static_cast<unsigned long>(MPS_PLAYER_DETAILS_DATA_SIZE));
    return 0;
  }
  // The list is being fetched, so there is no settled entry to write to. An entry that is still in
  // state 0 afterwards is asked for by the sweep.
  if (state_ == MPS_STATE_GETTING_PLAYERS_LIST || state_ == MPS_STATE_DONE_GETTING_PLAYERS_LIST) return 0;
  const EngUInt16 t = h.subject_table_id.Get();
  const MpUserID u = h.subject_user_id.Get();
  int k = -1;
  for (int i = 0; i < num_players_ && k < 0; i++)
    if (players_[i].table_id == t && players_[i].user_id == u) k = i;
  if (k < 0) {
    // Our own ids missing from the list are passed over quietly; only an unknown other player is
    // worth a note.
    if (!(info_ && t == table_id_ && u == info_->user_id))
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "Lobby (%s) > Ignoring PLAYERS_DETAILS for unknown player %u:%u.", name_, t,
                   u);
    return 0;
  }
  MpSystemPlayerList& e = players_[k];
  // Outside the idle state the data is not used. State 0 makes the sweep in DoMainTick2 ask for it
  // again later.
  if (state_ != MPS_STATE_IDLE) {
    e.details_state = 0;
    return 0;
  }
  e.status = data[sizeof(h)];
  e.available = data[sizeof(h) + 1];
  e.details_state = 2;
  Event(MPS_EVENT_PLAYERS_LIST);
  return 0;
}

// The slow tick: first our own changed details, then the players list if it is not loaded, then
// the sweep for other players' details.
void MpSystem::DoMainTick2() {
  if (!info_ || login_level_ == 0) return;
  // The exchange takes the flag and clears it, so several changes between two ticks become one
  // message with the latest values.
  if (details_changed_.exchange(0, std::memory_order_acquire) && ControlIsUserLoggedIn()) SendPlayersDetails();
  double now = EngMainUpdateCurrentTime();
  if (!players_loaded_ && now >= next_players_list_time_ && state_ == MPS_STATE_IDLE) {
    players_loaded_ = GetListOfPlayersOnline();
    if (players_loaded_) Event(MPS_EVENT_PLAYERS_LIST);
    // Asked for after the players list, because ProcessGamesList sets a games list aside while
    // players_loaded_ is false.
    LobbyGetGamesListFromFhServer();
    // Loading may take time, so the clock is read again. A load that starts at 100.0 and ends at
    // 102.0 is retried at 105.0 at the earliest, not at 103.0.
    now = EngMainUpdateCurrentTime();
    next_players_list_time_ = now + kPlayersListRetrySeconds;
  }
  if (now < next_details_sweep_ || !ControlIsUserLoggedIn()) return;
  next_details_sweep_ = now + kDetailsSweepSeconds;
  for (int i = 0; i < num_players_; i++) {
    MpSystemPlayerList& e = players_[i];
    if (e.details_state == 0) {
      if (debug_level_ >= 1) DebugInfoAlt(__PRETTY_FUNCTION__, "%s:MpS > Need details for player %s", name_, e.name);
      FhsGetPlayerDetailsMsg m;
      m.number = FHS_GET_PLAYER_DETAILS;
      m.zero = 0;
      m.asker_table_id.Set(table_id_);
      m.asker_user_id.Set(info_->user_id);
      m.subject_table_id.Set(e.table_id);
      m.subject_user_id.Set(e.user_id);
      // The entry moves to state 1 (asked) only when the message went out. After a failed send it
      // stays at 0 and the next sweep tries again.
      if (SendMessageToFhServer(&m, sizeof(m))) {
        e.details_state = 1;
        e.details_deadline = now + kDetailsAnswerSeconds;
      }
    } else if (e.details_state == 1 && now > e.details_deadline) {
      if (debug_level_ >= 1)
        DebugInfoAlt(__PRETTY_FUNCTION__, "%s:MpS > No details recevied for player %s", name_, e.name);
      // This sweep has already passed the entry's state 0 branch, so the new request goes out with
      // the next one.
      e.details_state = 0;
    }
  }
}

void MpSystem::DoMainTick3(int result) {
  if (!info_ || result == MPS_TICK_NOT_CONNECTED) return;
  switch (result) {
    case MPS_TICK_NOTHING:
      // A connection request left unanswered past its deadline is rejected as timed out, by the
      // same path as the player's own answer. The req_answer_ test keeps this from overwriting an
      // answer that LobbyTick has yet to carry out.
      if (login_level_ == 3 && request_.kind != MPS_REQUEST_NONE &&
          EngMainUpdateCurrentTime() > request_.deadline && !req_answer_.load())
        LobbyAcceptOrRejectCurrentConnectionRequest(0, 1);
      break;
    case MPS_TICK_RELOAD_PLAYERS:
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "Need to reload list");
      ClearListOfPlayersOnline();
      players_loaded_ = false;
      // Zero makes the next DoMainTick2 in the idle state load the list at once instead of waiting
      // out the retry pause.
      next_players_list_time_ = 0;
      break;
    case MPS_TICK_PLAYER_JOINED:
    case MPS_TICK_PLAYER_LEFT:
      Event(MPS_EVENT_PLAYERS_LIST);
      break;
    case MPS_TICK_LOGGED_OUT:
      if (debug_level_ >= 1) DebugInfoAlt(__PRETTY_FUNCTION__, "%s:MpS > LOGGED OUT", name_);
      break;
    default:
      break;
  }
}

// Sorts the peer's connection packets by whose connection they concern: a waiting stranger, the
// server or a lobby-game player. Only a disconnection notice from the server with allow_logout set
// returns MPS_TICK_LOGGED_OUT; all other paths return MPS_TICK_NOTHING.
int MpSystem::ProcessConnectionPacket(const MpNetPacket* p, char allow_logout) {
  const unsigned char id = p->data[0];
  char guid[MPS_GUID_TEXT_SIZE] = "";
  p->guid.ToString(guid, sizeof(guid));
  switch (id) {
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST: {
      // A stranger's connection that went before its first join step.
      if (strangers_->IsWaiting(p->guid)) {
        strangers_->Remove(p->guid);
        return MPS_TICK_NOTHING;
      }
      if (id == ID_DISCONNECTION_NOTIFICATION && p->guid == server_guid_) {
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS > Logging out due to disconnect...", name_);
        if (!allow_logout) return MPS_TICK_NOTHING;
        LogoutAtFernhollowServer();
        ControlUserLoggedOutCB();
        return MPS_TICK_LOGGED_OUT;
      }
      if (p->guid == server_guid_) {
        // A lost server connection: the 35-second rule logs out.
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s: Tick> The connection has been lost.", name_);
        return MPS_TICK_NOTHING;
      }
      // A lobby-game player's connection ended, with or without a notice.
      MpBasePeerID who;
      MpBaseSetPeerIDFromGuid(&who, p->guid);
      if (!LobbyProcessDisconnect(&who))
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS > Received disconnect for unknown peer [%s]", name_, guid);
      return MPS_TICK_NOTHING;
    }
    case ID_NEW_INCOMING_CONNECTION: {
      // Used for the log line only; -1 means that the GUID is not in the players list, which does
      // not refuse the connection.
      int n = -1;
      for (int i = 0; i < num_players_ && n < 0; i++)
        if (players_[i].guid == p->guid) n = i;
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS > Connect from Opp [%d] (GUID:%s)", name_, n, guid);
      // Only a join client of another player connects to us, and its first
      // join step follows at once: until then the connection is a stranger's.
      if (!strangers_->Add(p->guid, p->systemAddress, SilenceRealNow()) && PeerWorks())
        MpBaseDisconnectPeer(&peer_, MpNetAddressOrGuid(p->guid));
      return MPS_TICK_NOTHING;
    }
    case ID_NAT_TARGET_NOT_CONNECTED:
    case ID_NAT_TARGET_UNRESPONSIVE:
    case ID_NAT_CONNECTION_TO_TARGET_LOST:
    case ID_NAT_ALREADY_IN_PROGRESS:
    case ID_NAT_PUNCHTHROUGH_FAILED:
    case ID_NAT_PUNCHTHROUGH_SUCCEEDED:
      LobbyJoinProcessNatPTMessage(p);
      return MPS_TICK_NOTHING;
    default:
      if (debug_level_ >= 1) DebugInfoAlt(__PRETTY_FUNCTION__, "%s: Tick> Connection packet %d [%s].", name_, id, guid);
      return MPS_TICK_NOTHING;
  }
}
