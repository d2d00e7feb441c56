// The multiplayer facade of one period of online play: created by
// NetworkGame::Setup with the game type, the login details and the callbacks
// into the game, deleted by NetworkGame::RemoveNow. It owns the lobby network
// control, the connected-game record of a started lobby game and (with the
// room) the pre-game room, and hands them the game's tick, drawing, input and
// graphics in a fixed order.
//
// This file holds the facade's life cycle, its forwarding and the
// connected-game record; the login details, the saved players, the quit
// penalty and the result submissions join it with the lobby.
//
// Main thread, except CreateConnectedGame and DestroyConnectedGame (the lobby
// thread, under the lobby network control's mutex) and
// NetworkControlThreadHasBeenDestroyed (which only sets a flag).
#pragma once

#include <atomic>

#include "EngProgram.h"
#include "EngTypes.h"

class EngFont;
class MWin;
class NetworkControl;
class NetworkGameHost;
struct Dimension;
struct MpOptions;
struct MpSystemConnectedGame;
struct MpSystemUserInfo;

typedef EngUInt16 MpUserID;

enum : MpUserID { MP_COMPETITIVE_USER_ID = 30090 };  // every account player's user id in rated play

// Game types.
enum { MP_GAME_TYPE_OLD = 1, MP_GAME_TYPE_COMPETITIVE = 2, MP_GAME_TYPE_CASUAL = 3, MP_GAME_TYPE_PRIVATE = 10,
       MP_GAME_TYPE_LOCAL = 11 };

typedef void (*MP_GO_TO_SCREEN_CB)(char lobby, char options, void* context);
typedef void (*MP_GOT_OLD_VERSION_CB)(void* context);
typedef char (*MP_CAN_USE_LOGIN_NOW_CB)(void* context);
typedef void (*MP_ONLINE_OPTIONS_DONE_CB)(void* context);
typedef void (*MP_NETWORK_CONTROL_DESTROYED_CB)(void* context);
typedef char (*MP_SETUP_MP_PRE_GAME_CB)(void* context);
typedef char (*MP_GO_TO_MP_PRE_GAME_SCREEN_CB)(void* context);
typedef void (*MPSI_DRAW_AWARDS_CB)(Dimension* area, const char* extra_info, EngInt16 length, void* context);

// Everything the facade is created with, in the order of its fields.
struct MpSetup {
  char game_type = 0;
  char lobby_debug = 0;
  const char* program_id = "";
  float version = 0;
  const char* room = "";
  MpUserID user_id = 0;
  const char* user_name = "";
  const char* country_code = "";
  const char* extra_user_info = "";
  char verified = 0;
  // The player's network options: the lobby server's address, the port, the
  // show-number-online option and the quit-penalty record live in them.
  MpOptions* options = nullptr;
  EngInt16 min_players = 2;
  EngInt16 max_players = 4;
  char announce_online = 1;
  char announce_offline = 1;
  EngFont* font = nullptr;
  MWin* mwin = nullptr;
  MP_GO_TO_SCREEN_CB go_to_screen = nullptr;
  MP_GOT_OLD_VERSION_CB got_old_version = nullptr;
  MP_CAN_USE_LOGIN_NOW_CB can_use_login_now = nullptr;
  MP_ONLINE_OPTIONS_DONE_CB online_options_done = nullptr;
  void* screen_context = nullptr;
  euint main_screen_id = 0;
  euint options_screen_id = 0;
  EngUInt16 port = 0;
  const char* overlay_texture = "";
  MPSI_DRAW_AWARDS_CB draw_awards = nullptr;
  void* draw_awards_context = nullptr;
  MP_NETWORK_CONTROL_DESTROYED_CB network_control_destroyed = nullptr;
  void* network_control_destroyed_context = nullptr;
  MP_SETUP_MP_PRE_GAME_CB setup_pre_game = nullptr;
  MP_GO_TO_MP_PRE_GAME_SCREEN_CB go_to_pre_game_screen = nullptr;
  void* pre_game_context = nullptr;
  char option_flags[13] = {0};  // the glue's option flags 2 to 14
};

class Mp {
 public:
  // In competitive and casual play the login identity is the connected
  // online account's (user id 30090, its name and country); without one the
  // game error "Internal error." is logged and no lobby network control made.
  Mp(NetworkGameHost* game, const MpSetup& setup);
  ~Mp();
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;

  void Exit();
  void SetupNetworkControl();
  // Each asserts unless allow_none.
  NetworkControl* GetNetworkControl(char allow_none);
  NetworkGameHost* GetGame() const { return game_; }
  char GetGameType() const { return game_type_; }
  MpUserID GetUserID() const { return user_id_; }
  const char* GetUserName() const { return user_name_; }
  const char* GetCountryCode() const { return country_code_; }
  const char* GetExtraUserInfo() const { return extra_user_info_; }
  const char* GetRoom() const { return room_; }
  const char* GetProgramID() const { return program_id_; }
  float GetVersion() const { return version_; }
  EngInt16 GetMinPlayers() const { return min_players_; }
  EngInt16 GetMaxPlayers() const { return max_players_; }
  EngUInt16 GetPort() const { return port_; }
  const char* GetOverlayTexture() const { return overlay_texture_; }

  // True only while the lobby sleeps because the window is minimised.
  char Tick();
  void Render();
  char ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  char CanGameProcessInput();
  char CreateGraphics();
  void DestroyGraphics();
  void WindowWasMinimized(char minimised);
  void WindowWasResized();
  char IsChatModeOn();
  char AreWeInChatArea(char even_while_editing);
  // Fills the lobby client's login details (not the port or the valid
  // flag); "Bad parameters." or "Not setup." and false when they are
  // missing (no account, an empty account program name among them).
  char GetDetails(MpSystemUserInfo* info);
  // The game's answer whether a login may start now (allowed, with the
  // standard error NSTP, without a callback).
  char CanUserLogin();

  // From the lobby network control when its thread is gone: the control is
  // removed on the next Tick.
  void NetworkControlThreadHasBeenDestroyed() { lobby_thread_gone_ = 1; }

  // The empty connected-game record, replacing an existing one ("Already setup.").
  MpSystemConnectedGame* CreateConnectedGame();
  void DestroyConnectedGame();
  MpSystemConnectedGame* GetConnectedGame() const { return connected_game_; }

 private:
  NetworkGameHost* game_;
  char game_type_;
  char program_id_[32];
  float version_;
  char room_[64];
  MpUserID user_id_;
  char user_name_[64];
  char country_code_[3];
  char extra_user_info_[64];
  char verified_;
  MpOptions* options_;
  EngInt16 min_players_, max_players_;
  char announce_online_, announce_offline_;
  MP_CAN_USE_LOGIN_NOW_CB can_use_login_now_;
  void* screen_context_;
  MP_NETWORK_CONTROL_DESTROYED_CB network_control_destroyed_;
  void* network_control_destroyed_context_;
  MP_SETUP_MP_PRE_GAME_CB setup_pre_game_;
  MP_GO_TO_MP_PRE_GAME_SCREEN_CB go_to_pre_game_screen_;
  void* pre_game_context_;
  char trace_;
  char lobby_debug_levels_[10];
  EngUInt16 port_;
  char overlay_texture_[64];
  NetworkControl* network_control_ = nullptr;
  MpSystemConnectedGame* connected_game_ = nullptr;
  std::atomic<char> lobby_thread_gone_{0};
};

// Ends the multiplayer layer when the player's profile is unloaded.
void MpShutdown(char close_ports);
