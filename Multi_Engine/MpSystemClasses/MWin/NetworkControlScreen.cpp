// NetworkControl's screen side: the lobby screen 'mpNW' (start, tick,
// buttons, title, in-lobby status, news line, sleep and information
// popups), its three tables and buttons filled from the snapshots, the
// lobby overlay's hooks, the chat box, drawing and input.
#include <cstring>

#include "Country.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinScreens.h"
#include "MWinSeam.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "Mp.h"
#include "MpChat.h"
#include "MpLobbyTables.h"
#include "MpSystemInterface.h"
#include "MpSystemSwitches.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkControlThread.h"
#include "NetworkGameHost.h"
#include "Platform.h"

namespace {

const euint kLobbyScreen = EngFourCharID("mpNW");
const euint kOptionsScreen = EngFourCharID("mpOL");
const euint kSelectScreen = EngFourCharID("mpSL");
// How long a status line stays in sight; TickCB fades it during the last of these seconds.
const double kStatusSeconds = 3.0;
// How long the word that the game has logged in again stays before the
// lobby is shown.
const double kLoggedInAgainSeconds = 2.0;
// The news rotation's units per second of frame time; a line lasts 8 units.
const double kNewsRate = 1.6;
// At 1.6 units a second, the 8 units of a line take 5 seconds.
const double kNewsLine = 8.0;
const size_t kNewsLineChars = 511;

// Gives null for a missing button and for one that is not a tab panel, so the cast is made on the
// right type alone and callers need a single null test.
MWinTabPanel* TableOf(MWinButton* b) {
  return b && b->GetType() == MWIN_BT_TAB_PANEL ? static_cast<MWinTabPanel*>(b) : nullptr;
}

// Finds the owner again from within a table callback. It relies on SetupTable having stored the
// object as the table's context.
NetworkControl* Of(MWinTabPanel* t) { return t ? static_cast<NetworkControl*>(t->GetContext(0)) : nullptr; }

const Vector2d* SmallScaleCB(int, int, MWinTabPanel*) {
  // Static, because the table is handed a pointer that must outlive this call.
  static const Vector2d kSmall = {0.7f, 0.8f};
  return &kSmall;
}

// Cells are not stored in the table but read from the snapshots whenever the table asks. A changed
// snapshot therefore needs UpdateTables, or the row count set there no longer fits the data.
const char* PlayersEntryCB(int row, int column, MWinTabPanel* t) {
  NetworkControl* nc = Of(t);
  if (!nc) return "";
  const char* s = MpLobbyPlayersCell(nc->GetPlayersView(), nc->GetLobbyView(), nc->GetGameType(), row, column, nullptr);
  return s ? s : "";
}

const ColourRGBA* PlayersColourCB(int row, int column, MWinTabPanel* t) {
  NetworkControl* nc = Of(t);
  if (!nc || row < 0 || row >= nc->GetPlayersView().count) return nullptr;
  // The name's colour tells whether the account is verified. The other columns get theirs from the
  // cell function, which is called again just for the colour number it writes.
  if (column == MPL_PLAYERS_NAME) return MpLobbyNameColour(nc->GetPlayersView().players[row].verified);
  int colour = 0;
  MpLobbyPlayersCell(nc->GetPlayersView(), nc->GetLobbyView(), nc->GetGameType(), row, column, &colour);
  return MpLobbyTableColour(colour);
}

const char* GamesEntryCB(int row, int column, MWinTabPanel* t) {
  NetworkControl* nc = Of(t);
  const char* s = nc ? MpLobbyGamesCell(nc->GetPlayersView(), nc->GetLobbyView(), row, column) : nullptr;
  return s ? s : "";
}

const char* GamePlayersEntryCB(int row, int column, MWinTabPanel* t) {
  NetworkControl* nc = Of(t);
  const char* s = nc ? MpLobbyGamePlayersCell(nc->GetPlayersView(), nc->GetLobbyView(), row, column, nullptr) : nullptr;
  return s ? s : "";
}

// Runs the cell function for its colour number and drops the text. The number stays 0 if the
// function sets none.
const ColourRGBA* GamePlayersColourCB(int row, int column, MWinTabPanel* t) {
  NetworkControl* nc = Of(t);
  if (!nc || row < 0) return nullptr;
  int colour = 0;
  MpLobbyGamePlayersCell(nc->GetPlayersView(), nc->GetLobbyView(), row, column, &colour);
  return MpLobbyTableColour(colour);
}

// A player's country code as a flag number (-1 for none), looked up once
// per table rebuild: the lookup notes every unknown code.
int FlagNumber(const MpSystemPlayerList& p) {
  // The two letters are copied into a buffer with its own terminator, as the lookup takes a C
  // string. Fewer than two letters means no flag.
  char code[3] = {p.country[0], p.country[1], 0};
  if (!code[0] || !code[1]) return -1;
  return CountryGetCountryNumFromCode(code, 1);
}

// The rectangle of w x h centred in a cell.
Dimension Centred(const Dimension& cell, float w, float h) {
  // Keeps one unit free on each side. A 20 x 18 flag in a 24 x 18 cell is cut to 20 x 16 and
  // placed 2 to the right and 1 down.
  if (h > cell.height - 2) h = cell.height - 2;
  if (w > cell.width - 2) w = cell.width - 2;
  return Dimension{cell.x + (cell.width - w) / 2, cell.y + (cell.height - h) / 2, w, h};
}

// The common look of the three tables: heading on, no alternating backs,
// selection as asked, small heading text.
void SetupTable(MWinTabPanel* t, NetworkControl* nc, char selection, char multiple) {
  t->SetPreferences(1, 0, 1, selection, multiple, 0, 0);
  // The callbacks get at the snapshots through this context, so it is set on every rebuild, before
  // the callers install their entry callbacks.
  t->SetContext(nc);
  t->SetTitleTextStyle(0.7f, 0.7f, 1, 1, 1, 1);
  t->SetEntryTextScaleCallback(SmallScaleCB);
}

}  // namespace

// The overlay's questions, answered from the snapshots.
struct NetworkControlLinkHooks {
  // Each hook is a plain function, and its context is the NetworkControl that CreateOverlay put
  // into the link.
  static NetworkControl* Nc(void* c) { return static_cast<NetworkControl*>(c); }
  // Folds the lobby client's state into three steps: 0 without a thread or a state, 1 for states
  // before MPS_STATE_IDLE, 2 from there on. The order of the MPS_STATE values matters here.
  static int State(void* c) {
    const NetworkControlLobby& l = Nc(c)->lobby_view_;
    if (!Nc(c)->thread_ || l.mps_state == MPS_STATE_UNSET) return 0;
    return l.mps_state >= MPS_STATE_IDLE ? 2 : 1;
  }
  static char LoggedIn(void* c) { return Nc(c)->IsUserLoggedIn(); }
  static int PlayersOnline(void* c) { return Nc(c)->players_view_->count; }
  // The name and country handed out point into lobby_view_, so they hold until the next snapshot
  // replaces it. Without a pending request the out parameters are left untouched.
  static char Request(void* c, const char** name, const char** country, char* platform, char* joins) {
    const NetworkControlLobby& l = Nc(c)->lobby_view_;
    if (!l.request_pending) return 0;
    *name = l.request.name;
    *country = l.request.country;
    *platform = l.request.platform;
    *joins = l.request.kind == MPS_REQUEST_JOIN ? 1 : 0;
    return 1;
  }
  // Asks the thread itself whether the user is logged in, since the snapshot may be a frame old
  // when the answer is clicked.
  static void AcceptOrReject(void* c, char accept) {
    NetworkControl* nc = Nc(c);
    if (nc->thread_ && nc->thread_->IsUserLoggedIn())
      nc->thread_->GetMpSystem()->LobbyAcceptOrRejectCurrentConnectionRequest(accept, 0);
  }
  // Leaves just a request; ScreenTick changes the screen at the next frame.
  static void ShowPlayers(void* c) { Nc(c)->goto_list_request_ = 1; }
  static void ShowOptions(void* c) {
    NetworkControl* nc = Nc(c);
    MWinScreens* screens = nc->Screens();
    if (!screens || nc->PopupIsOn()) return;
    // The controls are let go before the screen changes, and the in-lobby status is worked out
    // afterwards, because it depends on the screen that is then current.
    nc->ClearScreenVariables();
    screens->GotoScreen(kOptionsScreen, nullptr);
    nc->UpdateInLobbyStatus();
  }
  static void Logout(void* c) { Nc(c)->Logout(); }
  static void UpdateButtons(void* c, char, char update_tables) { Nc(c)->UpdateLobbyButtons(update_tables); }
  static void UpdateTables(void* c, char players, char games, char details) {
    Nc(c)->UpdateTables(players, games, details);
  }
  static void SetStatusText(void* c, const char* text) { Nc(c)->SetStatusText(text); }
  static char PopupOn(void* c) { return Nc(c)->PopupIsOn(); }
  // Draws nothing for a null, empty or one-letter code, or one that the country table does not
  // know.
  static void DrawFlag(void*, const char* country, float x, float y, float w, float h, float alpha) {
    char code[3] = {0, 0, 0};
    if (country && country[0]) {
      code[0] = country[0];
      code[1] = country[1];
    }
    const int n = code[0] && code[1] ? CountryGetCountryNumFromCode(code, 1) : -1;
    const Dimension d{x, y, w, h};
    if (n >= 0) CountryDrawFlagWithTransparency(n, &d, alpha);
  }
  static void DrawPlatform(void*, char platform, float x, float y, float w, float h, float alpha) {
    const Dimension d{x, y, w, h};
    PlatformDrawIcon(platform, &d, alpha);
  }
};

// ---- the GUI through the facade

MWin* NetworkControl::GuiRoot() const {
  // The window is reached through mp_ and its game host, and either may be absent. Callers must
  // expect null, as with Screens() below.
  NetworkGameHost* host = mp_ ? mp_->GetGame() : nullptr;
  return host ? host->GetMWin() : nullptr;
}

MWinScreens* NetworkControl::Screens() const {
  NetworkGameHost* host = mp_ ? mp_->GetGame() : nullptr;
  return host ? host->GetScreens() : nullptr;
}

char NetworkControl::LobbyScreenIsCurrent() const {
  MWinScreens* s = Screens();
  // A screen that is current but switched off does not count as shown.
  return s && s->AreOn() && s->GetCurrentScreen() == kLobbyScreen;
}

char NetworkControl::PopupIsOn() const {
  MWin* mwin = GuiRoot();
  return mwin && mwin->PopupIsOn();
}

int NetworkControl::GetGameType() const { return mp_ ? mp_->GetGameType() : -1; }

// Makes the overlay and ties it to this object through the hooks above. The link carries a bare
// pointer to this object, so the overlay must not be used after it has gone.
void NetworkControl::CreateOverlay() {
  {
    MpsiLobbyLink link;
    link.context = this;
    link.state = NetworkControlLinkHooks::State;
    link.logged_in = NetworkControlLinkHooks::LoggedIn;
    link.players_online = NetworkControlLinkHooks::PlayersOnline;
    link.request = NetworkControlLinkHooks::Request;
    link.accept_or_reject = NetworkControlLinkHooks::AcceptOrReject;
    link.show_players = NetworkControlLinkHooks::ShowPlayers;
    link.show_options = NetworkControlLinkHooks::ShowOptions;
    link.logout = NetworkControlLinkHooks::Logout;
    link.update_buttons = NetworkControlLinkHooks::UpdateButtons;
    link.update_tables = NetworkControlLinkHooks::UpdateTables;
    link.set_status_text = NetworkControlLinkHooks::SetStatusText;
    link.popup_is_on = NetworkControlLinkHooks::PopupOn;
    link.draw_flag = NetworkControlLinkHooks::DrawFlag;
    link.draw_platform = NetworkControlLinkHooks::DrawPlatform;
    overlay_.reset(new MpSystemInterface(link, "Hearts:MPSI", debug_levels_[3]));
  }
}

// May be called as often as needed: the overlay's window and font are set each time, the chat box
// is made once. It does nothing until the host and its window exist, and it expects CreateOverlay
// to have run.
void NetworkControl::EnsureOverlayAndChat() {
  NetworkGameHost* host = mp_ ? mp_->GetGame() : nullptr;
  MWin* mwin = GuiRoot();
  if (!host || !mwin) return;
  overlay_->SetMWin(mwin);
  overlay_->SetFont(host->GetFont());
  if (!chat_) {
    chat_.reset(new MpChat(host->GetMpSounds(), host->GetFont(), mwin, debug_levels_[5]));
    // The lobby server sends our own lines back to us.
    chat_->SetSendTextCB(SendChatTextCB_Static, this, 0);
  }
}

void NetworkControl::SendChatTextCB_Static(const char*, const char* text, void* context) {
  if (context) static_cast<NetworkControl*>(context)->SendChatText(text);
}

void NetworkControl::ChatLineCB_Static(const char* name, const char* text, void* context) {
  NetworkControl* nc = static_cast<NetworkControl*>(context);
  if (!nc || !nc->chat_ || !name || !text) return;
  // The server sends the user's own lines back, so they are told apart by name. While the snapshot
  // has no user name yet, no line counts as own.
  const char own = nc->lobby_view_.user_name[0] && !strcmp(name, nc->lobby_view_.user_name) ? 1 : 0;
  nc->chat_->IncomingChatText(name, text, own);
}

// Brings the chat box into line with the present state and can be repeated without harm. Its
// controls are attached while the user is logged in, the name is known and the lobby screen is up;
// otherwise they are taken away.
void NetworkControl::AttachChat() {
  if (!chat_) return;
  const bool ready = thread_ && thread_->GetState() == NCT_STATE_LOGGED_IN && lobby_view_.user_name[0];
  // The name is set once and stays until ClearPlayerName, which the state changes call on a logout
  // or failed login.
  if (ready && !chat_->IsPlayerNameSet()) chat_->Setup(lobby_view_.user_name, 0, 0);
  if (ready && cc_ && LobbyScreenIsCurrent() && cc_->ChatTexts)
    chat_->SetButtons(cc_->ChatTexts, cc_->ChatEntry, cc_->ChatSend);
  else
    chat_->SetButtons(nullptr, nullptr, nullptr);
}

// ---- events from the lobby thread

void NetworkControl::LobbyEventCB_Static(void* context, int event, int value) {
  if (context) static_cast<NetworkControl*>(context)->LobbyEventFromThread(event, value);
}

// Called for the lobby thread, so it does not touch screens or tables. It leaves flags and texts
// behind for the main thread, which picks them up in its frame.
void NetworkControl::LobbyEventFromThread(int event, int value) {
  // The main loop may rest until its next frame: it wakes for the event.
  EngMainWakeForTick();
  switch (event) {
    case MPS_EVENT_SOUND:
      PlaySoundFromThread(value);
      break;
    case MPS_EVENT_STATUS_TEXT:
      // The overlay's mailbox copies the text under its own lock.
      if (overlay_ && thread_) overlay_->GetMailbox()->PostStatusText(thread_->GetMpSystem()->GetLobbyStatusText());
      break;
    case MPS_EVENT_WAKE_UP:
      WakeUpIfAsleepFromThread();
      break;
    case MPS_EVENT_GOTO_LIST_SCREEN:
      // ScreenTick takes this flag with an atomic exchange and changes the screen on the main
      // thread.
      goto_list_request_ = 1;
      break;
    default:
      // The lists and buttons follow the snapshots.
      break;
  }
}

// ---- the main thread's frame

void NetworkControl::RefreshViews() {
  // The generations are noted first, because the snapshot calls overwrite the views that hold
  // them. A view counts as changed when its call succeeds and its generation has moved on.
  const EngUInt32 players_before = players_view_->generation, lobby_before = lobby_view_.generation;
  char players = GetPlayersSnapshot(players_view_.get(), players_before) && players_view_->generation != players_before;
  char lobby = GetLobbySnapshot(&lobby_view_, lobby_before) && lobby_view_.generation != lobby_before;
  // Clearing the lists makes this condition false, so the block runs once after the thread has
  // gone and not on every frame.
  if (!thread_ && (lobby_view_.logged_in || players_view_->count)) {
    // The lists of a thread that has gone are not shown.
    lobby_view_.logged_in = 0;
    lobby_view_.mps_state = MPS_STATE_UNSET;
    lobby_view_.games.clear();
    std::memset(&lobby_view_.game, 0, sizeof(lobby_view_.game));
    lobby_view_.request_pending = 0;
    players_view_->count = 0;
    // No new generation arrives without a thread, so both marks are set by hand to get the tables
    // emptied.
    players = lobby = 1;
  }
  // The chat box takes the user's name from the lobby's first publication.
  if (lobby && chat_ && !chat_->IsPlayerNameSet()) AttachChat();
  if (players || lobby) {
    // The games table and the game's player table are both filled from the lobby view, hence the
    // same mark twice.
    UpdateTables(players, lobby, lobby);
    // What the views changed is drawn at once, on any screen: the overlay's
    // request box goes with its request, a failed join's answer shows in the
    // game's table while the loop rests.
    if (eng_main_program) eng_main_program->RenderNeededOnce();
  }
}

// The main thread's frame for the lobby. Screen changes come first, then the chat box's controls,
// then the snapshots, so that the overlay and chat box tick on the screen and data of this frame.
void NetworkControl::ScreenTick() {
  EnsureOverlayAndChat();
  if (back_to_lobby_) TickBackToLobby();
  // The exchange reads and clears the request in one step, so one raised by the lobby thread in
  // between is not lost. It comes first in the condition: a request that meets an open popup, or
  // the lobby itself, is used up and not kept for later.
  if (goto_list_request_.exchange(0) && !LobbyScreenIsCurrent() && !PopupIsOn()) {
    if (MWinScreens* screens = Screens()) {
      ClearScreenVariables();
      screens->GotoScreen(kLobbyScreen, nullptr);
      UpdateInLobbyStatus();
    }
  }
  // The lobby screen's controls go with the screen, also when another
  // screen replaces it without the lobby's leave (a started game shows the
  // room): the chat box lets go of them before it ticks again.
  if (chat_ && chat_->HasButtons() && !(cc_ && cc_->ChatTexts && LobbyScreenIsCurrent()))
    chat_->SetButtons(nullptr, nullptr, nullptr);
  RefreshViews();
  if (overlay_) overlay_->Tick();
  if (chat_) chat_->Tick();
}

// Follows the lobby thread's state on the main thread: a failed login is told to the player, then
// the overlay's graphics, the chat box, the tables and the in-lobby status are brought up to date.
void NetworkControl::ScreenStateChanged(int state, char login_failed) {
  EnsureOverlayAndChat();
  MWin* mwin = GuiRoot();
  if (login_failed) {
    if (mwin && !mwin->PopupIsOn()) {
      // The lobby is left before the message is put up. With another popup already open neither
      // happens, so that popup is not replaced.
      if (LobbyScreenIsCurrent()) AfterBackPopupCB(1);
      mwin->PopupMessage("Login Failed", GetLoginFailureText().c_str());
    }
    if (chat_) chat_->ClearPlayerName();
  }
  if (overlay_) {
    // The overlay's graphics go with the session. In the other states they are made if there is a
    // device and a texture is named.
    if (state == NCT_STATE_LOGGED_OUT || state == NCT_STATE_LOGIN_FAILED) {
      overlay_->DestroyGraphics();
    } else if (eng_main_device && mp_ && mp_->GetOverlayTexture()[0]) {
      overlay_->CreateGraphics(1, mp_->GetOverlayTexture());
      overlay_->Setup();
      overlay_->ShowButton(1, 0);
    }
  }
  if (state == NCT_STATE_LOGIN_FAILED || state == NCT_STATE_AWAIT_EXIT || state == NCT_STATE_LOGGED_OUT) {
    if (chat_) {
      chat_->ClearPlayerName();
      chat_->SetButtons(nullptr, nullptr, nullptr);
    }
  } else if (state == NCT_STATE_LOGGED_IN) {
    // The user's name arrives with the lobby's first publication.
    GetLobbySnapshot(&lobby_view_, 0);
    // This has to follow the snapshot, from which it takes the user's name. If the name is still
    // empty, RefreshViews tries again when the lobby publishes.
    AttachChat();
    const std::string news = TakeLoginNews();
    if (!news.empty()) SetNewsText(news.c_str());
  }
  // Everything is rebuilt, as a change of state can alter which buttons are allowed even when the
  // lists stay the same.
  UpdateTables(1, 1, 1);
  UpdateInLobbyStatus();
}

void NetworkControl::Render() {
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called while asleep");
    return;
  }
  // While a popup is up the icons, the overlay and the chat box are all left out.
  if (PopupIsOn()) return;
  RenderTableIcons();
  if (overlay_) overlay_->Render();
  // The 1 waives the test for text being edited: the chat box stays visible while the player
  // types.
  if (chat_ && InChatArea(1)) chat_->Render();
}

void NetworkControl::RenderTableIcons() {
  MWinTabPanel* t = cc_ && LobbyScreenIsCurrent() ? TableOf(cc_->Players) : nullptr;
  if (!t || t->GetNumRows() == 0 || !eng_main_device) return;
  // Tells whether this call switched the device to 2D. Just in that case it is switched back at
  // the end, so a caller already drawing in 2D keeps its mode.
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  eng_main_device->EnableBlendingType(0);
  const char awards = mp_ && MpLobbyShowsAwards(GetGameType());
  const int shown = t->GetNumDisplayedRows();
  for (int n = 0; n < shown; n++) {
    // n counts the rows in sight and row is the place in the player list. In a scrolled table the
    // two differ, so cells are asked for by n and player data by row.
    const int row = t->GetNthDisplayedRowNumber(n);
    // Stops if the table shows a row that the player list or the flag numbers do not have, which
    // keeps both from being read past their ends.
    if (row < 0 || row >= players_view_->count || row >= static_cast<int>(flag_numbers_.size())) break;
    Dimension cell;
    const int flag_number = flag_numbers_[static_cast<size_t>(row)];
    if (flag_number >= 0 && t->GetNthDisplayedRowDimensionForColumn(n, MPL_PLAYERS_COUNTRY, &cell)) {
      const Dimension flag = Centred(cell, 20, 18);
      CountryDrawFlag(flag_number, &flag);
    }
    if (t->GetNthDisplayedRowDimensionForColumn(n, MPL_PLAYERS_DEVICE, &cell)) {
      const Dimension icon = Centred(cell, 16, 16);
      if (PlatformIsPlatformValid(players_view_->players[row].platform, 0))
        PlatformDrawIcon(players_view_->players[row].platform, &icon, 1);
    }
    // The awards the player logged in with, in the games that show them.
    const MpSystemPlayerList& p = players_view_->players[row];
    if (awards && p.extra_info_length > 0 && t->GetNthDisplayedRowDimensionForColumn(n, MPL_PLAYERS_AWARDS, &cell)) {
      // The received length is not relied on alone: the shorter of it and the text's real length
      // is used. A stated 12 with 8 characters present draws 8.
      const EngInt16 length = static_cast<EngInt16>(strnlen(p.extra_info, sizeof(p.extra_info)));
      mp_->DrawAwards(&cell, p.extra_info, length < p.extra_info_length ? length : p.extra_info_length);
    }
  }
  if (switched) eng_main_device->RestoreAfter2D();
}

char NetworkControl::ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called while asleep");
    return 0;
  }
  // The chat box is asked first, and input it takes does not reach the overlay. The 0 keeps it out
  // while text is being edited.
  if (chat_ && InChatArea(0) && chat_->ProcessInput_Desktop(type, parm1, parm2)) return 1;
  if (!overlay_) return 0;
  // A mouse move carries its position as floats packed into the parameters, which must be
  // unpacked. Other input carries plain numbers, which are converted.
  if (type == ENG_INPUT_MOUSE_MOVE)
    return overlay_->ProcessInput(type, EngInputParmToFloat(parm1), EngInputParmToFloat(parm2));
  return overlay_->ProcessInput(type, static_cast<float>(parm1), static_cast<float>(parm2));
}

char NetworkControl::InChatArea(char force) const {
  MWin* mwin = GuiRoot();
  if (!chat_ || !mwin || !LobbyScreenIsCurrent()) return 0;
  // Drawing passes force and needs just the lobby screen; input does not, and is also held back
  // while a text field is being edited.
  return force || !mwin->IsTextBeingEdited();
}

char NetworkControl::CreateGraphics() {
  EnsureOverlayAndChat();
  // The overlay's graphics are made while there is a lobby thread. Without one, ScreenStateChanged
  // makes them when the state next changes.
  if (overlay_ && thread_ && mp_ && mp_->GetOverlayTexture()[0]) overlay_->CreateGraphics(1, mp_->GetOverlayTexture());
  return 1;
}

void NetworkControl::DestroyGraphics() {
  if (overlay_) overlay_->DestroyGraphics();
}

void NetworkControl::ResolutionChanged() {
  if (overlay_) overlay_->UpdateRenderVariables();
  if (chat_) chat_->ResolutionChanged();
}

// ---- the lobby screen

void NetworkControl::StartingCB(NetworkCC* cc) {
  DebugAssert(cc != nullptr, __PRETTY_FUNCTION__, "No cc");
  // Set before the calls below, since the tables, the title and the chat box find their controls
  // through cc_.
  cc_ = cc;
  EnsureOverlayAndChat();
  if (eng_main_device) {
    // The players table's flags and device icons.
    CountryCreateGraphics();
    PlatformCreateGraphics();
  }
  // The connection starts afresh with the screen. The state is shared between threads, so it is
  // changed under the mutex, and left alone if the lock fails.
  if (LockMutex()) {
    connection_state_ = CONNECTION_NONE;
    UnlockMutex();
  }
  logout_request_ = 0;
  // Opening the lobby screen is what asks for a login; a logout still waiting from an earlier
  // visit is withdrawn first.
  login_request_ = 1;
  UpdateTitleButton();
  if (cc_->ReportPlayer) cc_->ReportPlayer->Hide();
  if (cc_->Status) cc_->Status->Hide();
  status_until_ = 0;
  // A negative timer tells TickCB to put the current news line up anew, as this screen's Info
  // button has not shown it yet. The news starts again from its first line.
  news_timer_ = -1;
  news_line_ = 0;
  UpdateTables(1, 1, 1);
  AttachChat();
  UpdateInLobbyStatus();
}

void NetworkControl::UpdateTitleButton() {
  if (!cc_ || !cc_->GetMainWin()) return;
  const char* title = MpLobbyTitle(GetGameType(), MpSystemAreCompetitiveAndCausalGamesEnabled(), lobby_view_.adopted,
                                   lobby_view_.room);
  cc_->GetMainWin()->SetTitleText(title);
}

// Tells the lobby client whether the user is looking at the lobby. It reads the current screen, so
// it must be called after a change of screen, not before.
void NetworkControl::UpdateInLobbyStatus() {
  if (!thread_) return;
  MWin* mwin = GuiRoot();
  const char in_lobby = mwin && mp_ && LobbyScreenIsCurrent() ? 1 : 0;
  // An atomic flag of the lobby client: it sends our details when it changes.
  thread_->GetMpSystem()->SetInLobby(in_lobby);
}

// Runs the two timed texts of the lobby screen: the status line that fades away and the news lines
// that take turns.
void NetworkControl::TickCB() {
  if (!cc_) return;
  if (cc_->Status && status_until_ > 0) {
    const double left = status_until_ - eng_main_current_time;
    if (left <= 0) {
      cc_->Status->Hide();
      status_until_ = 0;
    } else {
      // Full strength until one second is left, then the remaining time is the strength: with 0.4
      // seconds left it is 0.4.
      cc_->Status->SetTransparency(left < 1 ? static_cast<float>(left) : 1.0f);
      // The fade needs further frames, so a tick is asked for while the line is in sight;
      // otherwise a resting main loop would leave it standing.
      MWinSeamTickNeededBy(eng_main_current_time);
    }
  }
  if (news_lines_.empty() || !cc_->Info) return;
  MWinButton* info = cc_->Info;
  // A negative timer means that the line has not been put up yet. A lone line shows at full
  // strength at once, while the first of several starts invisible and is faded in below.
  if (news_timer_ < 0) {
    news_timer_ = 0;
    info->SetBackTexButToTexBut("Black2");
    info->SetTransparency(0.6f);
    info->SetText(news_lines_[static_cast<size_t>(news_line_)].c_str());
    info->SetTextTransparency(news_lines_.size() == 1 ? 1.0f : 0.0f);
  }
  // A single line stays for good: no timer runs and no further ticks are asked for.
  if (news_lines_.size() == 1) return;
  news_timer_ += eng_main_frames_per_second * kNewsRate;
  const double t = news_timer_;
  // The line is hidden up to 1.5, fades in until 2, stays until 7.5 and is gone at 8. At 1.75 b is
  // 0.5 and the text gets 0.3; at 5 it gets the full 0.6.
  const double b = t < 1.5 ? 0 : t < 2 ? (t - 1.5) * 2 : t <= 7.5 ? 1 : t < 8 ? (8 - t) * 2 : 0;
  info->SetTextTransparency(static_cast<float>(0.6 * b));
  MWinSeamTickNeededBy(eng_main_current_time);
  if (t < kNewsLine) return;
  news_timer_ = -1;
  // With lines left, the timer at -1 makes the next tick put the next one up.
  if (++news_line_ < static_cast<int>(news_lines_.size())) return;
  // The list is emptied before UpdateLobbyButtons is called, because that puts its own hint into
  // Info just when there is no news.
  news_lines_.clear();
  news_line_ = 0;
  info->SetText("");
  info->SetTransparency(0.7f);
  info->SetTextTransparency(0.8f);
  UpdateLobbyButtons(0);
}

void NetworkControl::SetNewsText(const char* news) {
  news_lines_.clear();
  news_line_ = 0;
  news_timer_ = -1;
  if (!news) return;
  const char* p = news;
  while (*p) {
    const char* end = strchr(p, '\n');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    // A long line is cut to kNewsLineChars, but p moves on by its whole length, so the rest is
    // dropped and does not turn up as a line of its own.
    std::string line(p, n < kNewsLineChars ? n : kNewsLineChars);
    // Takes off the carriage return of a text whose lines end in "\r\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    news_lines_.push_back(line);
    p += n;
    if (*p == '\n') p++;
  }
  // Several lines are followed by an empty one, a pause of one line's length before the hints
  // return. "A\nB" gives A, B and an empty line; "A\n" gives one line and stays still.
  if (news_lines_.size() >= 2) news_lines_.push_back("");
}

void NetworkControl::SetStatusText(const char* text) {
  if (!cc_ || !cc_->Status) return;
  // A null or empty text takes the line away at once, without a fade.
  if (!text || !text[0]) {
    cc_->Status->Hide();
    status_until_ = 0;
    return;
  }
  cc_->Status->SetText(text);
  cc_->Status->SetTransparency(1);
  cc_->Status->Show();
  // The end is kept as a point in time, so a new text starts its full three seconds again whatever
  // was left of the last one.
  status_until_ = eng_main_current_time + kStatusSeconds;
  MWinSeamTickNeededBy(eng_main_current_time);
}

// Finds the action by comparing button pointers and returns 1 when the button was one of the
// lobby's. The button is not null here, so a control the screen lacks cannot match.
char NetworkControl::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!cc_ || !button) return 0;
  MWinWindow* win = cc_->GetMainWin();
  if (win && button == win->GetHideButton()) {
    BackCB();
  } else if (win && button == win->GetExtraButton()) {
    HelpCB();
  } else if (button == cc_->Sleep) {
    SleepCB();
  } else if (button == cc_->SleepInfo) {
    SleepInfoCB();
  } else if (button == cc_->ReportPlayer) {
    ReportPlayerCB();
  } else if (button == cc_->PlayersInfo) {
    PlayersInfoCB();
  } else if (button == cc_->ChatInfo) {
    ChatInfoCB();
  } else if (button == cc_->Games) {
    // A click in the games table changes the selected row, on which the join button depends.
    UpdateLobbyButtons(0);
  } else if (button == cc_->JoinGame) {
    LobbyJoinGameCB();
  } else if (button == cc_->CreateGame) {
    LobbyCreateNewGameCB();
  } else if (button == cc_->GameInvite) {
    LobbyInvitePlayersCB();
  } else if (button == cc_->GameStart) {
    LobbyStartGameCB();
  } else if (button == cc_->GameEnd) {
    LobbyEndGameCB();
  } else {
    // Buttons unknown here may belong to the chat box, whose answer is passed on.
    return chat_ ? chat_->ButtonsCallback(button, info) : 0;
  }
  return 1;
}

// To be called before the lobby screen is left. The chat box gives up its controls first, then the
// screen's own pointers are dropped, so neither is left holding buttons of a screen that goes
// away.
void NetworkControl::ClearScreenVariables() {
  if (chat_) chat_->SetButtons(nullptr, nullptr, nullptr);
  if (cc_) cc_->RemoveVars();
  status_until_ = 0;
}

void NetworkControl::BackCB() {
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called while asleep");
    return;
  }
  if (MWin* mwin = GuiRoot()) {
    if (mwin->PopupIsOn()) mwin->PopupTurnOff();
  }
  // The 1 leaves the screen but keeps the user logged in.
  AfterBackPopupCB(1);
}

// Leaves the lobby screen. A result of 1 keeps the session; another result also withdraws the
// login and asks for a logout.
void NetworkControl::AfterBackPopupCB(char result) {
  if (result != 1) {
    if (LockMutex()) {
      connection_state_ = CONNECTION_NONE;
      UnlockMutex();
    }
    login_request_ = 0;
    logout_request_ = 1;
  }
  ClearScreenVariables();
  MWinScreens* screens = Screens();
  NetworkGameHost* host = mp_ ? mp_->GetGame() : nullptr;
  if (screens) {
    const euint previous = screens->GetPreviousScreen();
    // Going back to one of the network screens, or to none, would not lead out of the network
    // part, so the main screen is shown instead.
    if (previous == kOptionsScreen || previous == kSelectScreen || previous == kLobbyScreen || previous == 0) {
      if (host) screens->GotoScreen(host->GetMainScreenID(), nullptr);
    } else {
      screens->GoBack();
    }
  }
  UpdateInLobbyStatus();
}

// Handles a connection lost while the lobby was shown: the player is taken to the main screen and
// back_to_lobby_ makes ScreenTick watch for the new login. In other cases just the in-lobby status
// is renewed.
void NetworkControl::DoUserLoggedInOrOutCB(char logged_out) {
  if (PopupIsOn()) return;
  MWinScreens* screens = Screens();
  NetworkGameHost* host = mp_ ? mp_->GetGame() : nullptr;
  if (screens && screens->AreOn() && logged_out && LobbyScreenIsCurrent() && host) {
    // A logout of the player's own leaves the lobby screen first: this one
    // is the lobby server's, which the lobby client reconnects to.
    ClearScreenVariables();
    screens->GotoScreen(host->GetMainScreenID(), nullptr);
    back_to_lobby_ = 1;
    MWin* mwin = GuiRoot();
    if (mwin && mwin->PopupMessage("Connection Lost",
                                   "The connection to the lobby server was lost.\n\nThe game is logging in again and "
                                   "will take you back to the lobby when it has.",
                                   LostPopupClosedCB, this))
      lost_popup_ = 1;
  }
  UpdateInLobbyStatus();
}

// Shared by both messages: however one closes, none of ours is up any more.
void NetworkControl::LostPopupClosedCB(MWin*, signed char, void* context) {
  static_cast<NetworkControl*>(context)->lost_popup_ = 0;
}

void NetworkControl::TickBackToLobby() {
  MWinScreens* screens = Screens();
  NetworkGameHost* host = mp_ ? mp_->GetGame() : nullptr;
  // Only from the main screen, where the loss left the player.
  if (!screens || !screens->AreOn() || !host || screens->GetCurrentScreen() != host->GetMainScreenID()) {
    // A player who has moved on to another screen is not pulled back, so the return is given up
    // for good.
    back_to_lobby_ = 0;
    return;
  }
  // Not logged in yet: back_to_lobby_ stays set and the next frame asks again.
  if (!IsUserLoggedIn()) return;
  // The word of the loss, still up, says that the game has logged in again
  // and goes by itself, then the lobby shows.
  MWin* mwin = GuiRoot();
  // Just the message of the loss is replaced. Another popup fails this test and is waited for
  // below.
  if (lost_popup_ == 1 && mwin && mwin->PopupIsOn()) {
    mwin->PopupTurnOff();
    lost_popup_ = 0;
    if (mwin->PopupMessage("Connected Again",
                           "The game has logged in to the lobby server again.\n\nTaking you back to the lobby...",
                           LostPopupClosedCB, this)) {
      mwin->PopupRemoveMessageAfterTime(kLoggedInAgainSeconds);
      // The 2 keeps the branch from running again at the next frame, which would replace the new
      // message over and over.
      lost_popup_ = 2;
    }
    return;
  }
  // Waits for the second message, or for another popup, to go. If the player has already closed
  // the message of the loss, the lobby is shown without the second one.
  if (PopupIsOn()) return;
  lost_popup_ = 0;
  back_to_lobby_ = 0;
  if (LogOn()) DebugInfo("NC> Logged in again: back to the lobby.");
  screens->GotoScreen(kLobbyScreen, nullptr);
  UpdateInLobbyStatus();
}

void NetworkControl::SleepCB() {
  MWin* mwin = GuiRoot();
  MWinScreens* screens = Screens();
  if (!mwin || !screens || !screens->AreOn() || mwin->PopupIsOn()) return;
  if (!thread_ || !thread_->IsUserLoggedIn()) {
    mwin->PopupMessage("You must be logged in to use this feature.");
    return;
  }
  // Sleep is refused once a game is being set up, whether the user created it, joined it or sits
  // in it with others.
  if (lobby_view_.created || lobby_view_.joined || lobby_view_.game.num_players > 1) {
    mwin->PopupMessage("You can not sleep while setting up a game.");
    return;
  }
  // A request is waiting for an answer, and the overlay already shows it, so the click is ignored
  // without a message.
  if (lobby_view_.request_pending) return;
  mwin->PopupNoticeForTime("Sleeping", "Going to sleep...\n\nPress the program's icon on the taskbar to wake it.", 5,
                           0);
  mwin->PopupNotice(nullptr, "Asleep");
  // The notice is drawn by hand, because GoToSleep is called before this method returns to the
  // main loop.
  EngMiscRenderAndSwapBuffers(1, 1);
  EngMiscRenderAndSwapBuffers(1, 1);
  // Taken down before sleeping, so the notice is not still up when the game wakes.
  mwin->PopupTurnOff();
  if (!GoToSleep()) mwin->PopupMessage("Error trying to sleep.");
}

void NetworkControl::SleepInfoCB() {
  MWin* mwin = GuiRoot();
  MWinScreens* screens = Screens();
  if (!mwin || !screens || !screens->AreOn() || mwin->PopupIsOn()) return;
  mwin->PopupMessage(
      "Pressing \"Sleep\" puts the game in sleep mode.\n\nThis minimizes the program and stops it using your "
      "computer's resources.\n\nIf someone wants you to play a game, the game will wake from sleep.\n\nYou can click "
      "the program's icon on the taskbar at any time to wake the game.");
}

void NetworkControl::PlayersInfoCB() {
  MWin* mwin = GuiRoot();
  if (!mwin || mwin->PopupIsOn()) return;
  mwin->PopupMessage(
      "The \"Awards\" column shows the online awards this player has earned. The awards are shown in the same order "
      "as in the online awards listed in the game's \"Awards\" section.\n\nInformation about the \"Level\" (ranking) "
      "column is shown in your profile page.\n\nPlayers whose names are shown darker have not verified their account "
      "yet.");
}

void NetworkControl::ChatInfoCB() {
  MWin* mwin = GuiRoot();
  if (!mwin || mwin->PopupIsOn()) return;
  mwin->PopupMessage(
      "As well as typing in the field provided, you can also press the Spacebar key to start a chat, and the Enter "
      "key to send it.\n\nOnly players that are listed as \"In Lobby\", \"Hosting\" and \"Joining\" can see and reply "
      "to chat texts.");
}

// ---- tables and buttons

void NetworkControl::UpdateTables(char players, char games, char details) {
  // The marks say which data changed. Each table is rebuilt if its screen control exists, and the
  // selected players are carried over.
  if (cc_ && players) {
    if (MWinTabPanel* t = TableOf(cc_->Players)) {
      // The selection is kept across the rebuild by (user id, name).
      std::vector<std::pair<MpUserID, std::string>> selected;
      // The selected row numbers belong to the list the table was last built from. players_view_
      // may already hold a newer one, so the rows are looked up in last_players_, and before the
      // selection is cleared below.
      for (int i = 0; i < t->GetNumSelectedRows(); i++) {
        const int row = t->GetNthSelectedRowNumber(i);
        if (row >= 0 && row < last_players_->count)
          selected.emplace_back(last_players_->players[row].user_id, last_players_->players[row].name);
      }
      SetupTable(t, this, 1, 1);
      static const int kWidths[MPL_PLAYERS_COLUMNS] = {23, 12, 9, 9, 24, 13};
      const int rows = players_view_->count;
      t->SetEntryCallback(rows, MPL_PLAYERS_COLUMNS, 0, PlayersEntryCB);
      t->SetEntryTextColourCallback(PlayersColourCB);
      for (int c = 0; c < MPL_PLAYERS_COLUMNS; c++) t->SetColumnWidthPercentage(c, kWidths[c]);
      t->SetColumnTextAlign(MPL_PLAYERS_NAME, MWIN_ALIGN_LEFT);
      t->SetColumnTextAlign(MPL_PLAYERS_STATUS, MWIN_ALIGN_RIGHT);
      t->HideColumn(MPL_PLAYERS_LEVEL, MpLobbyShowsLevel(GetGameType()) ? 0 : 1);
      t->ClearSel();
      // In a game for two there is one player to invite, so several rows can be selected from
      // three players upwards.
      t->AllowMultipleRowsSelection(lobby_view_.max_players >= 3 ? 1 : 0);
      for (int r = 0; r < rows; r++) {
        const MpSystemPlayerList& p = players_view_->players[r];
        // Rows move as players come and go: someone selected in row 2 who is now in row 1 is
        // selected there. A player who has left matches nothing and drops out.
        for (const auto& s : selected)
          if (s.first == p.user_id && s.second == p.name) t->SelectRow(r, 1, 0, 0);
      }
      if (rows > 0) t->Enable(); else t->Disable();
      *last_players_ = *players_view_;
      // One flag number for each row, in the same order, as RenderTableIcons uses the row as
      // index.
      flag_numbers_.clear();
      for (int r = 0; r < rows && r < MPS_MAX_PLAYERS_ONLINE; r++) flag_numbers_.push_back(FlagNumber(players_view_->players[r]));
    }
  }
  // The cells of this table are also made from the player list, so a change there calls for a
  // rebuild too. The same goes for the game's player table.
  if (cc_ && (games || players)) {
    if (MWinTabPanel* t = TableOf(cc_->Games)) {
      SetupTable(t, this, 1, 0);
      const int rows = static_cast<int>(lobby_view_.games.size());
      t->SetEntryCallback(rows, 2, 0, GamesEntryCB);
      t->SetColumnWidthPercentage(0, 25);
      t->SetColumnWidthPercentage(1, 75);
      t->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
      t->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
      if (rows > 0) t->Enable(); else t->Disable();
    }
  }
  if (cc_ && (details || players)) {
    if (MWinTabPanel* t = TableOf(cc_->GamePlayers)) {
      SetupTable(t, this, 0, 0);
      const int n = lobby_view_.game.num_players;
      // The count comes from the snapshot and is held between 0 and MPS_MAX_GAME_PLAYERS before it
      // becomes a row count.
      const int rows = n < 0 ? 0 : n > MPS_MAX_GAME_PLAYERS ? MPS_MAX_GAME_PLAYERS : n;
      t->SetEntryCallback(rows, 2, 0, GamePlayersEntryCB);
      t->SetEntryTextColourCallback(GamePlayersColourCB);
      t->SetColumnWidthPercentage(0, 60);
      t->SetColumnWidthPercentage(1, 40);
      t->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
      t->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
      if (rows > 0) t->Enable(); else t->Disable();
    }
  }
  UpdateTitleButton();
  UpdateLobbyButtons(0);
}

void NetworkControl::UpdateLobbyButtons(char update_tables) {
  // UpdateTables ends by calling this method with 0, which does the buttons. Passing a 1 from
  // there would send the two round in a circle.
  if (update_tables) {
    UpdateTables(1, 1, 1);
    return;
  }
  MWinTabPanel* games = cc_ ? TableOf(cc_->Games) : nullptr;
  char selected_valid = 0;
  if (games) {
    const int row = games->GetFirstSelectedRow();
    // With no selected row, or one beyond the present list, the selection counts as not valid.
    selected_valid = row >= 0 && row < static_cast<int>(lobby_view_.games.size());
  }
  const MpOverlayLobbyView view = MpLobbyOverlayView(*players_view_, lobby_view_, selected_valid);
  // Kept even when there is no lobby screen, so the result is up to date before cc_ is tested.
  last_buttons_ = MpOverlayComputeButtons(view);
  if (!cc_) return;
  const MpOverlayButtons& b = last_buttons_;
  // Accepts a null button, so a screen may lack some of these controls.
  auto set = [](MWinButton* button, char on) {
    if (!button) return;
    if (on) button->Enable(); else button->Disable();
  };
  set(cc_->CreateGame, b.create);
  set(cc_->JoinGame, b.join);
  set(cc_->Games, b.games_table && lobby_view_.games.size() > 0);
  set(cc_->GamePlayers, b.game_players_table);
  set(cc_->GameInvite, b.invite);
  set(cc_->GameStart, b.start);
  set(cc_->GameEnd, b.end);
  set(cc_->Players, b.players_table && players_view_->count > 0);
  if (MWinTabPanel* p = TableOf(cc_->Players)) p->AllowSelection(b.players_table);
  if (cc_->GetMainWin() && cc_->GetMainWin()->GetHideButton()) set(cc_->GetMainWin()->GetHideButton(), b.back);
  if (b.status_hidden && cc_->Status) {
    cc_->Status->Hide();
    status_until_ = 0;
  }
  // News has the Info button to itself; the hint waits until the last line is done.
  if (b.info && cc_->Info && news_lines_.empty()) cc_->Info->SetText(b.info);
}

// ---- the lobby client's requests

void NetworkControl::LobbyCreateNewGameCB() {
  if (thread_ && thread_->IsUserLoggedIn()) thread_->GetMpSystem()->LobbyRequestCreateGame();
}

void NetworkControl::LobbyJoinGameCB() {
  MWinTabPanel* games = cc_ ? TableOf(cc_->Games) : nullptr;
  if (!games || !thread_ || !thread_->IsUserLoggedIn()) return;
  // With a single game in the table no selection is needed; otherwise the first selected row is
  // taken.
  const int row = games->GetNumRows() == 1 ? 0 : games->GetFirstSelectedRow();
  // The row is an index into the snapshot's games, so it is checked against that list and not just
  // against the table.
  if (row < 0 || row >= static_cast<int>(lobby_view_.games.size())) {
    SetStatusText("Select a game first to join.");
    return;
  }
  thread_->GetMpSystem()->LobbyRequestJoinGame(row);
}

void NetworkControl::LobbyInvitePlayersCB() {
  MWinTabPanel* players = cc_ ? TableOf(cc_->Players) : nullptr;
  if (!players || !thread_ || !thread_->IsUserLoggedIn()) return;
  signed char rows[MPS_MAX_PLAYERS_ONLINE];
  int count = 0;
  // A single listed player is invited without having to be selected.
  if (players->GetNumRows() == 1) {
    rows[count++] = 0;
  } else {
    for (int i = 0; i < players->GetNumSelectedRows() && count < MPS_MAX_PLAYERS_ONLINE; i++) {
      const int row = players->GetNthSelectedRowNumber(i);
      // Rows are sent as signed chars, which hold up to 127, so higher ones are left out and not
      // wrapped round to negative numbers.
      if (row >= 0 && row < players_view_->count && row < 128) rows[count++] = static_cast<signed char>(row);
    }
  }
  if (count == 0) {
    SetStatusText("Select some players first to invite.");
    return;
  }
  thread_->GetMpSystem()->LobbyRequestInvitePlayers(rows, count);
  // Cleared after the invitation has gone out, so the next one starts from an empty selection.
  players->ClearSel();
}

void NetworkControl::LobbyStartGameCB() {
  if (!thread_ || !thread_->IsUserLoggedIn()) return;
  // Shown before the request is made, so the player sees at once that the click was taken.
  SetStatusText("Starting game...");
  thread_->GetMpSystem()->LobbyRequestStartGame();
}

void NetworkControl::LobbyEndGameCB() {
  if (thread_ && thread_->IsUserLoggedIn()) thread_->GetMpSystem()->LobbyRequestEndGame();
}
