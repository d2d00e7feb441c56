/*
 * Carries one period of online play from login to the pre-game room and passes the game's calls on
 * to whichever part exists. The constructor copies the set-up and makes the lobby network control,
 * which reads the login through GetDetails. When a lobby game starts, CreateConnectedGame supplies
 * the record, SetupConnectedGameForMpPreGame builds the room from it and GotToMpPreGameScreen
 * shows that room. Tick drives both parts and also removes the control once its thread has
 * reported its end. Exit takes everything down in a fixed order.
 */
#include "Mp.h"

#include <cstdlib>
#include <cstring>

#include "Account.h"
#include "AccountSession.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "MpBase.h"
#include "MpPreGame.h"
#include "MpResultOutbox.h"
#include "MpSounds.h"
#include "MpSystem.h"
#include "MpSystemConnectedGame.h"
#include "NetworkControl.h"
#include "NetworkGameHost.h"
#include "PortMapping.h"
#include "Stun.h"
#include "UserClass.h"
#include "UserInfo.h"

// The strings are copied into fixed buffers, so the caller's may go once this returns. options and
// the context pointers are kept as they are and must outlive the object.
Mp::Mp(NetworkGameHost* game, const MpSetup& s)
    : game_(game),
      game_type_(s.game_type),
      version_(s.version),
      user_id_(s.user_id),
      verified_(s.verified),
      options_(s.options),
      min_players_(s.min_players),
      max_players_(s.max_players),
      announce_online_(s.announce_online),
      announce_offline_(s.announce_offline),
      can_use_login_now_(s.can_use_login_now),
      screen_context_(s.screen_context),
      network_control_destroyed_(s.network_control_destroyed),
      network_control_destroyed_context_(s.network_control_destroyed_context),
      setup_pre_game_(s.setup_pre_game),
      go_to_pre_game_screen_(s.go_to_pre_game_screen),
      pre_game_context_(s.pre_game_context),
      trace_(s.option_flags[0]),
      port_(s.port),
      draw_awards_(s.draw_awards),
      draw_awards_context_(s.draw_awards_context) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game.");
  EngSafeStrcpy(program_id_, s.program_id, sizeof(program_id_));
  EngSafeStrcpy(room_, s.room, sizeof(room_));
  EngSafeStrcpy(user_name_, s.user_name, sizeof(user_name_));
  EngSafeStrcpy(country_code_, s.country_code, sizeof(country_code_));
  EngSafeStrcpy(extra_user_info_, s.extra_user_info, sizeof(extra_user_info_));
  EngSafeStrcpy(overlay_texture_, s.overlay_texture, sizeof(overlay_texture_));
  // option_flags[0] is flag 2, so index i holds flag i + 2. The ten levels copied here are flags 3
  // to 12, which leaves indexes 11 and 12 for flags 13 and 14.
  memcpy(lobby_debug_levels_, s.option_flags + 1, sizeof(lobby_debug_levels_));
  // Option flags 13 and 14: the address discovery's and the STUN client's logging.
  MpSystemGetIpSetDebugLevel(s.option_flags[11]);
  MpSystemSetStunDebugOn(s.option_flags[12]);
  // Rated play replaces the identity from the set-up with the account's, so this has to follow the
  // copies above.
  if (game_type_ == MP_GAME_TYPE_COMPETITIVE || game_type_ == MP_GAME_TYPE_CASUAL) {
    Account* account = game ? game->GetAccount() : nullptr;
    if (!account || !account->IsConnected()) {
      DebugGameError("MP", __PRETTY_FUNCTION__, "Internal error.");
      // Leaves network_control_ null. The object stays usable, because the forwarding methods test
      // for that.
      return;
    }
    user_id_ = MP_COMPETITIVE_USER_ID;
    EngSafeStrcpy(user_name_, account->GetUserName(), sizeof(user_name_));
    EngSafeStrcpy(country_code_, account->GetCountryCode(), sizeof(country_code_));
  }
  // Comes last because the control is handed this and may ask for the login details, which must be
  // complete by then.
  SetupNetworkControl();
}

Mp::~Mp() { Exit(); }

// May run more than once, since the destructor calls it too: each pointer is nulled after its
// delete, so a second run finds nothing to do.
void Mp::Exit() {
  // The room first: one that has not started yet tells the lobby network
  // control, which must still exist to hear it.
  if (pre_game_) {
    pre_game_->Exit();
    delete pre_game_;
    pre_game_ = nullptr;
  }
  if (network_control_) {
    network_control_->Exit();
    network_control_->FinalExit();
    delete network_control_;
    network_control_ = nullptr;
  }
  // The record goes after the control because the lobby thread creates and destroys it under the
  // control's mutex.
  DestroyConnectedGame();
}

void Mp::SetupNetworkControl() {
  if (network_control_) {
    DebugStandardError(__PRETTY_FUNCTION__, ALSU);
    delete network_control_;
    network_control_ = nullptr;
  }
  MpSounds* sounds = game_ ? game_->GetMpSounds() : nullptr;
  network_control_ = new NetworkControl(this, sounds ? MpSounds::PlayMpSoundCB_Static : nullptr, sounds,
                                        lobby_debug_levels_);
}

void Mp::DrawAwards(Dimension* area, const char* extra_info, EngInt16 length) {
  if (draw_awards_ && area && extra_info && length > 0) draw_awards_(area, extra_info, length, draw_awards_context_);
}

// The assertion only reports; the null pointer is still returned, so a caller that may run without
// a lobby passes allow_none and tests the result.
NetworkControl* Mp::GetNetworkControl(char allow_none) {
  if (!allow_none) DebugAssert(network_control_ != nullptr, __PRETTY_FUNCTION__, "No network control.");
  return network_control_;
}

char Mp::Tick() {
  // exchange reads and clears the flag in one step, so one report from the lobby thread leads to
  // one removal. The deletion happens here because the control cannot be deleted by the thread it
  // is running.
  if (lobby_thread_gone_.exchange(0)) {
    if (network_control_) {
      if (trace_) DebugGameInfo("MP", "Removing network control");
      network_control_->Exit();
      network_control_->FinalExit();
      delete network_control_;
      network_control_ = nullptr;
    }
    if (network_control_destroyed_)
      network_control_destroyed_(network_control_destroyed_context_);
    else
      DebugGameError("MP", __PRETTY_FUNCTION__, "Warning: no callback setup (ncd).");
    // Ends the tick directly after the callback, so no member is used once the game has reacted to
    // the loss of the lobby.
    return 0;
  }
  MpResultOutboxTick();
  CheckSubmittedResult();
  // A true result from the lobby ends the tick early, so the pre-game room is not ticked while the
  // lobby sleeps.
  if (network_control_ && network_control_->Tick()) return 1;
  if (pre_game_) pre_game_->TickExternal();
  return 0;
}

void Mp::Render() {
  if (network_control_) network_control_->Render();
}

char Mp::ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  return network_control_ && network_control_->ProcessInput(type, parm1, parm2);
}

// Without a room nothing holds the game's input back, so the answer is yes.
char Mp::CanGameProcessInput() { return pre_game_ ? pre_game_->CanGameProcessInput() : 1; }

// With no control there is nothing to create, which counts as success.
char Mp::CreateGraphics() { return network_control_ ? network_control_->CreateGraphics() : 1; }

void Mp::DestroyGraphics() {
  if (network_control_) network_control_->DestroyGraphics();
}

void Mp::WindowWasMinimized(char minimised) {
  if (network_control_) network_control_->HandleWindowWasMinimized(minimised);
}

void Mp::WindowWasResized() {
  if (network_control_) network_control_->ResolutionChanged();
}

char Mp::IsChatModeOn() { return network_control_ && network_control_->IsChatsChatModeOn(); }

char Mp::AreWeInChatArea(char even_while_editing) {
  return network_control_ && network_control_->InChatArea(even_while_editing);
}

char Mp::GetDetails(MpSystemUserInfo* u) {
  if (!u) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  Account* account = game_ ? game_->GetAccount() : nullptr;
  // A user id of 0, an empty name or program id and a game type of 0 or below each mean that the
  // login was never filled in. Nothing has been written to u at this point.
  if (!user_id_ || !user_name_[0] || game_type_ <= 0 || !program_id_[0] || !account ||
      !account->GetProgramName()[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  // The port and the valid flag belong to the caller, so they are carried across the memset that
  // clears the rest.
  const char valid = u->valid;
  const EngUInt16 port = u->port;
  memset(u, 0, sizeof(*u));
  u->valid = valid;
  u->port = port;
  u->game_type = game_type_;
  EngSafeStrcpy(u->program_name, program_id_, sizeof(u->program_name));
  u->version = version_;
  EngSafeStrcpy(u->network_program_name, account->GetProgramName(), sizeof(u->network_program_name));
  EngSafeStrcpy(u->room, room_, sizeof(u->room));
  if (options_) {
    // These point into the player's options and are not copies: what the lobby client writes
    // through them changes the options, which must live as long as u is in use.
    u->server_ip = reinterpret_cast<MpSystemServerIP*>(options_->server_ip);
    u->quitting = reinterpret_cast<MpSystemPlayerQuittingGameVars*>(options_->quitting_game_vars);
  }
  u->user_id = user_id_;
  EngSafeStrcpy(u->user_name, user_name_, sizeof(u->user_name));
  // The lobby thread fetches an online login's lobby ticket with the
  // account's session, which it takes from memory: a session kept only in
  // the keychain is loaded here, on the main thread.
  if (game_type_ == 2 || game_type_ == 3 || game_type_ == 4) AccountSessionGetToken(user_name_);
  EngSafeStrcpy(u->country_code, country_code_, sizeof(u->country_code));
  EngSafeStrcpy(u->extra_user_info, extra_user_info_, sizeof(u->extra_user_info));
  u->verified = verified_;
  u->min_players = min_players_;
  u->max_players = max_players_;
  u->announce_online = announce_online_;
  u->announce_offline = announce_offline_;
  UserClass* user = game_ ? game_->GetUser() : nullptr;
  UserInfo* info = user ? user->GetInfo() : nullptr;
  // Capped before the cast to 16 bits, where a larger count could wrap: 70000 is sent as 10000,
  // not as 4464. Without user info the count is 0.
  u->load_count = info ? static_cast<EngUInt16>(info->load_count > 10000 ? 10000 : info->load_count) : 0;
  return 1;
}

char Mp::CanUserLogin() {
  if (!can_use_login_now_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 1;
  }
  return can_use_login_now_(screen_context_);
}

// Returns null when memory runs out. The object keeps ownership, so the caller must not free the
// record.
MpSystemConnectedGame* Mp::CreateConnectedGame() {
  if (trace_) DebugGameInfo("MP", "MP> Creating m_connected_game.");
  if (connected_game_) {
    DebugStandardError(__PRETTY_FUNCTION__, ALSU);
    DestroyConnectedGame();
  }
  connected_game_ = static_cast<MpSystemConnectedGame*>(calloc(1, sizeof(MpSystemConnectedGame)));
  if (!connected_game_) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  MpSystemConnectedGameReset(connected_game_);
  return connected_game_;
}

void Mp::DestroyConnectedGame() {
  // Matches the calloc in CreateConnectedGame. free accepts null, so this also works when there is
  // no record.
  free(connected_game_);
  connected_game_ = nullptr;
}

MpPreGameControl* Mp::GetMpPreGameControl(char allow_none) {
  if (!allow_none) DebugAssert(pre_game_ != nullptr, __PRETTY_FUNCTION__, "No pre-game control.");
  return pre_game_;
}

// Needs the record from CreateConnectedGame. On each failure after the room is made, the room is
// deleted and pre_game_ nulled, so GetMpPreGameControl does not hand out a half-built one; the
// record is not freed here.
char Mp::SetupConnectedGameForMpPreGame(MPS_GAME_HAS_STARTED_CB started_cb, void* context, char log_details) {
  if (trace_) DebugGameInfo("MP", "%s.", __PRETTY_FUNCTION__);
  if (!connected_game_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (pre_game_) {
    DebugStandardError(__PRETTY_FUNCTION__, ALSU);
    delete pre_game_;
    pre_game_ = nullptr;
  }
  if (!setup_pre_game_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // Must be stored before the callback runs, because the callback registers its screen callbacks
  // with this room and receives only the context.
  pre_game_ = new MpPreGameControl(game_);
  if (!setup_pre_game_(pre_game_context_)) {
    delete pre_game_;
    pre_game_ = nullptr;
    return 0;
  }
  // Option flag 8 (the chat box's debug flag) is the sixth lobby debug level.
  if (!pre_game_->SetupFromConnectedGame(game_type_, connected_game_, started_cb, context, log_details,
                                         lobby_debug_levels_[5])) {
    delete pre_game_;
    pre_game_ = nullptr;
    return 0;
  }
  // Reached only on success, so a failed set-up keeps the players of the last game available for
  // reports.
  ClearSavedPlayers();
  return 1;
}

// Shows the room but does not build it, so SetupConnectedGameForMpPreGame has to succeed first.
// When the callback refuses, the saved players stay.
char Mp::GotToMpPreGameScreen() {
  if (!game_ || !game_->GetMWin() || !go_to_pre_game_screen_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (trace_) DebugGameInfo("MP", "%s.", __PRETTY_FUNCTION__);
  if (!go_to_pre_game_screen_(pre_game_context_)) return 0;
  ClearSavedPlayers();
  return 1;
}

void MpShutdownSavedPlayers();

// Ends program-wide services and touches no Mp object; one that still exists has to be deleted
// separately.
void MpShutdown(char close_ports) {
  // The port-mapping worker ends before the network layer; the mappings it
  // reported open are then removed.
  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(close_ports);
  MpBaseExit();
  MpShutdownSavedPlayers();
}
