/*
 * Builds the direct hosting screen, starts a host on the player's port, counts the guests and
 * passes the finished connection to the game's room. StartingCB fetches the addresses and then
 * calls HostCB, which toggles hosting through HostGame. From then on TickCB drives the host, so it
 * has to keep running for guests to be noticed. GoToRoom is the one way into the room, reached
 * from TickCB when the room is full or from StartGameCB earlier. These methods share hosting_,
 * clients_ and host_, and hosting_ is on only while host_ exists.
 */
#include "DirectServerCC.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinGroup.h"
#include "MWinSeam.h"
#include "MWinWindow.h"
#include "MpBase.h"
#include "MpDirectGame.h"
#include "NetworkGameHost.h"
#include "MpOptionsCC.h"
#include "MpSystem.h"
#include "OptionsCC.h"
#include "ScreenLayout.h"
#include "UserInfo.h"
#include "Various.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
const MWinTextAlign R = MWIN_ALIGN_RIGHT, C = MWIN_ALIGN_CENTRE;
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";

// The desktop layout: the first sixteen controls (Quit and Title belong to
// the handheld and tablet layouts).
const int kDesktopControls = 16;
// The rows stand in the order of the controller's enum, PlayersText to WhatIsMyIP, because
// controls_ is filled from this table and then read by enum index. Moving a row without moving its
// enum value would tie presses to the wrong control.
const ScreenLayoutRow kRows[kDesktopControls] = {
    {"PlayersText", MWIN_BT_PUSH, kNone, "Information for opponent(s)", 125, 10, 390, 20, C, 1.3f, 1.42f, nullptr, 0},
    {"CopyLIP1", MWIN_BT_PUSH, kDef, "Copy", 460, 45, 55, 25, C, 0, 0, nullptr, 0},
    {"LIP1", MWIN_BT_PUSH, "Back3", "0.0.0.0", 265, 45, 190, 25, C, 0, 0, nullptr, 0},
    {"Status", MWIN_BT_PUSH, kNone, "Unset", 25, 355, 591.61f, 37.13f, C, 0, 0, nullptr, 0},
    {"LIP1Text", MWIN_BT_PUSH, kNone, "Local IP Address 1", 125, 45, 130, 25, R, 0, 0, nullptr, 0},
    {"CopyIIP", MWIN_BT_PUSH, kDef, "Copy", 460, 105, 55, 25, C, 0, 0, nullptr, 0},
    {"IIP", MWIN_BT_PUSH, "Back3", "0.0.0.0", 265, 105, 190, 25, C, 0, 0, nullptr, 0},
    {"IIPText", MWIN_BT_PUSH, kNone, "Internet IP Address", 125, 105, 130, 25, R, 0, 0, nullptr, 0},
    {"Port", MWIN_BT_TEXT_EDIT, kDef, "0", 285, 250, 70, 35, C, 0, 0, nullptr, 0},
    {"PortText", MWIN_BT_PUSH, kNone, "Port number to use", 250, 220, 140, 25, C, 0, 0, nullptr, 0},
    {"Host", MWIN_BT_PUSH, kDef, "Host Game", 250, 305, 140, 40, C, 1.3f, 1.42f, nullptr, 0},
    {"CopyLIP2", MWIN_BT_PUSH, kDef, "Copy", 460, 75, 55, 25, C, 0, 0, nullptr, 0},
    {"LIP2", MWIN_BT_PUSH, "Back3", "0.0.0.0", 265, 75, 190, 25, C, 0, 0, nullptr, 0},
    {"LIP2Text", MWIN_BT_PUSH, kNone, "Local IP Address 2", 125, 75, 130, 25, R, 0, 0, nullptr, 0},
    {"IIPTextNote", MWIN_BT_PUSH, kNone, " You can also see your Internet IP address from:", 130, 140, 250, 25, R, 0.9f,
     0.95f, nullptr, 0},
    {"WhatIsMyIP", MWIN_BT_PUSH, kDef, "", 385, 140, 130, 25, C, 0, 0, nullptr, 0},
};

// The hand-over to the room, beside "Host Game".
const ScreenLayoutRow kStartRow = {"StartGame", MWIN_BT_PUSH, kDef, "Start Game", 400, 305, 140, 40, C, 1.3f, 1.42f,
                                   nullptr, 0};
// A room of Hearts seats at most four players.
const int kMaxDirectPlayers = 4;

const char* const kDefaultLookupPage = "https://www.fernhollow.example/myip";

}  // namespace

const char* DirectServerAddressLookupPage() { return EngSettingsGetString("AddressLookupPage", kDefaultLookupPage); }

const char* DirectServerAddressLookupHost() {
  static char host[128];
  const char* page = DirectServerAddressLookupPage();
  const char* start = std::strstr(page, "://");
  start = start ? start + 3 : page;
  size_t n = std::strcspn(start, "/:?#");
  // A longer name is cut to 127 characters to leave room for the closing zero.
  if (n >= sizeof(host)) n = sizeof(host) - 1;
  std::memcpy(host, start, n);
  host[n] = 0;
  return host;
}

// Both strings start as five dashes and are cut so that together they keep five: step 2 leaves two
// and three, which prints "<--=--->". The line keeps its width while the "=" moves right.
void DirectServerWaitingLine(int step, char* out, size_t size) {
  // The clamp keeps both cuts inside the six-byte arrays.
  if (step < 0) step = 0;
  if (step > 5) step = 5;
  char first[6] = "-----", second[6] = "-----";
  first[step] = 0;
  second[5 - step] = 0;
  std::snprintf(out, size, "<%s=%s>   Waiting for opponent to connect   <%s=%s>", first, second, first, second);
}

// Returns 0 only when there is no MWin, collection or window. Buttons that could not be added are
// just logged and the result is still 1, so code that uses Control() has to expect null.
char DirectServerCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "DirectServer");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Manual Connection - Host Game", nullptr, 1.1f, "Quit",
                                        nullptr, nullptr);
  if (!MainWin) return 0;
  MainWin->SetExtraSize(0, 0);
  // Cleared first because the rows below fill only part of the array: Quit and Title have none and
  // stay null.
  for (MWinButton*& b : controls_) b = nullptr;
  if (!ScreenLayoutAddRows(MainWin, kRows, kDesktopControls, &kStyle, controls_) ||
      !ScreenLayoutAddRows(MainWin, &kStartRow, 1, &kStyle, &controls_[StartGame]))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  for (int i : {PlayersText, Host}) {
    if (controls_[i]) controls_[i]->SetTextColour(1, 1, 1, 0.75f);
  }
  if (controls_[WhatIsMyIP]) controls_[WhatIsMyIP]->SetText(DirectServerAddressLookupHost());
  return 1;
}

// Only forgets the pointers: nothing is destroyed here, and host_ and the hosting state are
// untouched.
void DirectServerCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

DirectServerCC::DirectServerCC(MWinScreens* screens, const OptionsGameHooks* hooks) : hooks_(hooks) {
  SetScreens(screens);
  RemoveVars();
}

DirectServerCC::~DirectServerCC() { ExitDirectServer(); }

void DirectServerCC::SetDebugLevels(char info, char connection, char transport) {
  info_ = info;
  connection_debug_ = connection;
  transport_debug_ = transport;
}

MpOptions* DirectServerCC::Options() const { return MpOptionsOfPlayer(hooks_); }

// Clearing hosting_ makes the HostCB call at the end take its starting branch instead of stopping;
// a host_ left from an earlier start is deleted by HostGame.
void DirectServerCC::StartingCB(void*) {
  if (!MpBaseHasBeenInitialised()) {
    if (info_) DebugInfo("DirectServer> Initialising MpBase");
    MpBaseInit(transport_debug_);
  }
  hosting_ = 0;
  clients_ = 0;
  SetupButtons();
  for (int i : {LIP1, LIP2, IIP}) {
    if (Control(i)) Control(i)->SetText("");
  }
  // The notice has to come before the lookup, which holds up the frame until it returns.
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Getting IP Addresses...");
  // Sixteen bytes hold the longest dotted IPv4 address, 15 characters, and its closing zero. One
  // left empty gives a blank field and a disabled copy button.
  char external[16] = {0}, local_public[16] = {0}, lan[16] = {0};
  MpSystemGetIpAddresses(external, local_public, lan);
  const struct {
    int field, copy;
    const char* address;
  } shown[] = {{IIP, CopyIIP, external}, {LIP1, CopyLIP1, lan}, {LIP2, CopyLIP2, local_public}};
  for (const auto& s : shown) {
    if (Control(s.field)) Control(s.field)->SetText(s.address);
    MWinEnableButton(Control(s.copy), s.address[0] != 0);
  }
  if (!hosting_) HostCB();
}

// Brings the controls into line with hosting_ and clients_; HostCB calls it after every toggle.
// Without a port field it does nothing.
void DirectServerCC::SetupButtons() {
  if (!Control(Port)) return;
  PortCB();
  if (Control(Quit) && MainWin) MainWin->SetEscapeButton(Control(Quit));
  // Return in a field hosts on the port.
  if (Control(Host) && MainWin) MainWin->SetDefaultButton(Control(Host));
  // The port is locked while hosting, since HostGame passes it to the host only once, at the
  // start.
  MWinEnableButton(Control(Port), !hosting_);
  MWinEnableButton(Control(StartGame), hosting_ && clients_ > 0);
  if (!hosting_ && Control(Status)) Control(Status)->SetText("Press \"Host Game\" to start hosting a game.");
  // This can lead back here, as a failed Tick calls HostCB, which calls this method again. By then
  // hosting_ is 0, so the inner TickCB returns at once and the calls end.
  TickCB();
}

// Moves the number between field and record, in an order that matters: a typed number is taken
// from port_edit_ before the record's port is written back over it.
void DirectServerCC::PortCB() {
  MpOptions* o = Options();
  if (!o || !Control(Port)) return;
  // The field edits a number of its own: a typed port is clamped into
  // 1024..65535 before it reaches the record, never cut to its low 16 bits.
  if (port_typed_) {
    // Typing 80 stores 1024 and typing 70000 stores 65535; a plain cast would turn 70000 into
    // 4464.
    o->port = static_cast<EngUInt16>(port_edit_ < 1024 ? 1024 : port_edit_ > 65535 ? 65535 : port_edit_);
    port_typed_ = 0;
  }
  // Reached without typing too, so a stored port below the limit, such as 0, is raised when the
  // screen is set up.
  if (o->port < 1024) o->port = 1024;
  port_edit_ = o->port;
  // The field works on port_edit_ through this pointer, so the number has to be a member and not a
  // local.
  Control(Port)->TextEditRegisterIntVariable(&port_edit_, 7);
}

// A toggle: it stops hosting when on and starts it when off, so a caller has to know the state
// first.
void DirectServerCC::HostCB() {
  if (!Control(Host)) return;
  if (hosting_) {
    delete host_;
    host_ = nullptr;
    Control(Host)->SetText("Host Game");
    clients_ = 0;
    hosting_ = 0;
  } else if (HostGame()) {
    Control(Host)->SetText("Stop Hosting");
    // Set only after HostGame has succeeded; a failed start leaves hosting_ at 0 and host_ null or
    // unused.
    hosting_ = 1;
    clients_ = 0;
  } else if (mwin_) {
    if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();
    mwin_->PopupMessage("Could not host a game.\n\nTry changing the port number.");
  }
  SetupButtons();
}

// Replaces any earlier host with a new one on the record's port. If that cannot start, host_ goes
// back to null so that no later call uses a dead host.
bool DirectServerCC::HostGame() {
  MpOptions* o = Options();
  if (!o) return false;
  delete host_;
  host_ = new MpDirectGame;
  const char* name = player_name_cb_ ? player_name_cb_(player_name_context_) : nullptr;
  // The room tells players apart by user id and name: a number of this process.
  const EngUInt16 user_id = static_cast<EngUInt16>(getpid() % 30000 + 1);
  // The id runs from 1 to 30000, so it fits 16 bits and is never 0: process 61234 gives 1235. A
  // missing or empty player name becomes "Host".
  if (!host_->Host(o->port, kMaxDirectPlayers, name && name[0] ? name : "Host", user_id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create server");
    delete host_;
    host_ = nullptr;
    return false;
  }
  return true;
}

// Works from the guest count TickCB last took. If the host refuses to start, a message is shown
// and the hosting state stays as it was.
void DirectServerCC::StartGameCB() {
  if (!hosting_ || !host_ || clients_ < 1) return;
  if (!host_->StartWithGuestsSoFar()) {
    if (mwin_) mwin_->PopupMessage("Could not start the game.");
    return;
  }
  GoToRoom();
}

// Turns the host into a record and gives that to the game. If no record can be made it returns
// with hosting unchanged.
void DirectServerCC::GoToRoom() {
  MpSystemConnectedGame record;
  if (!host_ || !host_->MakeRecord(&record)) return;
  hosting_ = 0;
  clients_ = 0;
  // The host goes before the room opens, so from here the connection is carried by the record
  // alone.
  delete host_;
  host_ = nullptr;
  if (!game_host_ || !game_host_->StartRoomFromConnectedGame(&record, MP_DIRECT_GAME_TYPE)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The game could not open its room.");
    // No room took over the connection, so its peer has to be destroyed here if the record holds
    // one.
    if (record.lobby_peer.net) MpBaseSafelyDestroyPeer(&record.lobby_peer);
    if (mwin_) mwin_->PopupMessage("Could not start the game.");
    SetupButtons();
  }
}

// The values 0 and 1 pick the local addresses and 2 the internet one. The text comes from the
// field on screen, and an empty field leaves the clipboard as it was.
void DirectServerCC::CopyIpCB(int which) {
  const int fields[3] = {LIP1, LIP2, IIP};
  if (which < 0 || which > 2 || !Control(fields[which])) return;
  char text[64];
  EngSafeStrcpy(text, Control(fields[which])->GetTextP(), sizeof(text));
  if (text[0]) VariousCopyClipboardFromString(text);
}

// Can be called repeatedly, since deleting a null host does nothing; QuitCB and the destructor
// both rely on it.
void DirectServerCC::ExitDirectServer() {
  hosting_ = 0;
  clients_ = 0;
  delete host_;
  host_ = nullptr;
}

void DirectServerCC::QuitCB() {
  ExitDirectServer();
  if (screens_) screens_->GoBack();
}

// Returns 1 for a press handled here, else 0. The null check comes first because Control() gives
// null for controls this layout lacks, such as Quit, and a null button would match them.
char DirectServerCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  if (button == Control(Port)) {
    // The key is 0 or above only when editing ends. Without this test the first digit of 27000
    // would be clamped to 1024 while the player is still typing.
    if (info && info->text_edit_key >= 0) {
      port_typed_ = 1;
      PortCB();
    }
  } else if (button == Control(Host)) {
    HostCB();
  } else if (button == Control(StartGame)) {
    StartGameCB();
  } else if (button == Control(CopyLIP1)) {
    CopyIpCB(0);
  } else if (button == Control(CopyLIP2)) {
    CopyIpCB(1);
  } else if (button == Control(CopyIIP)) {
    CopyIpCB(2);
  } else if (button == Control(WhatIsMyIP)) {
    VariousGoOnline(mwin_, nullptr, DirectServerAddressLookupPage(), 1, 0, 1, 0);
  } else if (button == Control(Quit) || (MainWin && button == MainWin->GetHideButton())) {
    QuitCB();
  } else {
    return 0;
  }
  return 1;
}

// Each call takes one path: stop a failed host, enter a full room, note a changed guest count, or
// refresh the status line.
void DirectServerCC::TickCB() {
  if (!hosting_ || !host_) return;
  if (!host_->Tick()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The host failed.");
    // hosting_ is on here, so the toggle stops the host.
    HostCB();
    return;
  }
  if (host_->IsReady()) {
    // The room is full: every player goes to it.
    GoToRoom();
    return;
  }
  const int n = host_->GetNumGuests();
  // Tests for any difference, so Start Game is also disabled again if the count drops to 0.
  if (n != clients_) {
    clients_ = n;
    if (info_) DebugInfo("Server> %d client(s) connected.", n);
    MWinEnableButton(Control(StartGame), clients_ > 0);
    return;
  }
  MWinButton* status = Control(Status);
  if (!status) return;
  // The text changes only when due, but the tick asked for below is at most 0.1 seconds away: at
  // time 10 with a change due at 10.25 it asks for 10.1, and with one due at 10.05 for 10.05.
  if (eng_main_current_time >= next_status_time_) {
    if (clients_ == 0) {
      // The steps run from 0 to 5 and wrap, a quarter of a second each, so the "=" needs 1.5
      // seconds for a full round.
      step_ = step_ >= 5 ? 0 : step_ + 1;
      DirectServerWaitingLine(step_, status_, sizeof(status_));
      next_status_time_ = eng_main_current_time + 0.25;
    } else {
      std::snprintf(status_, sizeof(status_), "Connected to %d client%s.", clients_, clients_ == 1 ? "" : "s");
      next_status_time_ = eng_main_current_time + 1;
    }
    status->SetText(status_);
  }
  // The guests' connections are taken as they come.
  MWinSeamTickNeededBy(next_status_time_ < eng_main_current_time + 0.1 ? next_status_time_
                                                                       : eng_main_current_time + 0.1);
}
