/*
 * Creates, drives and removes the game's online play, held in mp_, and links it with the game's
 * screens and player. Setup checks the loaded player's options, fills an MpSetup and creates mp_,
 * giving it static callbacks with this object as their context; through them come requests to
 * change screens, to allow a login or to set up the pre-game room. Tick must be called regularly:
 * it runs mp_ and carries out a removal that was put off. mp_ is null outside online play, so the
 * forwarding methods test it first. The update_mp_var callback hears 1 before mp_ is deleted and 0
 * once Setup has succeeded.
 */
#include "NetworkGame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Account.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "Mp.h"
#include "MpPreGame.h"
#include "MpResultOutbox.h"
#include "MpScreens.h"
#include "NetworkControl.h"
#include "NetworkGameHost.h"
#include "UserClass.h"

const euint NG_LOBBY_SCREEN_ID = EngFourCharID("mpNW");
const euint NG_ONLINE_OPTIONS_SCREEN_ID = EngFourCharID("mpOL");
const euint NG_PRE_MP_GAME_SCREEN_ID = EngFourCharID("PRMP");
const euint NG_PAUSED_MP_GAME_SCREEN_ID = EngFourCharID("PSMP");

namespace {
const char* const kOverlayTexture = "Online.png";
const char* const kTestProgramId = "MpSystemTest";
}  // namespace

// Only stores the settings; online play begins with Setup. A null program_id becomes an empty
// string and null flags become all zero. program_id_ is allocated here and freed in the
// destructor.
NetworkGame::NetworkGame(NetworkGameHost* game, char lobby_debug, const char* program_id, float version,
                         EngInt16 min_players, EngInt16 max_players, const char flags[NG_NUM_OPTION_FLAGS],
                         char extra_user_info_present, EngInt16 extra_user_info_length,
                         const NetworkGameCallbacks& callbacks)
    : game_(game),
      lobby_debug_(lobby_debug),
      program_id_(EngMallocStringFromString(program_id ? program_id : "", 0, "NetworkGame program id")),
      version_(version),
      extra_user_info_present_(extra_user_info_present),
      extra_user_info_length_(extra_user_info_length),
      min_players_(min_players),
      max_players_(max_players),
      callbacks_(callbacks) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game.");
  if (flags)
    memcpy(flags_, flags, sizeof(flags_));
  else
    memset(flags_, 0, sizeof(flags_));
}

// Unlike RemoveNow, this deletes mp_ without calling the game's NetworkGameRemoving.
NetworkGame::~NetworkGame() {
  UpdateMpVar(1);
  delete mp_;
  mp_ = nullptr;
  EngFree(program_id_, 0, "NetworkGame program id");
}

// Writes only when flags_[0] is set. The text is formatted first and then passed through "%s", so
// a percent sign in a room name is not read as a format; text beyond DEBUG_FORMAT_SIZE is cut off.
void NetworkGame::Trace(const char* func, const char* fmt, ...) const {
  if (!flags_[0]) return;
  char text[DEBUG_FORMAT_SIZE];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  DebugGameFuncInfo("NG", func, "%s", text);
}

void NetworkGame::UpdateMpVar(char going) {
  if (callbacks_.update_mp_var) callbacks_.update_mp_var(going, callbacks_.update_mp_var_context);
}

// Deletes mp_ at once without calling NetworkGameRemoving. A removal countdown that is running is
// left alone; RemoveNow copes with a null mp_ when it runs out.
void NetworkGame::DestroyAllNow() {
  UpdateMpVar(1);
  delete mp_;
  mp_ = nullptr;
}

NetworkGameHost* NetworkGame::GetGame(char allow_none) {
  if (!allow_none) DebugAssert(game_ != nullptr, __PRETTY_FUNCTION__, "No game.");
  return game_;
}

// As with the other getters here, allow_none 0 asserts that the object exists; a caller that
// passes 1 must be ready for null.
Mp* NetworkGame::GetMp(char allow_none) {
  if (!allow_none) DebugAssert(mp_ != nullptr, __PRETTY_FUNCTION__, "No mp.");
  return mp_;
}

NetworkControl* NetworkGame::GetNetworkControl(char allow_none) {
  NetworkControl* nc = mp_ ? mp_->GetNetworkControl(1) : nullptr;
  if (!allow_none) DebugAssert(nc != nullptr, __PRETTY_FUNCTION__, "No network control.");
  return nc;
}

Account* NetworkGame::GetAccount(char allow_none) {
  Account* account = game_ ? game_->GetAccount() : nullptr;
  if (!allow_none) DebugAssert(account != nullptr, __PRETTY_FUNCTION__, "No account.");
  return account;
}

// The result speaks for the account's graphics alone, and stays 1 when no player is loaded and
// they are skipped.
char NetworkGame::CreateGraphics() {
  char ok = 1;
  Account* account = GetAccount(1);
  UserClass* user = game_ ? game_->GetUser() : nullptr;
  if (account && user && user->IsLoaded()) ok = account->CreateGraphics(account->GetAvatarBlendType());
  if (mp_) mp_->CreateGraphics();
  return ok;
}

void NetworkGame::DestroyGraphics() {
  if (Account* account = GetAccount(1)) account->DestroyGraphics();
  if (mp_) mp_->DestroyGraphics();
}

void NetworkGame::WindowWasResized() {
  if (mp_) mp_->WindowWasResized();
}

void NetworkGame::WindowWasMinimized(char minimised) {
  if (mp_) mp_->WindowWasMinimized(minimised);
}

void NetworkGame::Render() {
  if (mp_) mp_->Render();
}

char NetworkGame::IsChatActive() { return mp_ && mp_->IsChatModeOn(); }

// The countdown comes first, so an mp_ that is due for removal is not ticked again. A countdown of
// 2 only drops to 1 in this call; at 1 it drops to 0 and RemoveNow runs.
char NetworkGame::Tick() {
  if (removal_countdown_ > 0) {
    const char c = removal_countdown_;
    removal_countdown_ = static_cast<char>(c - 1);
    if (c == 1) RemoveNow();
  }
  // Results of ranked games go on to the web service whether or not the
  // player is online now (the facade ticks them while it exists).
  if (!mp_) MpResultOutboxTick();
  return mp_ ? mp_->Tick() : 0;
}

// Returns 1 with mp_ ready, or 0 with mp_ null. The type and room go to mp_ as given, with an
// empty room name for null. Any online play that still exists is logged as an error and deleted
// before the new one is made.
char NetworkGame::Setup(char game_type, const char* room, char go_to_lobby) {
  if (!room) room = "";
  Trace(__PRETTY_FUNCTION__, "Starting [%s,%d]...", room, game_type);
  UpdateMpVar(1);
  if (program_id_ && strcmp(program_id_, kTestProgramId) == 0)
    for (int i = 0; i < 10; i++) DebugNote(3, "Dbg> USING MP SYSTEM TEST");
  removal_countdown_ = 0;
  if (mp_) {
    DebugStandardError(__PRETTY_FUNCTION__, ALSU);
    delete mp_;
    mp_ = nullptr;
  }
  Account* account = GetAccount(1);
  if (!account) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No account.");
    return 0;
  }
  // game_ needs no test of its own here: GetAccount returns null without a game, and that case has
  // already returned.
  UserClass* user = game_->GetUser();
  UserInfo* info = user && user->IsLoaded() ? user->GetInfo() : nullptr;
  if (!info) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  MpOptions* options = &info->options.mp;
  // The options are repaired, but this attempt still fails; a later Setup works with the defaults.
  if (options->port < NG_LOWEST_PORT) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Local port not ok (%d). Setting default options.", options->port);
    MpOptionsSetDefaultOptions(options);
    return 0;
  }
  // The extra user info: 'C' and 'X' up to its length, then the game's own.
  char extra[NG_EXTRA_USER_INFO_SIZE];
  memset(extra, 0, sizeof(extra));
  if (extra_user_info_present_) {
    // A length of 4 gives "CXXX", which the game's callback may then overwrite. A length that does
    // not fit the buffer leaves the text empty.
    const int n = extra_user_info_length_;
    if (n >= 1 && n < NG_EXTRA_USER_INFO_SIZE) {
      memset(extra, 'X', static_cast<size_t>(n));
      extra[n] = 0;
      extra[0] = 'C';
      if (callbacks_.fill_extra_user_info)
        callbacks_.fill_extra_user_info(extra, static_cast<EngInt16>(n), NG_EXTRA_USER_INFO_SIZE,
                                        callbacks_.fill_extra_user_info_context);
      // Ends the text whatever the callback wrote into the buffer.
      extra[NG_EXTRA_USER_INFO_SIZE - 1] = 0;
    }
  } else {
    extra[0] = 'C';
  }
  // The raised minimum is stored in the member, so it holds for later calls too. The check below
  // then refuses 0 and negative minimums, and maximums above 4.
  if (min_players_ == 1) {
    DebugNote(2, "MP: Changing min num players to 2.");
    min_players_ = 2;
  }
  if ((lobby_debug_ != 0 && lobby_debug_ != 1) || min_players_ < 1 || max_players_ >= 5) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem [%d,%d,%d].", lobby_debug_, min_players_, max_players_);
    return 0;
  }
  MpSetup s;
  s.game_type = game_type;
  s.lobby_debug = lobby_debug_;
  s.program_id = program_id_;
  s.version = version_;
  s.room = room;
  s.user_id = info->number;
  s.user_name = info->name;
  s.country_code = info->country_code;
  s.extra_user_info = extra;
  s.options = options;
  s.min_players = min_players_;
  s.max_players = max_players_;
  s.announce_online = options->show_coming_online;
  s.announce_offline = options->show_going_offline;
  s.font = game_->GetFont();
  s.mwin = game_->GetMWin();
  s.go_to_screen = GoToScreenCB_Static;
  s.got_old_version = GotOldVersionCB_Static;
  s.can_use_login_now = CanUseLoginNowCB_Static;
  s.online_options_done = OnlineOptionsDoneCB_Static;
  // The static callbacks cast this pointer back to a NetworkGame, as they do with the other two
  // contexts below.
  s.screen_context = this;
  s.main_screen_id = game_->GetMainScreenID();
  s.options_screen_id = game_->GetOptionsScreenID();
  s.port = options->port;
  s.overlay_texture = kOverlayTexture;
  s.draw_awards = callbacks_.draw_awards;
  s.draw_awards_context = callbacks_.draw_awards_context;
  s.network_control_destroyed = NetworkControlDestroyedCB_Static;
  s.network_control_destroyed_context = this;
  s.setup_pre_game = SetupPreMpGameCB_Static;
  s.go_to_pre_game_screen = GoToPreMpGameScreenCB_Static;
  s.pre_game_context = this;
  // flags_[0] is the switch for Trace and stays here; the flags handed on start at index 1.
  memcpy(s.option_flags, flags_ + 1, sizeof(s.option_flags));
  mp_ = new Mp(game_, s);
  // A constructor cannot return a failure, so the missing network control is what shows that
  // online play did not come up.
  if (!mp_->GetNetworkControl(1)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    delete mp_;
    mp_ = nullptr;
    return 0;
  }
  // Cleared a second time, because a countdown started while the old mp_ was deleted or the new
  // one was made would remove the new one.
  removal_countdown_ = 0;
  Trace(__PRETTY_FUNCTION__, "Done.");
  // Reported only now, so each failure above leaves the value at the 1 set on entry.
  UpdateMpVar(0);
  // A quit left over from earlier rated play is reported now.
  if (game_type == MP_GAME_TYPE_COMPETITIVE || game_type == MP_GAME_TYPE_CASUAL)
    mp_->PunishLocalPlayerForQuittingIfNeeded();
  if (go_to_lobby) {
    Trace(__PRETTY_FUNCTION__, "Going to lobby.");
    if (MWinScreens* screens = game_->GetScreens()) screens->GotoScreen(NG_LOBBY_SCREEN_ID, nullptr);
  }
  return 1;
}

// Removes online play at once and cancels any countdown. NetworkGameRemoving is called while mp_
// still exists, so the game can still reach it. Without online play only the variable and the
// countdown are updated.
void NetworkGame::RemoveNow() {
  Trace(__PRETTY_FUNCTION__, "Removing...");
  removal_countdown_ = 0;
  UpdateMpVar(1);
  if (mp_) game_->NetworkGameRemoving();
  delete mp_;
  mp_ = nullptr;
  Trace(__PRETTY_FUNCTION__, "done.");
}

// Starts online play anew with the same game type and room, then opens the lobby. If Setup fails
// it returns 0, and the old online play is already gone.
char NetworkGame::ReturnToLobby() {
  if (!mp_) {
    Trace(__PRETTY_FUNCTION__, "No online play.");
    return 0;
  }
  const char type = mp_->GetGameType();
  // Copied before RemoveNow, because the room name is read from mp_, which RemoveNow deletes.
  char room[64];
  EngSafeStrcpy(room, mp_->GetRoom(), sizeof(room));
  Trace(__PRETTY_FUNCTION__, "Back to the lobby [%s,%d].", room, type);
  RemoveNow();
  return Setup(type, room, 1);
}

// With the screens off there is nothing to switch, so the game returns to its main menu instead.
// If both lobby and options are set, the options screen is opened last and stays. A request during
// a multiplayer game is logged but still carried out.
void NetworkGame::GoToScreenCB(char lobby, char options) {
  Trace(__PRETTY_FUNCTION__, "(%d,%d)", lobby, options);
  if (game_->IsMultiplayerGame())
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got go to screen request during a MP game (%d,%d)", lobby, options);
  MWinScreens* screens = game_->GetScreens();
  if (!screens || !screens->AreOn()) {
    Trace(__PRETTY_FUNCTION__, "Returning to main menu.");
    game_->ReturnToMainMenu();
    return;
  }
  if (lobby && screens->GetCurrentScreen() != NG_LOBBY_SCREEN_ID) screens->GotoScreen(NG_LOBBY_SCREEN_ID, nullptr);
  if (options && screens->GetCurrentScreen() != NG_ONLINE_OPTIONS_SCREEN_ID)
    screens->GotoScreen(NG_ONLINE_OPTIONS_SCREEN_ID, nullptr);
}

// The version check is requested in any case; the message appears only while the screens are on
// and no other popup is shown.
void NetworkGame::GotOldVersionCB() {
  game_->AskForVersionCheckAtNextStart();
  MWin* mwin = game_->GetMWin();
  MWinScreens* screens = game_->GetScreens();
  if (mwin && screens && screens->AreOn() && !mwin->IsPopupOn())
    mwin->PopupMessage("Old Game Version",
                       "Your version of the game is too old. A version check will be done the next time you start "
                       "the game.");
}

char NetworkGame::CanUseLoginNowCB() {
  if (game_->IsMultiplayerGame()) return 0;
  return MpScreensCanUserLoginNow(game_);
}

void NetworkGame::OnlineOptionsDoneCB() { game_->OptionsScreenDone(); }

// Both screens tested here belong to online play, so the player is taken off them before it is
// removed.
void NetworkGame::NetworkControlDestroyedCB() {
  MWinScreens* screens = game_->GetScreens();
  if (screens && screens->AreOn() &&
      (screens->GetCurrentScreen() == NG_LOBBY_SCREEN_ID || screens->GetCurrentScreen() == NG_ONLINE_OPTIONS_SCREEN_ID)) {
    Trace(__PRETTY_FUNCTION__, "Going back to main screen");
    game_->ReturnToMainMenu();
  }
  // Put off to a Tick, because this callback was given to mp_: deleting it here could destroy an
  // object whose code is still running further up the call stack.
  RemoveOnNextTick();
}

char NetworkGame::GoToPreMpGameScreenCB() {
  if (MWinScreens* screens = game_->GetScreens()) screens->GotoScreen(NG_PRE_MP_GAME_SCREEN_ID, nullptr);
  return 1;
}

// This version sets up no room: it logs an error and returns 0, which SetupPreMpGameCB passes
// back.
char NetworkGameHost::SetupPreMpGame(MpPreGameControl*) {
  DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  return 0;
}

char NetworkGame::SetupPreMpGameCB() {
  MpPreGameControl* room = mp_ ? mp_->GetMpPreGameControl(1) : nullptr;
  if (!room) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return game_->SetupPreMpGame(room);
}

// This and the following static functions are the plain function pointers that Setup hands out;
// each casts its context back and calls the member. A null context does nothing, or answers 0
// where a result is expected.
void NetworkGame::GoToScreenCB_Static(char lobby, char options, void* context) {
  if (context) static_cast<NetworkGame*>(context)->GoToScreenCB(lobby, options);
}
void NetworkGame::GotOldVersionCB_Static(void* context) {
  if (context) static_cast<NetworkGame*>(context)->GotOldVersionCB();
}
char NetworkGame::CanUseLoginNowCB_Static(void* context) {
  return context ? static_cast<NetworkGame*>(context)->CanUseLoginNowCB() : 0;
}
void NetworkGame::OnlineOptionsDoneCB_Static(void* context) {
  if (context) static_cast<NetworkGame*>(context)->OnlineOptionsDoneCB();
}
void NetworkGame::NetworkControlDestroyedCB_Static(void* context) {
  if (context) static_cast<NetworkGame*>(context)->NetworkControlDestroyedCB();
}
char NetworkGame::GoToPreMpGameScreenCB_Static(void* context) {
  return context ? static_cast<NetworkGame*>(context)->GoToPreMpGameScreenCB() : 0;
}
char NetworkGame::SetupPreMpGameCB_Static(void* context) {
  return context ? static_cast<NetworkGame*>(context)->SetupPreMpGameCB() : 0;
}

// Called with 1 when the game is suspended and with 0 when it resumes. relogin_state_ carries the
// link between the two calls: 1 means a logged-in player was logged out here, -1 that there is no
// login to repeat. On resume a state of 1 logs in again if a network control exists, and any other
// state tells the game that the player is back.
char NetworkGame::GameSuspended(char suspended) {
  Trace(__PRETTY_FUNCTION__, "Suspended: %d", suspended);
  if (suspended) {
    relogin_state_ = -1;
    NetworkControl* nc = mp_ ? mp_->GetNetworkControl(1) : nullptr;
    if (nc && nc->IsUserLoggedIn()) {
      MWinScreens* screens = game_->GetScreens();
      if (screens && screens->AreScreensOn() && screens->GetCurrentScreen() == NG_LOBBY_SCREEN_ID)
        screens->GotoScreen(game_->GetMainScreenID(), nullptr);
      // Carried out before the computer sleeps: the lobby server sees the
      // player go at once instead of after its time-out.
      nc->Logout();
      nc->Tick();
      nc->Tick();
      relogin_state_ = 1;
    }
    MWinScreens* screens = game_->GetScreens();
    const euint current = screens && screens->AreScreensOn() ? screens->GetCurrentScreen() : 0;
    // Outside a multiplayer game and its pre-game and paused screens, online play is removed
    // altogether. Otherwise it is kept, and the game is told that the local player is suspending.
    if (!game_->IsMultiplayerGame() && current != NG_PRE_MP_GAME_SCREEN_ID && current != NG_PAUSED_MP_GAME_SCREEN_ID) {
      if (mp_) RemoveNow();
      return 0;
    }
    return LocalPlayerSuspendingMpGame(1);
  }
  char result = 0;
  if (relogin_state_ == 1) {
    NetworkControl* nc = mp_ ? mp_->GetNetworkControl(1) : nullptr;
    if (nc) result = nc->Login();
  } else {
    result = LocalPlayerSuspendingMpGame(0);
  }
  // Reset so that a second resume without a suspend in between does not log in again.
  relogin_state_ = -1;
  return result;
}

char NetworkGame::LocalPlayerSuspendingMpGame(char suspending) { return game_->LocalPlayerSuspendingMpGame(suspending); }

// Leaving carries no penalty unless the callback confirms that a network game exists. A missing
// callback is logged and also means no penalty.
void NetworkGame::LocalPlayerQuittingMpGame() {
  MpPgPlayerLeftReason reason = MP_PG_LEFT_NO_PENALTY;
  if (callbacks_.does_network_game_exist) {
    if (callbacks_.does_network_game_exist(callbacks_.does_network_game_exist_context))
      reason = MP_PG_LEFT_QUIT_COUNTS;
  } else {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  }
  Trace(__PRETTY_FUNCTION__, "Local player leaving [r:%d].", reason);
  game_->LocalPlayerExitingMpGame(reason);
}

// Works out what quitting at this moment would mean for the player and hands the value to mp_. It
// applies only to competitive and casual games. Once another player has left, the value is 0 and
// the callback is not asked. The early returns leave the value handed over before as it was.
void NetworkGame::UpdateLocalPlayerQuittingVar() {
  static const char kTag[] = "NgLPQV";
  UserClass* user = game_->GetUser();
  if (!user || !user->IsLoaded()) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "User not loaded.");
    return;
  }
  if (!game_->IsMultiplayerGame()) return;
  if (!mp_) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "No mp(b)");
    return;
  }
  MpPreGameControl* room = mp_->GetMpPreGameControl(1);
  if (!room) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "No mppg");
    return;
  }
  const char type = mp_->GetGameType();
  if (type != MP_GAME_TYPE_COMPETITIVE && type != MP_GAME_TYPE_CASUAL) {
    Trace(__PRETTY_FUNCTION__, "NgLPQV> Game type: %d.", type);
    return;
  }
  mp_->SaveCurrentPlayersIfNeeded(0);
  signed char value = 0;
  if (room->HasAPlayerLeft()) {
    Trace(__PRETTY_FUNCTION__, "NgLPQV> A player has already left.");
  } else if (!callbacks_.punish_if_quits) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "No cb");
    return;
  } else {
    value = callbacks_.punish_if_quits(callbacks_.punish_if_quits_context);
    Trace(__PRETTY_FUNCTION__, "NgLPQV> Pnsh: %d.", value);
  }
  mp_->UpdateLocalPlayerQuittingVar(value, 0);
}

// Must run while the player is still loaded: Setup gave mp_ a pointer into this player's options,
// so online play goes first, and close_ports_on_exit is read after that.
void NetworkGame::UserIsBeingUnloaded() {
  RemoveNow();
  UserClass* user = game_->GetUser();
  MpShutdown(user && user->IsLoaded() ? user->GetOptions()->mp.close_ports_on_exit : 0);
}

void NetworkGame::SetSettingUpOrPlayingMultiplayerGameVar(char value) {
  if (value >= 2) {
    // Values of 2 and above are logged and stored as 1, so 5 becomes 1.
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    value = 1;
  }
  setting_up_or_playing_ = value;
}
