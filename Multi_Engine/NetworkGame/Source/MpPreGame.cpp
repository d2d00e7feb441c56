// The room: set-up from the connected-game record, the room's tick (details,
// server variables, settings, the start), the Start button's rule and the
// resets between games.
#include "MpPreGame.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "MpSystemConnectedGame.h"

namespace {
const double kRoomCheckSeconds = 0.5;
const double kDetailsRetrySeconds = 5.0;
const double kSettingsRetrySeconds = 5.0;
// An unanswered settings request is dropped after 5 s and the player then rests for these 8 s, so
// one player's settings are asked for about every 13 s. Details have no such rest and are asked
// for again at the next room check.
const double kSettingsMissSeconds = 8.0;
const double kServerVarsRetrySeconds = 3.0;
const double kStartDelaySeconds = 0.5;
// Counted from start_time_, the planned moment of the start, not from the tick that sent the start
// message.
const double kStartAbandonSeconds = 20.0;
const double kNoteSeconds = 3.0;
const double kLeaveWaitSeconds = 2.0;
// How long (real seconds) the room may take to settle (the initial message,
// every present player's details, settings and picture, the server
// variables, the settings matching the host's) before
// the host gives up the players it lacks; a guest waits longer, so that the
// host's verdict on a player comes first, and then leaves.
const double kHostSettleSeconds = 60.0;
const double kGuestSettleSeconds = 90.0;
// Games of types 2 and 4 are rated; casual games (3) and direct ones are not.
char IsRatedGameType(int game_type) { return game_type == 2 || game_type == 4; }

}  // namespace

MpPreGameControl::MpPreGameControl(void* game) : game_(game) {
  if (!game_) DebugErrorAlt(__PRETTY_FUNCTION__, "No game.");
  mutex_.Setup(2.0);
  AvatarsOnCreation();
  InitVars(0);
}

// Frees what the room owns but, unlike Exit, does not call started_cb_ or clear the screen. An
// owner that waits for the "did not start" answer must call Exit first.
MpPreGameControl::~MpPreGameControl() {
  FreeSettings();
  MessagesExit();
  AvatarsInitVars();
  AvatarsSetSources(nullptr, 0, nullptr, 0);
}

// Wipes settings_ with memset, which loses the data pointers in it, and forgets the peer without
// closing it. Exit therefore calls FreeSettings and MessagesExit before this. The chat-line
// callback, the real clock and the link check are not among the fields cleared here.
void MpPreGameControl::InitVars(char) {
  cb_ = MpPgScreenCallbacks();
  cb_context_ = nullptr;
  started_cb_ = nullptr;
  started_context_ = nullptr;
  memset(next_details_request_, 0, sizeof(next_details_request_));
  memset(next_settings_request_, 0, sizeof(next_settings_request_));
  memset(started_, 0, sizeof(started_));
  start_time_ = 0;
  start_state_ = 0;
  start_pressed_ = 0;
  DropEarlyGameMessages();
  next_room_check_ = 0;
  setup_time_ = 0;
  all_details_ = 0;
  server_vars_received_ = 0;
  update_buttons_later_ = 0;
  all_started_ = 0;
  buttons_ = 0;
  // -1 stands for no change pending; NextTickTime takes a value of 0 or more as work that is due
  // at once.
  pending_host_change_ = -1;
  pending_take_overs_.clear();
  memset(extra_rating_, 0, sizeof(extra_rating_));
  memset(extra_previous_rating_, 0, sizeof(extra_previous_rating_));
  for (auto& a : extra_address_) MpBaseResetAddress(&a);
  memset(details_, 0, sizeof(details_));
  memset(settings_, 0, sizeof(settings_));
  MessagesInitVars();
  ResumeInitVars();
  AvatarsInitVars();
}

// The wider of the two message resets: it also forgets who we are, the peer and every seat's
// address. A num_players_ of -1 means the count is not known yet; loops over the players then run
// zero times and OnTickCB stops before its room checks.
void MpPreGameControl::MessagesInitVars() {
  messages_cb_ = nullptr;
  DropEarlyGameMessages();
  message_name_cb_ = nullptr;
  messages_context_ = nullptr;
  hosting_ = 0;
  host_player_ = -1;
  local_player_ = -1;
  local_player_id_ = 0;
  num_players_ = -1;
  game_type_ = 0;
  rated_ = 0;
  set_up_ = 0;
  network_ = 0;
  MpBaseResetPeer(&peer_);
  own_guid_ = UNASSIGNED_RAKNET_GUID;
  MpBaseResetAddress(&host_address_);
  MpBaseResetPeerID(&host_peer_id_);
  for (int i = 0; i < MP_PG_MAX_PLAYERS; i++) {
    MpBaseResetPeerID(&peer_ids_[i]);
    MpBaseResetAddress(&addresses_[i]);
  }
  MessagesInitVarsForSetup();
}

// Resets what belongs to one set-up: votes, suspensions, departures, reconnecting and the settle
// limit. The peer, the seats and the player count are left alone, so both set-up methods call this
// first and fill those in afterwards. Called after them, it would wipe the waiting_initial_ flag
// and the limit they arm.
void MpPreGameControl::MessagesInitVarsForSetup() {
  waiting_initial_ = 0;
  next_initial_request_ = 0;
  end_request_open_ = 0;
  end_requester_ = -1;
  end_deadline_ = 0;
  memset(end_votes_, 0, sizeof(end_votes_));
  leave_request_open_ = 0;
  leaving_player_ = -1;
  leave_deadline_ = 0;
  memset(leave_votes_, 0, sizeof(leave_votes_));
  game_ended_ = 0;
  game_ended_by_ = -1;
  any_suspended_ = 0;
  memset(suspended_, 0, sizeof(suspended_));
  memset(suspend_time_, 0, sizeof(suspend_time_));
  local_departure_state_ = 0;
  local_departure_reason_ = MP_PG_LEFT_NONE;
  leave_time_ = 0;
  memset(left_, 0, sizeof(left_));
  for (auto& r : left_reason_) r = MP_PG_LEFT_NONE;
  local_reconnecting_ = 0;
  local_disconnect_time_ = next_local_reconnect_ = local_disconnect_real_ = 0;
  host_ping_deadline_ = host_deadline_real_ = 0;
  missed_host_pings_ = 0;
  host_reconnecting_ = 0;
  const double now = eng_main_current_time;
  for (int i = 0; i < MP_PG_MAX_PLAYERS; i++) {
    disconnect_time_[i] = disconnect_real_[i] = next_reconnect_time_[i] = reconnected_time_[i] = 0;
    next_ping_[i] = now + 1.0;
    last_sign_of_life_[i] = last_sign_real_[i] = 0;
    missed_pings_[i] = 0;
  }
  next_ping_check_ = 0;
  last_tick_ = next_inactivity_check_ = 0;
  last_tick_real_ = 0;
  no_internet_ = 0;
  internet_lost_time_ = next_internet_check_ = 0;
  recent_loss_time_ = 0;
  slept_time_ = 0;
  game_departure_ = 0;
  settle_deadline_ = 0;
  for (double& t : next_departed_answer_) t = 0;
  for (PlayerView& v : views_) v = PlayerView();
  lost_since_ = lost_since_real_ = 0;
  for (double& t : reach_since_real_) t = 0;
  next_view_ask_ = 0;
  told_unreachable_ = 0;
  agreed_host_ = -1;
  declare_left_ = 0;
  seat_given_away_ = 0;
  took_over_ = 0;
  play_watch_state_ = 0;
  play_wait_start_ = next_play_check_ = 0;
}

// The structure is copied. Set it before SetupFromConnectedGame, which refuses to go on without
// init_and_start_screen, and set it again after Exit, which clears it.
void MpPreGameControl::SetupCallbacks(const MpPgScreenCallbacks& callbacks, void* context) {
  cb_ = callbacks;
  cb_context_ = context;
}

void MpPreGameControl::SetChatLineCallback(MP_PG_CHAT_LINE_CB cb, void* context) {
  chat_line_cb_ = cb;
  chat_line_context_ = context;
}

void MpPreGameControl::SetRealClock(MpRealClockFunc clock, void* context) {
  real_clock_.func = clock;
  real_clock_.context = context;
}

// The settle limit is set and compared on this clock, while the request, start and leave times run
// on eng_main_current_time. A time from one must not be compared with a time from the other.
double MpPreGameControl::RealNow() const { return real_clock_.Now(); }

void MpPreGameControl::SetLinkUpCheck(MpLinkUpFunc check, void* context) {
  link_up_check_ = check;
  link_up_context_ = context;
}

// An installed check replaces the look-up entirely and is asked even when there is no peer.
// Without one, a player counts as linked when its guid is valid and the peer reports that
// connection as connected; no network or a seat out of range gives 0.
char MpPreGameControl::LinkUp(int player) const {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) return 0;
  if (link_up_check_) return link_up_check_(link_up_context_, player);
  if (!network_ || !peer_.net) return 0;
  // A guest finds its host through host_peer_id_; other seats, and all seats on the host, go
  // through peer_ids_.
  const MpNetGuid& guid = player == host_player_ && !hosting_ ? host_peer_id_.guid : peer_ids_[player].guid;
  return MpNetIsGuidValid(guid) && peer_.net->GetConnectionState(guid) == IS_CONNECTED ? 1 : 0;
}

void MpPreGameControl::SetDebugLevels(char room, char messages, char resume, char avatars) {
  debug_room_ = room;
  debug_messages_ = messages;
  debug_resume_ = resume;
  debug_avatars_ = avatars;
}

// Works in two halves. Until the peer is taken below, a failure returns 0 with the peer still in
// the caller's record. From then on the room owns the peer, even when the result is 0 because the
// first message could not be sent, and Exit or the destructor closes it.
char MpPreGameControl::SetupFromConnectedGame(char game_type, MpSystemConnectedGame* game,
                                              MPS_GAME_HAS_STARTED_CB started_cb, void* started_context,
                                              char log_details, char) {
  if (!game) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (game_type == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad game type %d.", game_type);
    return 0;
  }
  // Kept before the remaining checks, so after a failure in one of them a later Exit still calls
  // it with 0.
  started_cb_ = started_cb;
  started_context_ = started_context;
  if (!MpBaseIsPeerOk(&game->lobby_peer)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  std::vector<MpNetSystemAddress> addresses;
  std::vector<MpNetGuid> guids;
  game->lobby_peer.net->GetSystemList(&addresses, &guids);
  if (log_details && game->hosting) {
    DebugInfo("************");
    char g[MPNET_GUID_TEXT_SIZE], a[MPNET_ADDRESS_TEXT_SIZE];
    for (size_t i = 0; i < guids.size(); i++) {
      DebugInfo("MPPG> Host list %d:  %s at %s.", static_cast<int>(i), guids[i].ToString(g, sizeof(g)),
                addresses[i].ToString(true, a, sizeof(a)));
    }
    DebugInfo("************");
  }
  // The record is checked with the connections read from its own peer, and before ownership moves,
  // so a refused record keeps its peer.
  if (!MpSystemConnectedGameCheckForRoom(game, guids.data(), static_cast<int>(guids.size()))) return 0;
  if (!cb_.init_and_start_screen) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No init CB setup.");
    return 0;
  }
  {
    // The lock covers the change from the old identity to the new one and ends before
    // ControlResetVarsForNewGame, which takes the same mutex for itself.
    EngMutexLock lock(mutex_);
    MessagesInitVarsForSetup();
    messages_cb_ = nullptr;
    message_name_cb_ = nullptr;
    messages_context_ = nullptr;
    peer_ = game->lobby_peer;
    game->lobby_peer.net = nullptr;  // the room owns the peer from now on
    own_guid_ = peer_.net->GetMyGUID();
    // The room's messages end the main loop's rest at once.
    peer_.net->SetArrivalCallback(PacketArrivedCB, this);
    network_ = 1;
    local_player_ = game->local_player_num;
    local_player_id_ = game->local_player_id;
    local_user_id_ = game->local_user_id;
    memcpy(local_user_name_, game->local_user_name, sizeof(local_user_name_));
    // The copy takes the whole buffer rather than the length of the name, so the last byte is
    // forced to 0 to end the string whatever the record held.
    local_user_name_[sizeof(local_user_name_) - 1] = 0;
    memcpy(local_country_, game->local_country_code, sizeof(local_country_));
    local_platform_ = game->local_platform;
    for (int i = 0; i < MP_PG_MAX_PLAYERS; i++) {
      MpBaseResetPeerID(&peer_ids_[i]);
      MpBaseResetAddress(&addresses_[i]);
    }
    if (game->hosting) {
      hosting_ = 1;
      host_player_ = local_player_;
      num_players_ = game->num_players;
      for (int p = 0; p < num_players_; p++) {
        const MpSystemConnectedGamePlayer& e = game->players[p];
        // Both start at the record's level, so there is no change in rating to show until
        // UpdatePlayersRatings moves the current value into the previous one.
        extra_rating_[p] = extra_previous_rating_[p] = e.level;
        if (p == local_player_) {
          // The local seat gets our own guid and no address, since there is no connection to
          // ourselves to look one up from.
          MpBaseSetPeerIDFromGuid(&peer_ids_[p], own_guid_);
          MpBaseResetAddress(&extra_address_[p]);
          continue;
        }
        MpBaseCopyPeerIDs(&peer_ids_[p], &e.peer_id);
        MpBaseFillAddressFromPeerAndOtherPeerID(&addresses_[p], &peer_, &peer_ids_[p]);
        extra_address_[p] = addresses_[p];
      }
    } else {
      // A guest takes from the record who it is and who the host is, at seat 0. The player count
      // stays at -1 and the other seats stay empty until the room learns them from the host.
      hosting_ = 0;
      host_player_ = 0;
      num_players_ = -1;
      MpBaseCopyPeerIDs(&host_peer_id_, &game->host_peer_id);
      MpBaseCopyPeerIDs(&peer_ids_[0], &game->host_peer_id);
      MpBaseFillAddressFromPeerAndOtherPeerID(&addresses_[0], &peer_, &peer_ids_[0]);
      host_address_ = addresses_[0];
      ArmHostDeadline();
    }
    game_type_ = game_type;
    rated_ = IsRatedGameType(game_type);
    set_up_ = 1;
  }
  // Must follow the block above: the settle limit it arms depends on hosting_, and
  // MessagesInitVarsForSetup would set that limit back to 0.
  ControlResetVarsForNewGame();
  {
    EngMutexLock lock(mutex_);
    // Set on host and guest alike, and before the request goes out; set afterwards, it could undo
    // an answer that had already been handled.
    waiting_initial_ = 1;
    next_initial_request_ = eng_main_current_time + 1.0;
  }
  if (!MessagesSendMessageToServer(MP_PG_WANT_INITIAL_MSG_S, nullptr, 0, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send initial message to server.");
    LocalPlayerLeft(MP_PG_LEFT_SETUP_ERROR, 0, nullptr, nullptr);
    return 0;
  }
  // Called with the mutex released and the room fully set up, so the callback can use the room's
  // own methods.
  cb_.init_and_start_screen(this, cb_context_);
  if (log_details) {
    DebugInfo("MPPG> Player: %d,   PID: %d,  Hosting: %d.", local_player_, local_player_id_, hosting_);
    DebugInfo("MPPG> Waiting for initial messages from server...");
  }
  setup_time_ = eng_main_current_time;
  return 1;
}

// Sets up a room with no peer: the host must be seat 0 and a guest any other seat. Local seat 2,
// for example, gets player id 1003, user id 3 and the name "Player 3". A guest's num_players is
// checked for range but not used, its count starting at -1. No settle limit is armed here, so
// CheckSettleDeadline does nothing until a reset for a game sets one.
char MpPreGameControl::SetupWithoutNetwork(char hosting, int local_player, int num_players, char game_type) {
  if (local_player < 0 || local_player >= MP_PG_MAX_PLAYERS || num_players < 1 || num_players > MP_PG_MAX_PLAYERS ||
      (hosting && local_player != 0) || (!hosting && local_player == 0)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  EngMutexLock lock(mutex_);
  MessagesInitVarsForSetup();
  local_player_ = local_player;
  local_player_id_ = 1001 + local_player;
  local_user_id_ = static_cast<EngUInt16>(local_player + 1);
  snprintf(local_user_name_, sizeof(local_user_name_), "Player %d", local_player + 1);
  hosting_ = hosting;
  host_player_ = 0;
  num_players_ = hosting ? num_players : -1;
  waiting_initial_ = hosting ? 0 : 1;
  if (!hosting) ArmHostDeadline();
  game_type_ = game_type;
  rated_ = IsRatedGameType(game_type);
  set_up_ = 1;
  return 1;
}

// Takes the room down in the order that ownership needs: settings are freed and the peer is closed
// while their pointers are still held, and InitVars then wipes the fields.
void MpPreGameControl::Exit() {
  if (started_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game did not start correctly.");
    MPS_GAME_HAS_STARTED_CB cb = started_cb_;
    // Cleared before the call, so that a callback that comes back into Exit is not called a second
    // time.
    started_cb_ = nullptr;
    cb(0, started_context_);
  }
  DestroyGraphics(-1);
  FreeSettings();
  RemoveGameChatTexts();
  MessagesExit();
  AvatarsExit();
  InitVars(1);
}

// A guest first closes its connection to the host and then destroys the peer; a host destroys it
// directly. The reset makes a second call harmless, as when the destructor runs after Exit: it
// finds no peer to close.
void MpPreGameControl::MessagesExit() {
  if (MpBaseIsPeerOk(&peer_)) {
    if (!hosting_ && MpBaseIsPeerIDOk(&host_peer_id_)) MpBaseDisconnectPeerFromPeer(&peer_, &host_peer_id_, 0);
    MpBaseSafelyDestroyPeer(&peer_);
  }
  MpBaseResetPeer(&peer_);
  own_guid_ = UNASSIGNED_RAKNET_GUID;
}

// Pointer, size and state are cleared together, because CanStart and HasPlayerSettled compare size
// bytes at data once the state is complete. It takes no lock itself.
void MpPreGameControl::FreeSettings() {
  for (auto& s : settings_) {
    if (s.data) EngFree(s.data, 0, __PRETTY_FUNCTION__);
    s.data = nullptr;
    s.size = 0;
    s.state = 0;
  }
}

void MpPreGameControl::RemoveGameChatTexts() {
  chat_log_.clear();
  chat_log_count_ = 0;
}

void MpPreGameControl::ControlResetVarsForNewGame() {
  {
    EngMutexLock lock(mutex_);
    for (auto& s : settings_) s.state = 0;
  }
  // This runs StopResumingGame(0) on its way, so the resume set-up below has to come after it; in
  // the other order the search for a saved game would be called off again.
  ResetForRestartingAfterGameEnd();
  // The first game of a room always looks for a saved game to resume.
  ResumeResetVarsForNewGame(1);
}

void MpPreGameControl::ResetForRestartingAfterGameEnd() {
  ResetRoomForNextGame();
  // The next game with the same players does not look for a saved game.
  StopResumingGame(0);
  AvatarsResetVarsForNewGame();
}

// Puts the room back to where OnTickCB gathers everything anew: details, server variables,
// settings and Start presses. The peer, the seats and the left_ flags stay, so the same players go
// on and those who left remain gone.
void MpPreGameControl::ResetRoomForNextGame() {
  EngMutexLock lock(mutex_);
  next_room_check_ = 0;
  start_time_ = 0;
  start_state_ = 0;
  start_pressed_ = 0;
  DropEarlyGameMessages();
  for (auto& s : settings_) {
    if (s.data) EngFree(s.data, 0, __PRETTY_FUNCTION__);
    s.data = nullptr;
    s.size = 0;
    s.state = 0;
  }
  // A time of 0 has already passed, so the first request of the new round goes out without waiting
  // for an old retry time.
  memset(next_details_request_, 0, sizeof(next_details_request_));
  memset(next_settings_request_, 0, sizeof(next_settings_request_));
  memset(started_, 0, sizeof(started_));
  // Details are asked for again, but not of a player who left: nothing
  // answers for them, and the table keeps showing them as gone.
  for (int p = 0; p < MP_PG_MAX_PLAYERS; p++) {
    if (!left_[p]) details_[p].state = 0;
  }
  all_details_ = 0;
  server_vars_received_ = 0;
  all_started_ = 0;
  next_server_vars_request_ = 0;
  // The departures of the game just over no longer hold the next one back:
  // their seats go to computer players.
  game_departure_ = 0;
  // Needs hosting_ to be set already. With a reset at real time 100, the host gives up the missing
  // players from 160 on and a guest leaves from 190 on.
  settle_deadline_ = RealNow() + (hosting_ ? kHostSettleSeconds : kGuestSettleSeconds);
}

// --- The screen ---------------------------------------------------------------

void MpPreGameControl::OnStartingCB() {
  buttons_ = 0;
  if (cb_.setup_buttons) {
    cb_.setup_buttons(this, cb_context_);
    // Raised after setup_buttons has run, because DoUpdateButtons calls update_buttons whenever
    // this is set.
    buttons_ = 1;
  }
  memset(started_, 0, sizeof(started_));
  start_time_ = 0;
  start_state_ = 0;
  start_pressed_ = 0;
  DropEarlyGameMessages();
  if (local_player_ >= 0) AvatarsFillOurAvatarDetailsIfNeeded();
  if (set_up_ && local_player_ >= 0) {
    if (debug_room_) DebugInfo("MPPG> Sending PLAYER_IN_MENUS_S (%d) to server.", local_player_);
    const unsigned char p = static_cast<unsigned char>(local_player_);
    MessagesSendMessageToServer(MP_PG_PLAYER_IN_MENUS_S, &p, 1, 0);
  }
  DoUpdateButtons();
}

void MpPreGameControl::ClearButtons() {
  buttons_ = 0;
  memset(started_, 0, sizeof(started_));
  // With the retry times at 0, a request still marked as asked counts as overdue at the next room
  // check, so it is dropped then and made again later.
  memset(next_details_request_, 0, sizeof(next_details_request_));
  memset(next_settings_request_, 0, sizeof(next_settings_request_));
  if (cb_.clear_buttons) cb_.clear_buttons(this, cb_context_);
}

// With now at 0 the change is only noted, and several changes within a tick end in a single update
// in the next OnTickCB. In the room, NextTickTime answers "now" while the note stands, so the
// update does not wait for the rest interval.
void MpPreGameControl::UpdateButtons(char now) {
  if (now) {
    DoUpdateButtons();
  } else {
    update_buttons_later_ = 1;
  }
}

// Answers 0 at the first condition that fails. local_player_ is tested before it is used as an
// index into started_. A search for a saved game that is still undecided keeps the start closed:
// the resume state has to be off, unset or ready to resume.
char MpPreGameControl::CanStart() {
  if (!server_vars_received_ || !all_details_ || HasAPlayerLeft() || local_player_ < 0) return 0;
  if (resume_state_ != MP_PG_RESUME_READY_TO_RESUME && resume_state_ != MP_PG_RESUME_OFF &&
      resume_state_ != MP_PG_RESUME_UNSET) {
    return 0;
  }
  if (started_[local_player_] || start_pressed_ || !IsAnotherPlayerPresent()) return 0;
  // Every present player's settings block must be the same as the host's.
  if (num_players_ <= 0 || host_player_ < 0 || host_player_ >= num_players_) return 0;
  const MpPgPlayerSettings& first = settings_[host_player_];
  for (int p = 0; p < num_players_; p++) {
    if (left_[p]) continue;
    const MpPgPlayerSettings& s = settings_[p];
    // Received is not enough: OnTickCB raises it to complete at its next room check.
    if (s.state != MP_PG_STATE_COMPLETE) return 0;
    // Sizes are compared first, so memcmp stays within both blocks. Two empty blocks count as
    // equal, and their pointers, which may be null, are not passed to memcmp.
    if (s.size != first.size || (s.size && memcmp(s.data, first.data, s.size) != 0)) return 0;
  }
  return 1;
}

void MpPreGameControl::DoUpdateButtons() {
  if (!buttons_) {
    if (debug_room_ > 1) DebugInfo("MPPG> No buttons to update.");
  } else if (cb_.update_buttons) {
    cb_.update_buttons(this, cb_context_);
  }
  // Besides the buttons this plans the start, even when no buttons are shown. A start_time_ of 0
  // means not planned, so further calls do not push a planned start back.
  if (all_started_ && start_time_ == 0 && start_state_ == 0) start_time_ = eng_main_current_time + kStartDelaySeconds;
}

// Counts our own press as soon as it is made, through start_pressed_, while the others count once
// started_ is set for them. The check in OnTickCB is stricter and wants started_ for us as well.
char MpPreGameControl::EveryoneStartedWithUs() const {
  if (local_player_ < 0 || local_player_ >= num_players_) return 0;
  if (!started_[local_player_] && !start_pressed_) return 0;
  for (int p = 0; p < num_players_; p++) {
    if (p != local_player_ && !left_[p] && !started_[p]) return 0;
  }
  return 1;
}

void MpPreGameControl::OnStartCB() {
  if (local_player_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No local player.");
    return;
  }
  if (HasAPlayerLeft()) {
    DoUpdateButtons();
    return;
  }
  if (debug_room_) DebugInfo("MPPG> Sending start button message [p:%d] to server.", local_player_);
  const unsigned char p = static_cast<unsigned char>(local_player_);
  // Raised before the send, which closes CanStart against a second press, and taken back if the
  // send fails so that the player can try again. started_ is not touched here.
  start_pressed_ = 1;
  if (!MessagesSendMessageToServer(MP_PG_START_BUTTON_S, &p, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send start button message to server.");
    start_pressed_ = 0;
  }
}

void MpPreGameControl::ServerVarsUpdated() {
  if (!hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not server.");
    return;
  }
  // Closes the host's own CanStart until the variables have come in again; if they do not,
  // OnTickCB asks for them every 3 s.
  server_vars_received_ = 0;
  SendServerVarsToPlayer(-1);
}

void MpPreGameControl::LocalPlayerSettingsUpdated(char send) {
  if (local_player_ < 0 || local_player_ >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No local player.");
    return;
  }
  if (!cb_.fill_player_settings) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No callback.");
    return;
  }
  EngUInt32 size = 0;
  // The callback is called twice: with a null buffer it gives the size, and then it fills a block
  // of that size. The limit is tested in between, before any memory is taken, and a failure up to
  // here leaves the old settings in place.
  cb_.fill_player_settings(this, nullptr, &size, cb_context_);
  if (size > MP_PG_MAX_SETTINGS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Settings too big (%u).", size);
    return;
  }
  unsigned char* data = size ? static_cast<unsigned char*>(EngMalloc(size, __PRETTY_FUNCTION__, 1)) : nullptr;
  if (size && !data) return;
  if (size) cb_.fill_player_settings(this, data, &size, cb_context_);
  {
    // The new block is already filled when the lock is taken, so under it there is just the
    // exchange: the old block is freed, and pointer and size change together. The state stays as
    // it was.
    EngMutexLock lock(mutex_);
    MpPgPlayerSettings& s = settings_[local_player_];
    if (s.data) EngFree(s.data, 0, __PRETTY_FUNCTION__);
    s.data = data;
    s.size = size;
  }
  if (send) SendLocalPlayerSettingsToServer();
  update_buttons_later_ = 1;
}

char MpPreGameControl::UpdatePlayersRatings(EngInt16 count, const EngUInt16* ratings) {
  if (!ratings || count != num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players (%d != %d)", count, num_players_);
    return 0;
  }
  EngMutexLock lock(mutex_);
  for (int p = 0; p < count && p < MP_PG_MAX_PLAYERS; p++) {
    // The old value is saved before it is overwritten: a player at 1500 who now gets 1520 ends
    // with rating 1520 and previous rating 1500. The count must equal num_players_, so a guest
    // that does not know its count yet is refused.
    extra_previous_rating_[p] = extra_rating_[p];
    extra_rating_[p] = ratings[p];
    details_[p].rating = extra_rating_[p];
    details_[p].previous_rating = extra_previous_rating_[p];
    DebugInfo("MPPG> Ratings for %s: %u (%u)", details_[p].name, extra_rating_[p], extra_previous_rating_[p]);
  }
  DebugInfo("MPPG> Updated all players ratings.");
  return 1;
}

// --- The tick -------------------------------------------------------------------

void MpPreGameControl::DoGraphicsRequest() {
  if (!graphics_request_) return;
  // 0 is no request, 1 asks for CreateGraphics(-1), and a higher value asks for that value less 2,
  // so 5 gives 3. The request is cleared before the call, so one made during the call is kept for
  // the next tick.
  const char request = graphics_request_;
  graphics_request_ = 0;
  CreateGraphics(request == 1 ? -1 : static_cast<char>(request - 2));
}

// Messages, graphics and noted button updates are handled on every call; the room checks further
// down run at most every half second. Details, server variables, pictures and the saved game each
// hold back all that follows until they are done. Settings do not: they keep the start closed
// through CanStart instead.
void MpPreGameControl::OnTickCB() {
  const double now = eng_main_current_time;
  MessagesTick();
  DoGraphicsRequest();
  if (update_buttons_later_) {
    update_buttons_later_ = 0;
    DoUpdateButtons();
  }
  if (local_player_ < 0) {
    DebugNotePeriodically(0, &next_no_local_note_, kNoteSeconds, "Room: OnTickCB() > No local player yet.");
    return;
  }
  if (local_departure_state_) {
    TickLocalDeparture();
    return;
  }
  if (game_ended_) {
    DebugInfo("MPPG> Ending the game.");
    if (hosting_) SendChatTextToAllPlayers(1, -1, -1, "Ending the game.");
    EngMutexLock lock(mutex_);
    game_ended_ = 0;
    game_ended_by_ = -1;
    return;
  }
  if (any_suspended_) {
    DebugNotePeriodically(0, &next_suspend_note_, kNoteSeconds, "Room: OnTickCB() > A player has suspended.");
    return;
  }
  // The host that left is waited for only until the next host takes over.
  if (!hosting_ && host_player_ >= 0 && host_player_ < MP_PG_MAX_PLAYERS && left_[host_player_]) {
    DebugNotePeriodically(0, &next_host_left_note_, kNoteSeconds, "Room: OnTickCB() > Host has left.");
    return;
  }
  CheckSettleDeadline();
  // The check above can itself begin our departure, and then nothing more may be asked for or
  // started in this tick.
  if (local_departure_state_) return;
  if (now < next_room_check_) return;
  next_room_check_ = now + kRoomCheckSeconds;
  // State 10 is a running game: the room has nothing left to gather.
  if (waiting_initial_ || num_players_ <= 0 || start_state_ == 10) return;

  // a. Every player's details.
  if (!all_details_) {
    char all = 1;
    for (int p = 0; p < num_players_; p++) {
      MpPgPlayerDetails& d = details_[p];
      if (d.state >= MP_PG_STATE_COMPLETE && d.name[0]) continue;
      all = 0;
      // all is already 0 for this player, so details raised to complete here count from the next
      // room check, half a second later.
      if (d.state == MP_PG_STATE_RECEIVED) {
        d.state = MP_PG_STATE_COMPLETE;
        update_buttons_later_ = 1;
      } else if (d.state == MP_PG_STATE_ASKED && now >= next_details_request_[p]) {
        DebugNote(0, "MPPG> Did not get details for player %d yet.", p);
        d.state = 0;
      } else if (d.state == 0 && left_[p]) {
        DebugInfo("MPPG> Not getting player details for player that has left (%d).", p);
        d.state = MP_PG_STATE_COMPLETE;
        update_buttons_later_ = 1;
      } else if (d.state == 0) {
        if (debug_room_) DebugInfo("MPPG> Sending WANT_PLAYER_DETAILS_S for player %d to server", p);
        const unsigned char n = static_cast<unsigned char>(p);
        // Marked as asked before the send, so that an answer handled during it is not overwritten;
        // a failed send puts the state back to 0 and the next check asks again.
        d.state = MP_PG_STATE_ASKED;
        next_details_request_[p] = now + kDetailsRetrySeconds;
        if (!MessagesSendMessageToServer(MP_PG_WANT_PLAYER_DETAILS_S, &n, 1, 0)) d.state = 0;
      }
    }
    if (!all) return;
    all_details_ = 1;
    DebugInfo("MPPG> Got all players details.");
    update_buttons_later_ = 1;
  }
  // b. The game's server variables.
  if (!server_vars_received_) {
    if (now >= next_server_vars_request_) {
      // The retry time starts at 0, so the first request leaves at once and repeats follow 3 s
      // apart. Until the variables are in, nobody's settings are asked for.
      next_server_vars_request_ = now + kServerVarsRetrySeconds;
      MessagesSendMessageToServer(MP_PG_WANT_SERVER_VARS_S, nullptr, 0, 0);
    }
    return;
  }
  // c. Every player's settings.
  for (int p = 0; p < num_players_; p++) {
    MpPgPlayerSettings& s = settings_[p];
    if (s.state == MP_PG_STATE_RECEIVED) {
      s.state = MP_PG_STATE_COMPLETE;
      update_buttons_later_ = 1;
    } else if (s.state == MP_PG_STATE_ASKED && now >= next_settings_request_[p]) {
      DebugNote(0, "MPPG> No player settings received for player %d.", p);
      s.state = 0;
      // Settings asked for at 10 s are given up at 15 s and asked for again at 23 s.
      next_settings_request_[p] = now + kSettingsMissSeconds;
    } else if (s.state == 0 && left_[p]) {
      DebugInfo("MPPG> Not getting settings for player that has left (%d).", p);
      s.state = MP_PG_STATE_COMPLETE;
      update_buttons_later_ = 1;
    } else if (s.state == 0 && now >= next_settings_request_[p]) {
      const unsigned char msg[2] = {static_cast<unsigned char>(p), 0};
      s.state = MP_PG_STATE_ASKED;
      next_settings_request_[p] = now + kSettingsRetrySeconds;
      if (!MessagesSendMessageToServer(MP_PG_WANT_PLAYER_SETTINGS_S, msg, 2, 0)) s.state = 0;
    }
  }
  // d. The pictures.
  if (AvatarsTick()) return;
  // While there is work on the pictures or on a saved game, the tick ends here and the start below
  // is not reached.
  if (ResumeSavedGameTick()) return;
  // e. Everyone present pressed Start.
  if (!all_started_) {
    char all = 1;
    for (int p = 0; p < num_players_; p++) {
      // Players who left are not waited for.
      if (!left_[p] && !started_[p]) all = 0;
    }
    if (all) {
      all_started_ = 1;
      // Called directly rather than noted for later, because this call is what sets start_time_,
      // half a second ahead.
      DoUpdateButtons();
    }
  }
  // f. The start.
  if (start_state_ == 2) {
    // The steps here move the state from 0 to 1 when the planned time comes and from 1 back to 0
    // when it is abandoned. State 2 leads into StartGame, which ends in 10, or in 0 when the start
    // fails.
    StartGame();
  } else if (start_state_ == 1) {
    // If everyone had pressed at 100 s, the start is planned for 100.5 s and given up after 120.5
    // s.
    if (now > start_time_ + kStartAbandonSeconds) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Did not start game.");
      start_state_ = 0;
      start_time_ = 0;
      // Just our own press is taken back: the others' stand, so one more press here can complete
      // the set again.
      started_[local_player_] = 0;
      start_pressed_ = 0;
      all_started_ = 0;
      DoUpdateButtons();
    }
  } else if (start_state_ == 0 && start_time_ != 0 && now >= start_time_) {
    // Set before the message is sent, so that a later state reached while sending is not put back
    // to 1. If the send fails the state stays at 1, and the 20 s limit ends the attempt.
    start_state_ = 1;
    DoUpdateButtons();
    if (hosting_) {
      DebugInfo("MPPG> Sending start game message to all players.");
      if (!MessagesSendMessageFromServerToPlayer(-1, MP_PG_START_GAME_C, nullptr, 0)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send start game message all players.");
      }
    } else {
      DebugNote(0, "May need updating.");
    }
  }
}

char MpPreGameControl::StartGame() {
  if (!cb_.start_game) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No callback.");
    return 0;
  }
  DebugInfo("MPPG> Starting game.");
  char started;
  // Read once in advance, since StartSavedGame may change the resume state and the failure path
  // below still needs to know which way was taken.
  const char resuming = resume_state_ == MP_PG_RESUME_READY_TO_RESUME;
  if (resuming) {
    started = StartSavedGame();
  } else {
    // Lowered before the callback, so that an update during the start does not touch buttons that
    // are going away. On failure they are set up again below.
    buttons_ = 0;
    started = cb_.start_game(this, cb_context_);
    if (started) DebugInfo("MPPG> Started game.");
  }
  if (started) {
    start_state_ = 10;
    settle_deadline_ = 0;
    AvatarsFreeData();
    if (cb_.play_timed_out) cb_.play_timed_out(this, 1, cb_context_);
    if (network_ && !messages_cb_) DebugErrorAlt(__PRETTY_FUNCTION__, "MpPreGameControl is still processing user messages.");
    // Messages for the game that came too early are handed on after the start, so the game must
    // have installed messages_cb_ by then; a failed start drops them.
    DeliverEarlyGameMessages();
    return 1;
  }
  DropEarlyGameMessages();
  if (!resuming) DebugErrorAlt(__PRETTY_FUNCTION__, "Did not start the game  properly.");
  started_[local_player_] = 0;
  start_pressed_ = 0;
  all_started_ = 0;
  start_time_ = 0;
  start_state_ = 0;
  if (cb_.setup_buttons) {
    cb_.setup_buttons(this, cb_context_);
    buttons_ = 1;
  }
  DoUpdateButtons();
  return 0;
}

// Touches no state of the room and just ends the main loop's rest, so that the next tick comes at
// once.
void MpPreGameControl::PacketArrivedCB(void*) { EngMainWakeForTick(); }

// Gives the time by which the next tick is due. Pending host changes, take-overs and graphics
// requests are due now in either mode. Outside the room the connection watch decides, but the rest
// lasts kTableRestSeconds at most; in the room the limit is kRestTickSeconds.
double MpPreGameControl::NextTickTime(char in_room) const {
  const double now = eng_main_current_time;
  if (pending_host_change_ >= 0 || !pending_take_overs_.empty() || graphics_request_) return now;
  if (!in_room) {
    const double watch = WatchNextTime(now);
    return watch < now + kTableRestSeconds ? watch : now + kTableRestSeconds;
  }
  double next = now + kRestTickSeconds;
  // Departure states 1 and 2 move one step per tick, so they need ticks at once rather than after
  // a rest.
  if (update_buttons_later_ || game_ended_ || local_departure_state_ == 1 || local_departure_state_ == 2) return now;
  // A check time that has passed is ignored rather than returned: OnTickCB can leave before
  // renewing it, as while a player is suspended, and the loop would then get no rest.
  if (next_room_check_ > now && next_room_check_ < next) next = next_room_check_;
  if (local_departure_state_ == 3 && leave_time_ < next) next = leave_time_ > now ? leave_time_ : now;
  return next;
}

// Takes one step per tick: 1 reports, 2 sets the time to leave 2 s ahead, 3 waits for it and then
// tells the screen, and 4 is the end. Any state but 0 also keeps OnTickCB from running the room
// checks.
void MpPreGameControl::TickLocalDeparture() {
  switch (local_departure_state_) {
    case 1:
      DebugInfo("MPPG> Local player left [reason:%d].", local_departure_reason_);
      local_departure_state_ = 2;
      break;
    case 2:
      DebugInfo("MPPG> Waiting a bit before leaving.");
      leave_time_ = eng_main_current_time + kLeaveWaitSeconds;
      local_departure_state_ = 3;
      break;
    case 3: {
      if (eng_main_current_time < leave_time_) {
        EngMainTickNeededBy(leave_time_);
        break;
      }
      char text[80];
      const char* t = LeftReasonText(local_departure_reason_, text, sizeof(text));
      // A seat given away while this machine was silent is told as such.
      if (seat_given_away_ && t) t = "The game went on without you: the computer plays your seat.";
      // Moved on before the callback, so the screen is told once, and a callback that resets the
      // room does not have its reset overwritten afterwards.
      local_departure_state_ = 4;
      DebugInfo("MPPG> Calling disconnected from game cb [r:%d].", local_departure_reason_);
      if (cb_.disconnected) {
        cb_.disconnected(this, local_departure_reason_, t, cb_context_);
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Disconnected from game CB not setup.");
      }
      break;
    }
    default: break;
  }
}

// --- Queries -------------------------------------------------------------------------

char MpPreGameControl::IsSetup() {
  if (!set_up_ || local_player_ == -1) return 0;
  if (num_players_ > MP_PG_MAX_PLAYERS || local_player_ > 10 || (hosting_ != 0 && hosting_ != 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup [np:%d lpn:%d h:%d]", num_players_, local_player_, hosting_);
    return 0;
  }
  return 1;
}

// Checks ranges only: a room that has not been set up, with seat and count at -1, passes too.
char MpPreGameControl::IsOk() {
  if (num_players_ < -1 || num_players_ > MP_PG_MAX_PLAYERS || local_player_ < -1 || local_player_ > 10 ||
      (hosting_ != 0 && hosting_ != 1)) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  return 1;
}

// The limit is num_players_, so while the count is -1 every seat is refused. The result points
// into the room's own table and changes with it.
MpPgPlayerDetails* MpPreGameControl::GetPlayerDetails(char n) {
  if (n < 0 || n >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d.", n);
    return nullptr;
  }
  return &details_[static_cast<int>(n)];
}

const char* MpPreGameControl::GetPlayerName(char n) {
  MpPgPlayerDetails* d = GetPlayerDetails(n);
  return d ? d->name : nullptr;
}

const char* MpPreGameControl::GetLocalPlayerName() {
  if (!local_user_name_[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return local_user_name_;
}

// The limit is the size of the table, not the player count, so this also works before the count is
// known. The data pointer inside is freed when the settings are replaced or the room is reset, so
// it must not be kept.
MpPgPlayerSettings* MpPreGameControl::GetPlayerSettings(char n) {
  if (n < 0 || n >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d.", n);
    return nullptr;
  }
  return &settings_[static_cast<int>(n)];
}

// Both the user id and the name must match, and the lowest matching seat is returned. report
// silences the message for bad arguments; a room without set-up or players is reported either way.
// -1 means not found.
char MpPreGameControl::GetPlayerNumForUserIdAndName(EngUInt16 user_id, const char* name, char report) {
  if (user_id == 0 || !name || !name[0]) {
    if (report) DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  if (!set_up_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return -1;
  }
  if (num_players_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No players.");
    return -1;
  }
  for (int p = 0; p < num_players_; p++) {
    if (details_[p].user_id == user_id && strncmp(details_[p].name, name, sizeof(details_[p].name)) == 0) {
      return static_cast<char>(p);
    }
  }
  return -1;
}

char MpPreGameControl::IsAnotherPlayerPresent() {
  // Not knowing our seat or the count yet is answered as if someone were there.
  if (local_player_ < 0 || num_players_ < 0) return 1;
  for (int p = 0; p < num_players_; p++) {
    if (p != local_player_ && !left_[p]) return 1;
  }
  return 0;
}

// Not the same as looking through left_: ResetRoomForNextGame clears this flag but keeps left_, so
// a departure blocks the start of its own game and not of the next one.
char MpPreGameControl::HasAPlayerLeft() { return game_departure_; }

char MpPreGameControl::HasPlayerSettled(int p) const {
  if (p < 0 || p >= MP_PG_MAX_PLAYERS || host_player_ < 0 || host_player_ >= MP_PG_MAX_PLAYERS) return 0;
  // Settings that differ from the host's keep the start closed as surely as
  // missing ones.
  const MpPgPlayerSettings& s = settings_[p];
  const MpPgPlayerSettings& host = settings_[host_player_];
  return s.state == MP_PG_STATE_COMPLETE && s.size == host.size && (!s.size || memcmp(s.data, host.data, s.size) == 0);
}

// Names the first thing that is missing, in the order in which OnTickCB gathers them, for the
// message in CheckSettleDeadline. When all is there the text is empty and the result 1. missing
// may be null.
char MpPreGameControl::IsSettled(char* missing, size_t size) {
  const char* what = nullptr;
  if (waiting_initial_ || num_players_ <= 0) {
    what = "the initial message";
  } else if (!all_details_) {
    what = "players' details";
  } else if (!server_vars_received_) {
    what = "the server variables";
  } else {
    for (int p = 0; p < num_players_ && !what; p++) {
      if (!left_[p] && !HasPlayerSettled(p)) what = "players' settings";
    }
    if (!what && !avatars_finished_) what = "players' pictures";
  }
  if (missing && size) snprintf(missing, size, "%s", what ? what : "");
  return what ? 0 : 1;
}

void MpPreGameControl::CheckSettleDeadline() {
  // A limit of 0 means none is running. Once the room has settled the limit is dropped, and later
  // changes do not bring it back; the next reset for a game does.
  if (settle_deadline_ == 0 || start_state_ != 0 || local_departure_state_) return;
  char missing[32];
  if (IsSettled(missing, sizeof(missing))) {
    settle_deadline_ = 0;
    return;
  }
  if (RealNow() < settle_deadline_) return;
  // Cleared before acting, so that the verdict is given once and not again on each following tick.
  settle_deadline_ = 0;
  if (!hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The room did not settle: no %s from the host.", missing);
    LocalPlayerLeft(MP_PG_LEFT_SETUP_ERROR, 0, nullptr, nullptr);
    return;
  }
  // The host goes on without the players that did not answer: their
  // details, settings or picture are missing, or they have not said that
  // they have every picture.
  for (int p = 0; p < num_players_; p++) {
    if (p == local_player_ || left_[p]) continue;
    // A player's own picture has to be done in any case; its word that it has every picture is
    // required once got_all_avatars_ is set on this machine.
    const bool pictures = avatars_[p].state >= MP_PG_AVATAR_STATE_DONE && (!got_all_avatars_ || player_got_avatars_[p]);
    if (details_[p].state >= MP_PG_STATE_COMPLETE && HasPlayerSettled(p) && pictures) continue;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d did not settle in the room: giving the seat up.", p);
    PlayerLeft(static_cast<char>(p), MP_PG_LEFT_SETUP_ERROR, 0, 0, nullptr, nullptr);
  }
}

char MpPreGameControl::CanGameProcessInput() {
  return (host_reconnecting_ || local_reconnecting_ || any_suspended_) ? 0 : 1;
}
