// The multiplayer screens' registrar: the five screen controllers under their
// ids ('mpOL' network options, 'mpSL' game type, 'mpNW' lobby, 'mpDS' and
// 'mpDC' the direct-address host and client), registered with the screen
// manager; a screen this build does not have yet is logged as not available.
// Beside it: whether a lobby login may start now, and the two popups that
// lead to the lobby or to the direct-address screens.
//
// Main thread only.
#pragma once

#include <vector>

#include "MpScreensLobbyLink.h"
#include "ScreenSlots.h"

class MWin;
class MWinScreens;
class DirectClientCC;
class DirectServerCC;
class MpOptionsCC;
class MpSelectCC;
class NetworkCC;
struct OptionsGameHooks;
class NetworkGameHost;

extern const euint MP_OPTIONS_SCREEN_ID;        // 'mpOL'
extern const euint MP_SELECT_SCREEN_ID;         // 'mpSL'
extern const euint MP_NETWORK_SCREEN_ID;        // 'mpNW'
extern const euint MP_DIRECT_SERVER_SCREEN_ID;  // 'mpDS'
extern const euint MP_DIRECT_CLIENT_SCREEN_ID;  // 'mpDC'

// What MpScreensGoToServerOrManualConnection was last asked: 1 the lobby,
// 2 the direct address, anything else asks the player.
typedef int MpScreenSelectType;
extern MpScreenSelectType mp_screen_select_type;

class MpScreens {
 public:
  // A missing manager ends the program with "No screens".
  explicit MpScreens(MWinScreens* screens);
  ~MpScreens();
  MpScreens(const MpScreens&) = delete;
  MpScreens& operator=(const MpScreens&) = delete;

  // Registers every screen in the table's order; true when every
  // registration that was tried succeeded.
  char AddScreens();
  // The game's network glue, which the screens start network play through.
  void SetHost(NetworkGameHost* host);
  // The player's options the network options page and the direct screens edit.
  void SetOptionsHooks(const OptionsGameHooks* hooks);
  // The lobby connection the screens ask; the game fills in its hooks.
  MpScreensLobbyLink* GetLobbyLink() { return &lobby_; }
  MpOptionsCC* GetOptionsCC() const { return options_; }
  DirectServerCC* GetDirectServerCC() const { return direct_server_; }
  DirectClientCC* GetDirectClientCC() const { return direct_client_; }
  // The loaded player's name, which names the direct client's address list.
  void SetPlayerNameCB(const char* (*cb)(void* context), void* context);
  MpSelectCC* GetSelectCC() const { return select_; }
  NetworkCC* GetNetworkCC() const { return network_; }
  char CreateGraphics() { return 1; }
  void DestroyGraphics() {}
  void SetDirectServerAndClientSetDebugLevels(char a, char b, char c);
  ScreenSlot* GetSlot(euint id) { return ScreenSlotsFind(&slots_, id); }

 private:
  MWinScreens* screens_;
  std::vector<ScreenSlot> slots_;
  char direct_debug_levels_[3] = {0, 0, 0};
  MpSelectCC* select_ = nullptr;    // owned by its slot
  MpOptionsCC* options_ = nullptr;  // owned by its slot
  NetworkCC* network_ = nullptr;    // owned by its slot
  DirectServerCC* direct_server_ = nullptr;  // owned by its slot
  DirectClientCC* direct_client_ = nullptr;  // owned by its slot
  MpScreensLobbyLink lobby_;
};

// Whether the lobby may start a login now: always outside the screens and on
// the lobby screen; not while a popup is shown, nor on the game-type and
// direct-address screens.
char MpScreensCanUserLoginNow(NetworkGameHost* game);
void MpScreensGoToServerOrManualConnection(NetworkGameHost* game, MpScreenSelectType type);
void MpScreensChooseServerOrManualConnectionAfterPopupCB(MWin* mwin, signed char result, void* game);
void MpScreensChooseManualServerOrClientCB(MWin* mwin, signed char result, void* game);
