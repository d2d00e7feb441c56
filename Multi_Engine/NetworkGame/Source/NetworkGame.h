// The game's one link to network play, kept for the game's whole life. Idle
// it holds only the game's network settings (program id, version, player
// limits, fifteen option flags, the extra user info length and five
// callbacks). NetworkGame::Setup starts online play of a game type by
// creating the multiplayer facade (Mp); from then on the game's tick,
// drawing, graphics and window events go to it, and the facade's callbacks
// into the game (screens, old version, login allowed, the lobby connection
// gone) are answered here. RemoveNow deletes the facade at once;
// RemoveOnNextTick during the third tick that follows.
//
// Main thread only.
#pragma once

#include "EngTypes.h"

class Account;
class Mp;
class NetworkControl;
class NetworkGameHost;
struct Dimension;

typedef void (*NG_FILL_EXTRA_USER_INFO_CB)(char* buffer, EngInt16 length, EngInt16 size, void* context);
typedef void (*NG_DRAW_AWARDS_CB)(Dimension* area, const char* extra_info, EngInt16 length, void* context);
typedef void (*NG_UPDATE_MP_VAR_CB)(char going, void* context);
typedef char (*NG_DOES_NETWORK_GAME_EXISTS_CB)(void* context);
typedef signed char (*NG_PUNISH_IF_QUITS_CB)(void* context);

// The game's five callbacks, each with its context.
struct NetworkGameCallbacks {
  NG_FILL_EXTRA_USER_INFO_CB fill_extra_user_info = nullptr;
  void* fill_extra_user_info_context = nullptr;
  NG_DRAW_AWARDS_CB draw_awards = nullptr;
  void* draw_awards_context = nullptr;
  NG_UPDATE_MP_VAR_CB update_mp_var = nullptr;
  void* update_mp_var_context = nullptr;
  NG_DOES_NETWORK_GAME_EXISTS_CB does_network_game_exist = nullptr;
  void* does_network_game_exist_context = nullptr;
  NG_PUNISH_IF_QUITS_CB punish_if_quits = nullptr;
  void* punish_if_quits_context = nullptr;
};

enum {
  NG_NUM_OPTION_FLAGS = 14,     // flags 1 to 14; flag 15 (extra user info present) is its own argument
  NG_EXTRA_USER_INFO_SIZE = 64,
  NG_REMOVAL_TICKS = 3,
  NG_LOWEST_PORT = 1024,
};

// The screens the glue leads to.
extern const euint NG_LOBBY_SCREEN_ID;          // 'mpNW'
extern const euint NG_ONLINE_OPTIONS_SCREEN_ID; // 'mpOL'
extern const euint NG_PRE_MP_GAME_SCREEN_ID;    // 'PRMP'
extern const euint NG_PAUSED_MP_GAME_SCREEN_ID; // 'PSMP'

class NetworkGame {
 public:
  // flags: option flags 1 to 14 (flag 1 traces this object, 2 the facade,
  // 3 to 12 the lobby's debug levels, 13 address discovery, 14 STUN).
  NetworkGame(NetworkGameHost* game, char lobby_debug, const char* program_id, float version, EngInt16 min_players,
              EngInt16 max_players, const char flags[NG_NUM_OPTION_FLAGS], char extra_user_info_present,
              EngInt16 extra_user_info_length, const NetworkGameCallbacks& callbacks);
  ~NetworkGame();
  NetworkGame(const NetworkGame&) = delete;
  NetworkGame& operator=(const NetworkGame&) = delete;

  void DestroyAllNow();
  // Each asserts unless allow_none.
  NetworkGameHost* GetGame(char allow_none);
  Mp* GetMp(char allow_none);
  NetworkControl* GetNetworkControl(char allow_none);
  Account* GetAccount(char allow_none);

  char CreateGraphics();
  void DestroyGraphics();
  void WindowWasResized();
  void WindowWasMinimized(char minimised);
  void Render();
  char IsChatActive();
  // True while the lobby sleeps because the window is minimised: the game
  // skips the rest of its frame.
  char Tick();

  // Starts online play: game type 2 or 3 with an empty room, 10 with the
  // room the player typed. Fails (idle again) on the reasons logged.
  char Setup(char game_type, const char* room, char go_to_lobby);
  void RemoveNow();
  void RemoveOnNextTick() { removal_countdown_ = NG_REMOVAL_TICKS; }
  // A lobby game's room has ended: online play starts again with the same
  // game type and room and shows the lobby, so that the players meet there
  // again. 0 without online play.
  char ReturnToLobby();
  char GetRemovalCountdown() const { return removal_countdown_; }

  // The facade's callbacks into the game (each with a static trampoline).
  void GoToScreenCB(char lobby, char options);
  void GotOldVersionCB();
  char CanUseLoginNowCB();
  void OnlineOptionsDoneCB();
  void NetworkControlDestroyedCB();
  char GoToPreMpGameScreenCB();
  // The game's pre-game side registers the new room's screen callbacks.
  char SetupPreMpGameCB();
  static void GoToScreenCB_Static(char lobby, char options, void* context);
  static void GotOldVersionCB_Static(void* context);
  static char CanUseLoginNowCB_Static(void* context);
  static void OnlineOptionsDoneCB_Static(void* context);
  static void NetworkControlDestroyedCB_Static(void* context);
  static char GoToPreMpGameScreenCB_Static(void* context);
  static char SetupPreMpGameCB_Static(void* context);

  // The computer goes to sleep (1) or wakes (0). Asleep: a lobby login is
  // logged out first (the lobby screen gives way to the main screen) and
  // logged in again on waking; a network game's room announces the sleep;
  // online play without a network game is taken down. Answers the room's or
  // the new login's result.
  char GameSuspended(char suspended);
  char LocalPlayerSuspendingMpGame(char suspending);
  char GetReloginState() const { return relogin_state_; }

  // The program exits: a player in a network game's room leaves it; leaving
  // a game under way (the does-a-network-game-exist callback) is a quit that
  // counts (reason 3), leaving the room otherwise is not (5).
  void LocalPlayerQuittingMpGame();
  // Between hands of a competitive or casual game: records in the player's
  // profile whether leaving now would count as quitting (the punish-if-quits
  // callback; 0 once a player has left), so that a quit is reported at the
  // next set-up even when the program is ended without a word.
  void UpdateLocalPlayerQuittingVar();

  void UserIsBeingUnloaded();
  // 2 or more is stored as 1 after "Internal error.".
  void SetSettingUpOrPlayingMultiplayerGameVar(char value);
  char IsSettingUpOrPlayingMultiplayerGame() const { return setting_up_or_playing_; }

 private:
  void Trace(const char* func, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
  void UpdateMpVar(char going);

  NetworkGameHost* game_;
  Mp* mp_ = nullptr;
  char lobby_debug_;
  char* program_id_;
  float version_;
  char extra_user_info_present_;
  EngInt16 extra_user_info_length_;
  EngInt16 min_players_;
  EngInt16 max_players_;
  char flags_[NG_NUM_OPTION_FLAGS];
  NetworkGameCallbacks callbacks_;
  char setting_up_or_playing_ = 0;
  char relogin_state_ = -1;
  char removal_countdown_ = 0;
};
