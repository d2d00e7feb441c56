#include "Mp.h"

#include <cstdlib>
#include <cstring>

#include "Account.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "MpBase.h"
#include "MpSounds.h"
#include "MpSystemConnectedGame.h"
#include "NetworkControl.h"
#include "NetworkGameHost.h"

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
      network_control_destroyed_(s.network_control_destroyed),
      network_control_destroyed_context_(s.network_control_destroyed_context),
      setup_pre_game_(s.setup_pre_game),
      go_to_pre_game_screen_(s.go_to_pre_game_screen),
      pre_game_context_(s.pre_game_context),
      trace_(s.option_flags[0]),
      port_(s.port) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game.");
  EngSafeStrcpy(program_id_, s.program_id, sizeof(program_id_));
  EngSafeStrcpy(room_, s.room, sizeof(room_));
  EngSafeStrcpy(user_name_, s.user_name, sizeof(user_name_));
  EngSafeStrcpy(country_code_, s.country_code, sizeof(country_code_));
  EngSafeStrcpy(extra_user_info_, s.extra_user_info, sizeof(extra_user_info_));
  EngSafeStrcpy(overlay_texture_, s.overlay_texture, sizeof(overlay_texture_));
  memcpy(lobby_debug_levels_, s.option_flags + 1, sizeof(lobby_debug_levels_));
  if (game_type_ == MP_GAME_TYPE_COMPETITIVE || game_type_ == MP_GAME_TYPE_CASUAL) {
    Account* account = game ? game->GetAccount() : nullptr;
    if (!account || !account->IsConnected()) {
      DebugGameError("MP", __PRETTY_FUNCTION__, "Internal error.");
      return;
    }
    user_id_ = MP_COMPETITIVE_USER_ID;
    EngSafeStrcpy(user_name_, account->GetUserName(), sizeof(user_name_));
    EngSafeStrcpy(country_code_, account->GetCountryCode(), sizeof(country_code_));
  }
  SetupNetworkControl();
}

Mp::~Mp() { Exit(); }

void Mp::Exit() {
  if (network_control_) {
    network_control_->Exit();
    network_control_->FinalExit();
    delete network_control_;
    network_control_ = nullptr;
  }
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

NetworkControl* Mp::GetNetworkControl(char allow_none) {
  if (!allow_none) DebugAssert(network_control_ != nullptr, __PRETTY_FUNCTION__, "No network control.");
  return network_control_;
}

char Mp::Tick() {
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
    return 0;
  }
  if (network_control_ && network_control_->Tick()) return 1;
  return 0;
}

void Mp::Render() {
  if (network_control_) network_control_->Render();
}

char Mp::ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  return network_control_ && network_control_->ProcessInput(type, parm1, parm2);
}

char Mp::CanGameProcessInput() { return 1; }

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
  free(connected_game_);
  connected_game_ = nullptr;
}

void MpShutdown(char) { MpBaseExit(); }
