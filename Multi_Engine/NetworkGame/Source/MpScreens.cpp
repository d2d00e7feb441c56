/*
 * Creates the multiplayer screens' controllers, passes shared settings on to them and leads the
 * user to the right connection screen. MpScreens keeps a slot for each screen and, beside it, a
 * typed pointer through which its setters reach the controller. The free functions work on a
 * NetworkGameHost instead: a request goes straight to the server screen or through up to two
 * popups, each answered in a callback that receives the host as its data. A last choice of hosting
 * or searching ends on one of the direct screens.
 */
#include "MpScreens.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "DirectClientCC.h"
#include "DirectServerCC.h"
#include "MpOptionsCC.h"
#include "MpSelectCC.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "NetworkGameHost.h"

const euint MP_OPTIONS_SCREEN_ID = EngFourCharID("mpOL");
const euint MP_SELECT_SCREEN_ID = EngFourCharID("mpSL");
const euint MP_NETWORK_SCREEN_ID = EngFourCharID("mpNW");
const euint MP_DIRECT_SERVER_SCREEN_ID = EngFourCharID("mpDS");
const euint MP_DIRECT_CLIENT_SCREEN_ID = EngFourCharID("mpDC");

// The type of the last request that got past the popup test in
// MpScreensGoToServerOrManualConnection.
MpScreenSelectType mp_screen_select_type = 0;

// The slots must be filled first, since each new controller is attached to the slot found by its
// screen id. The options controller also gets the address of lobby_, a member of this object.
MpScreens::MpScreens(MWinScreens* screens) : screens_(screens) {
  DebugAssert(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
  // A slot without a controller is logged as not available when the
  // screens are registered.
  slots_ = {{MP_OPTIONS_SCREEN_ID, "MpOptionsCC", nullptr, nullptr},
            {MP_SELECT_SCREEN_ID, "MpSelectCC", nullptr, nullptr},
            {MP_NETWORK_SCREEN_ID, "NetworkCC", nullptr, nullptr},
            {MP_DIRECT_SERVER_SCREEN_ID, "DirectServerCC", nullptr, nullptr},
            {MP_DIRECT_CLIENT_SCREEN_ID, "DirectClientCC", nullptr, nullptr}};
  select_ = new MpSelectCC(screens, nullptr);
  ScreenSlotOwn(ScreenSlotsFind(&slots_, MP_SELECT_SCREEN_ID), select_);
  options_ = new MpOptionsCC(screens, nullptr, &lobby_);
  ScreenSlotOwn(ScreenSlotsFind(&slots_, MP_OPTIONS_SCREEN_ID), options_);
  network_ = new NetworkCC(screens, nullptr);
  ScreenSlotOwn(ScreenSlotsFind(&slots_, MP_NETWORK_SCREEN_ID), network_);
  direct_server_ = new DirectServerCC(screens, nullptr);
  ScreenSlotOwn(ScreenSlotsFind(&slots_, MP_DIRECT_SERVER_SCREEN_ID), direct_server_);
  direct_client_ = new DirectClientCC(screens, nullptr);
  ScreenSlotOwn(ScreenSlotsFind(&slots_, MP_DIRECT_CLIENT_SCREEN_ID), direct_client_);
}

// Only the two direct connection screens take the player name callback; context is passed along
// with it unchanged.
void MpScreens::SetPlayerNameCB(const char* (*cb)(void* context), void* context) {
  if (direct_client_) direct_client_->SetPlayerNameCB(cb, context);
  if (direct_server_) direct_server_->SetPlayerNameCB(cb, context);
}

void MpScreens::SetHost(NetworkGameHost* host) {
  if (select_) select_->SetHost(host);
  if (direct_server_) direct_server_->SetGame(host);
  if (direct_client_) direct_client_->SetGame(host);
  if (network_) network_->SetHost(host);
}

void MpScreens::SetOptionsHooks(const OptionsGameHooks* hooks) {
  if (options_) options_->SetHooks(hooks);
  if (direct_server_) direct_server_->SetHooks(hooks);
  if (direct_client_) direct_client_->SetHooks(hooks);
}

// The controllers are released through their slots, so the typed pointers must not be deleted as
// well.
MpScreens::~MpScreens() { ScreenSlotsDestroy(&slots_); }

char MpScreens::AddScreens() { return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, slots_); }

// The levels are also kept in this object, besides being handed to both direct controllers.
void MpScreens::SetDirectServerAndClientSetDebugLevels(char a, char b, char c) {
  direct_debug_levels_[0] = a;
  direct_debug_levels_[1] = b;
  direct_debug_levels_[2] = c;
  if (direct_server_) direct_server_->SetDebugLevels(a, b, c);
  if (direct_client_) direct_client_->SetDebugLevels(a, b, c);
}

namespace {

// The game's GUI root and screens, or null with "Internal error.".
bool GuiOf(NetworkGameHost* game, const char* func, MWin** mwin, MWinScreens** screens) {
  *mwin = game ? game->GetMWin() : nullptr;
  *screens = game ? game->GetScreens() : nullptr;
  // Both outputs are already set here, to null where something is missing, so callers may use them
  // only after a true result.
  if (*mwin && *screens) return true;
  DebugStandardError(func, IERR);
  return false;
}

}  // namespace

// The order of the tests decides. With the screens off, login is allowed whatever popup is up, and
// the network screen allows it even under a popup. Elsewhere a popup forbids it, as do the
// selection and both direct screens.
char MpScreensCanUserLoginNow(NetworkGameHost* game) {
  MWin* mwin;
  MWinScreens* screens;
  if (!GuiOf(game, __PRETTY_FUNCTION__, &mwin, &screens)) return 0;
  if (!screens->AreOn()) return 1;
  const euint current = screens->GetCurrentScreen();
  if (current == MP_NETWORK_SCREEN_ID) return 1;
  if (mwin->PopupIsOn()) return 0;
  if (current == MP_SELECT_SCREEN_ID || current == MP_DIRECT_SERVER_SCREEN_ID || current == MP_DIRECT_CLIENT_SCREEN_ID)
    return 0;
  return 1;
}

void MpScreensGoToServerOrManualConnection(NetworkGameHost* game, MpScreenSelectType type) {
  MWin* mwin;
  MWinScreens* screens;
  if (!GuiOf(game, __PRETTY_FUNCTION__, &mwin, &screens)) return;
  if (mwin->PopupIsOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Popup already on");
    return;
  }
  // Stored only after the popup test, so a refused request leaves the previous type in place.
  mp_screen_select_type = type;
  // Types 1 and 2 skip the question and call its callback as if it had been answered: 1 becomes
  // result 1, the server, and 2 becomes result 0, the manual connection. Any other type asks the
  // user.
  if (type == 1 || type == 2) {
    MpScreensChooseServerOrManualConnectionAfterPopupCB(mwin, type == 1 ? 1 : 0, game);
    return;
  }
  // Texts and widths have to be set before the popup is opened; the widths are put back right
  // after, so that later popups are not affected.
  mwin->PopupChangeButtonTextsForNextPopup("Fernhollow Server", "Manual Connection");
  mwin->PopupMakeButtonsExtraWide();
  mwin->PopupOkCancel("Choose connection type",
                      "\nUse the Fernhollow server to easily find players online and connect to them.\n\n\nUse manual "
                      "connection method if you have problems using the server and you are already in contact with "
                      "your opponent by other means.\n\n\nIf you experience problems, try turning off any firewalls "
                      "you may have running.",
                      MpScreensChooseServerOrManualConnectionAfterPopupCB, game);
  mwin->PopupRestoreButtonWidths();
}

// Reached from the popup or directly from the function above. The mwin passed in is replaced by
// the game's own.
void MpScreensChooseServerOrManualConnectionAfterPopupCB(MWin* mwin, signed char result, void* data) {
  NetworkGameHost* game = static_cast<NetworkGameHost*>(data);
  MWinScreens* screens;
  if (!GuiOf(game, __PRETTY_FUNCTION__, &mwin, &screens)) return;
  // Any result but 1 leads on to the manual connection's question.
  if (result == 1) {
    screens->GotoScreen(MP_NETWORK_SCREEN_ID, nullptr);
    return;
  }
  if (mwin->PopupIsOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Popup already on");
    return;
  }
  mwin->PopupChangeButtonTextsForNextPopup("Host", "Search", "Cancel");
  mwin->PopupMakeButtonsWide();
  mwin->PopupYesNoCancel(
      "Direct Network Game Connection",
      "You will first need to be in communication with your opponent for this to work.\n\nOne person hosts "
      "(creates) a game and the other person searches for the game hosted. The person hosting the game must give "
      "the IP ADDRESS and PORT NUMBER shown to the person searching.\n\nIf you experience problems try turning off "
      "any firewalls.\n\nDo you wish to host a game, or search for a game your opponent is hosting?",
      MpScreensChooseManualServerOrClientCB, game);
  mwin->PopupRestoreButtonWidths();
}

void MpScreensChooseManualServerOrClientCB(MWin* mwin, signed char result, void* data) {
  NetworkGameHost* game = static_cast<NetworkGameHost*>(data);
  MWin* own;
  MWinScreens* screens;
  if (!GuiOf(game, __PRETTY_FUNCTION__, &own, &screens)) return;
  // Unlike the callback before it, this one compares the window passed in with the game's own and
  // stops when they differ.
  if (mwin != own) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  // 1 is Host and 2 is Search; with any other result, such as Cancel, nothing changes and a
  // network control in use keeps running.
  if (result != 1 && result != 2) return;
  NetworkGame* ng = game->GetNetworkGame();
  // The network control, if there is one, is exited before the direct screen opens. A game without
  // a network game or control just skips this step.
  if (NetworkControl* nc = ng ? ng->GetNetworkControl(1) : nullptr) nc->Exit();
  screens->GotoScreen(result == 1 ? MP_DIRECT_SERVER_SCREEN_ID : MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
}
