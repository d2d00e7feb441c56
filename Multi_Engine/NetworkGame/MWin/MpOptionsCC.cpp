/*
 * Shows and edits the player's network options, either on a screen of its own or inside the
 * options screen. UpdateButtons binds the choice controls straight to bytes of the player's
 * record, so a press changes the record by itself and ButtonsCallback only has to tell the lobby
 * about some of them. The port takes a longer path: PortCB puts the typed text through
 * MpOptionsPortRefusal, stores it only when accepted, and then takes the lobby connection over to
 * it. The controls have to be added to a window before UpdateButtons can run, and the page has to
 * be on show.
 */
#include "MpOptionsCC.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "EngColours.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinGroup.h"
#include "MWinWindow.h"
#include "MpScreens.h"
#include "MpSystem.h"
#include "OptionsCC.h"
#include "Resolution.h"
#include "ScreenLayout.h"
#include "UserInfo.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 0.9f, 0.95f};
const MWinTextAlign L = MWIN_ALIGN_LEFT, R = MWIN_ALIGN_RIGHT, C = MWIN_ALIGN_CENTRE;
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";
const int kLowestPort = 1024;
// The game uses its port and the next one.
const int kHighestFirstPort = 65534;

// There is one row for each enum value, in the same order, as controls_ is filled from here and
// read by enum index. A new control needs its row at the matching place; a row left out would
// shift those after it and leave a zeroed one at the end.
const ScreenLayoutRow kRows[MpOptionsCollectionController::kNumControls] = {
    {"Bg", MWIN_BT_PUSH, "Back1", "", 120, 10, 400, 305, C, 1.1f, 1.2f, nullptr, 0},
    {"AutoLoginText", MWIN_BT_PUSH, kNone, "Login Automatically:", 35, 395, 40, 25, R, 0, 0, nullptr, 1},
    {"AutoLogin", MWIN_BT_CHOICE, kDef, " ", 180, 395, 30, 25, C, 0, 0, nullptr, 1},
    {"PortText", MWIN_BT_PUSH, kNone, "Port Number to use for Connections:", 130, 20, 215, 25, R, 0, 0, nullptr, 0},
    {"Port", MWIN_BT_TEXT_EDIT, kDef, " ", 350, 20, 120, 25, C, 0, 0, nullptr, 0},
    {"PortsCloseText", MWIN_BT_PUSH, kNone, "Close ports on exit:", 125, 50, 220, 25, R, 0, 0, nullptr, 0},
    {"PortsClose", MWIN_BT_CHOICE, kDef, " ", 350, 50, 120, 25, C, 0, 0, nullptr, 0},
    {"PortsCloseInfo", MWIN_BT_PUSH, kDef, "?", 480, 50, 25, 25, C, 0, 0, nullptr, 0},
    {"PortsText1", MWIN_BT_PUSH, kNone, "The game will use the following ports:", 140, 85, 230, 20, R, 0, 0, nullptr, 0},
    {"PortsText2", MWIN_BT_PUSH, kNone, "NNN and NNN.", 375, 85, 100, 20, L, 0, 0, nullptr, 0},
    {"ShowOnlineText", MWIN_BT_PUSH, kNone, "Show Players coming Online:", 130, 130, 215, 25, R, 0, 0, nullptr, 0},
    {"ShowOnline", MWIN_BT_CHOICE, kDef, " ", 350, 130, 120, 25, C, 0, 0, nullptr, 0},
    {"ShowOfflineText", MWIN_BT_PUSH, kNone, "Show Players going Offline:", 130, 160, 215, 25, R, 0, 0, nullptr, 0},
    {"ShowOffline", MWIN_BT_CHOICE, kDef, " ", 350, 160, 120, 25, C, 0, 0, nullptr, 0},
    {"ShowNumOnlineText", MWIN_BT_PUSH, kNone, "Show Number of Players Online:", 130, 190, 215, 25, R, 0, 0, nullptr,
     0},
    {"ShowNumOnline", MWIN_BT_CHOICE, kDef, " ", 350, 190, 120, 25, C, 0, 0, nullptr, 0},
    {"SoundsText", MWIN_BT_PUSH, kNone, "Connection Sounds:", 130, 245, 155, 25, R, 0, 0, nullptr, 0},
    {"Sounds", MWIN_BT_CHOICE, kDef, " ", 290, 245, 210, 25, C, 0, 0, nullptr, 0},
    {"ChatSoundsText", MWIN_BT_PUSH, kNone, "Chat Sounds:", 130, 275, 155, 25, R, 0, 0, nullptr, 0},
    {"ChatSounds", MWIN_BT_CHOICE, kDef, " ", 290, 275, 120, 25, C, 0, 0, nullptr, 0},
    {"PortInfo", MWIN_BT_PUSH, kDef, "?", 480, 20, 25, 25, C, 0, 0, nullptr, 0},
    {"AutoLoginInfo", MWIN_BT_PUSH, kDef, "?", 135, 395, 40, 25, C, 0, 0, nullptr, 1},
    {"Div1", MWIN_BT_PUSH, "HorzLine", "", 20, 420, 415, 10, C, 1, 1, nullptr, 1},
    {"Div2", MWIN_BT_PUSH, "HorzLine", "", 120, 115, 400, 2, C, 1, 1, nullptr, 0},
    {"Div3", MWIN_BT_PUSH, "HorzLine", "", 120, 230, 400, 2, C, 1, 1, nullptr, 0},
    {"ShowInfo", MWIN_BT_PUSH, kDef, "?", 480, 160, 25, 25, C, 0, 0, nullptr, 0},
    // Why a typed port was not taken, under the ports line; empty otherwise.
    {"PortRefused", MWIN_BT_PUSH, kNone, "", 120, 101, 400, 13, C, 0.8f, 0.85f, nullptr, 0},
};

// A string's place is the value stored in the record: 0 is No and 1 is Yes.
const char* oc_no_yes_strs[2] = {"No", "Yes"};
const char* oc_off_on_strs[2] = {"Off", "On"};
// Stored as 0, 1 or 2 in this order, so reordering the strings would change the meaning of options
// already stored.
const char* oc_sounds_strs[3] = {"Off", "Requests", "All"};

// Binds a choice to a byte of the record, showing its value without a callback.
void Bind(MWinButton* b, EngUInt8* value, const char** strings, int n, const char* token) {
  if (!b) return;
  // The token is used only once the languages are set up; until then the built-in strings serve.
  if (token && EngLanguagesIsSetup()) {
    b->ChoiceSetStringsLanguageToken(n, token);
  } else {
    b->ChoiceSetStrings(n, strings);
  }
  // The control works on the record's own byte, so it has to be bound again when another player's
  // record takes over. The cast is there because the record's bytes are unsigned.
  b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(value), 0);
}

}  // namespace

// Asks the hook at each call, so the answer follows the player loaded now. It is null without
// hooks, without the user_options hook, or when the hook gives no options, and callers have to
// check for that.
MpOptions* MpOptionsOfPlayer(const OptionsGameHooks* hooks) {
  UserOptions* o = hooks && hooks->user_options ? hooks->user_options(hooks->context) : nullptr;
  return o ? &o->mp : nullptr;
}

// Tests in order whether the text is a number, too low, too high, or in the way of the lobby's
// ports. The first failure writes its reason and returns 0 with *port untouched. Both port and
// reason may be null, and null text counts as empty.
char MpOptionsPortRefusal(const char* typed, EngUInt16 lobby_port, EngUInt16* port, char* reason, size_t size) {
  if (reason && size) reason[0] = 0;
  const char* text = typed ? typed : "";
  while (*text == ' ') text++;
  char* end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so an error left from
  // before would refuse a good number.
  errno = 0;
  const long value = strtol(text, &end, 10);
  // The whole text has to be used up: "5000x" and "5000 " fail, and so does an empty field, where
  // end stays at text. "-5" does count as a number and is refused by the lower limit instead.
  const bool number = end != text && *end == 0 && errno == 0;
  if (!number) {
    // The quote is limited to eight characters, so long input cannot crowd the explanation out of
    // the buffer.
    if (reason) snprintf(reason, size, "\"%.8s\" cannot be used: a port is a number from %d to %d.", text,
                         kLowestPort, kHighestFirstPort);
    return 0;
  }
  if (value < kLowestPort) {
    if (reason) snprintf(reason, size, "%ld cannot be used: the ports below %d are the system's.", value, kLowestPort);
    return 0;
  }
  if (value > kHighestFirstPort) {
    if (reason) snprintf(reason, size, "%ld cannot be used: the game also uses the next port, and 65535 is the last.",
                         value);
    return 0;
  }
  // The game's two ports and the lobby server's two (its own and its
  // punch-through helper's) may not meet.
  if (value + 1 >= lobby_port && value <= static_cast<long>(lobby_port) + 1) {
    // Two pairs of neighbouring ports meet when their first ports differ by at most one. With the
    // lobby at 5000, the values 4999, 5000 and 5001 are refused, while 4998, which also uses 4999,
    // and 5002 are taken.
    if (reason) snprintf(reason, size, "%ld cannot be used: the game also uses %ld, and %d and %d are the lobby's.",
                         value, value + 1, lobby_port, lobby_port + 1);
    return 0;
  }
  if (port) *port = static_cast<EngUInt16>(value);
  return 1;
}

// Returns 0 only when there is no MWin, collection or window. Missing buttons are logged and still
// give 1, which is why the other methods test Control() for null.
char MpOptionsCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "MpOptions");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Network Options", nullptr, 1, "Back", nullptr, nullptr);
  if (!MainWin) return 0;
  MainWin->SetExtraSize(0, 0);
  if (!AddMainWinWindowButtonsToWindowNormal(MainWin)) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  return 1;
}

// Forgets the controls without destroying them. Until they are added again Control() returns null
// and UpdateButtons stops at the missing port field.
void MpOptionsCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

// Serves the page's own window and the options window alike. controls_ holds a single set, so the
// window filled last is the one that UpdateButtons, PortCB and ButtonsCallback act on.
char MpOptionsCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  for (MWinButton*& b : controls_) b = nullptr;
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  // The result is kept for the end, so rows that were added still get their colours and length
  // when others failed.
  const char ok = ScreenLayoutAddRows(window, kRows, kNumControls, &kStyle, controls_);
  for (int i : {PortsText1, PortsText2}) {
    if (controls_[i]) controls_[i]->SetColour(0.618f, 0.618f, 0.618f, 1);
  }
  if (controls_[Port]) controls_[Port]->TextEditSetLength(6);
  if (controls_[PortRefused]) {
    controls_[PortRefused]->SetTextColour(eng_bad_colour.r, eng_bad_colour.g, eng_bad_colour.b, 1);
    // Stays hidden until PortCB has a reason to show.
    controls_[PortRefused]->Hide();
  }
  return ok;
}

// The cast is unchecked, so c must really be an MpOptionsCollectionController; another kind of
// controller would be written to as if it were one.
char MpOptionsCollectionController::AddPageControls(MWinCollectionController* c, MWinWindow* window) {
  return static_cast<MpOptionsCollectionController*>(c)->AddMainWinWindowButtonsToWindowNormal(window);
}

// Both hooks and lobby are kept as pointers and not copied, so they must stay valid as long as
// this object uses them.
MpOptionsCC::MpOptionsCC(MWinScreens* screens, const OptionsGameHooks* hooks, const MpScreensLobbyLink* lobby)
    : hooks_(hooks), lobby_(lobby) {
  SetScreens(screens);
  RemoveVars();
}

MpOptions* MpOptionsCC::Options() const { return MpOptionsOfPlayer(hooks_); }

// True in two cases: the page's own screen is current, or the options screen is and its Network
// category is open. The category test is needed because the screen id alone does not tell which
// page the options screen shows.
char MpOptionsCC::IsOnShow() const {
  if (!screens_ || !screens_->AreOn()) return 0;
  const euint current = screens_->GetCurrentScreen();
  if (current == MP_OPTIONS_SCREEN_ID) return 1;
  OptionsCC* options = OptionsCCGet();
  return current == EngFourCharID("OPTN") && options && options->IsCurrentMenuTypeNetwork();
}

void MpOptionsCC::StartingCB(void*) {
  UpdateButtons(0);
  if (Control(Bg)) OptionsControlMoveButtons(game_, Control(Bg));
}

// Gives up when the page is not on show, the port field is missing or no player options are
// loaded. quiet silences only the first of these messages.
void MpOptionsCC::UpdateButtons(char quiet) {
  if (!IsOnShow()) {
    if (!quiet) DebugErrorAlt(__PRETTY_FUNCTION__, "Not in online screen.");
    return;
  }
  MWinButton* port = Control(Port);
  if (!port) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Buttons not setup.");
    return;
  }
  port->TextEditSetLength(6);
  MpOptions* o = Options();
  if (!o) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No player options.");
    return;
  }
  // The choices are bound again on every update, so they follow the record of the player loaded
  // now.
  if (Control(PortsClose) && Control(PortsCloseInfo))
    Bind(Control(PortsClose), &o->close_ports_on_exit, oc_no_yes_strs, 2, "Common_NoYesList");
  // The automatic login controls have rows in the table but are hidden at each update.
  for (int i : {AutoLogin, AutoLoginInfo, AutoLoginText}) {
    if (Control(i)) Control(i)->Hide();
  }
  Bind(Control(ShowOnline), &o->show_coming_online, oc_no_yes_strs, 2, "Common_NoYesList");
  Bind(Control(ShowOffline), &o->show_going_offline, oc_no_yes_strs, 2, "Common_NoYesList");
  Bind(Control(ShowNumOnline), &o->show_number_online, oc_no_yes_strs, 2, "Common_NoYesList");
  // With a null token this choice keeps the built-in wording even when the languages are set up.
  Bind(Control(Sounds), &o->connection_sounds, oc_sounds_strs, 3, nullptr);
  // With sounds off the choice is disabled, but it stays bound to the stored value.
  MWinEnableButton(Control(Sounds), resolution.sounds_on ? 1 : 0);
  if (Control(ChatSounds)) {
    Bind(Control(ChatSounds), &o->chat_sounds, oc_off_on_strs, 2, "Common_OffOnList");
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinMpOptionsMainWinChatSoundsChoice button");
  }
  // With 0 nothing typed is taken: the field is filled from the record and the stored port is
  // checked.
  PortCB(0);
  if (lobby_ && lobby_->update_variables && MpScreensLobbyExists(lobby_)) lobby_->update_variables(lobby_->context);
}

// Both paths end by showing the stored port, so after a refusal the old number replaces the typed
// one in the field and port_refused_ tells why. With apply set but no port field, the stored port
// is checked instead.
void MpOptionsCC::PortCB(char apply) {
  MpOptions* o = Options();
  if (!o) return;
  const EngUInt16 lobby_port = MpSystemGetLobbyServerPort();
  // Sized like port_refused_, so copying a reason there does not shorten it.
  char reason[sizeof(port_refused_)];
  EngUInt16 port = 0;
  if (apply && Control(Port)) {
    // A port refused leaves the stored one as it was, and the form says why.
    if (MpOptionsPortRefusal(Control(Port)->TextEditGetText(), lobby_port, &port, reason, sizeof(reason))) {
      const char lobby = MpScreensLobbyExists(lobby_);
      // Asked before the logout, which would change the answer.
      const char was_logged_in = lobby && lobby_->is_logged_in && lobby_->is_logged_in(lobby_->context);
      // The record takes the port before the lobby is called. The order is then logout, new port,
      // login, so that the new session begins after the change; the login is made only for a
      // player who was logged in before.
      o->port = port;
      if (lobby) {
        if (lobby_->logout) lobby_->logout(lobby_->context);
        if (lobby_->port_changed) lobby_->port_changed(port, lobby_->context);
        if (was_logged_in && lobby_->login) lobby_->login(lobby_->context);
      }
    } else {
      DebugInfo("Options> Port refused: %s", reason);
    }
    // An accepted port leaves the reason empty, and copying that clears an earlier refusal.
    EngSafeStrcpy(port_refused_, reason, sizeof(port_refused_));
  } else {
    // The stored port as the page opens: one an earlier version took (or
    // the direct server's field) that breaks the rule is told too.
    char stored[16];
    // Made into text so that it passes through the same rule as typing. Only the reason is used:
    // the record is not corrected. The direct server's field can store 65535, for example, which
    // is reported here.
    snprintf(stored, sizeof(stored), "%u", static_cast<unsigned>(o->port));
    MpOptionsPortRefusal(stored, lobby_port, &port, reason, sizeof(reason));
    EngSafeStrcpy(port_refused_, reason[0] ? reason : "", sizeof(port_refused_));
  }
  if (Control(Port)) Control(Port)->TextEditSetNumber(o->port);
  // A port of 5000 reads "5000 and 5001."; 65535 has no next port and is shown alone.
  if (o->port < 65535) {
    std::snprintf(ports_text_, sizeof(ports_text_), "%d and %d.", o->port, o->port + 1);
  } else {
    std::snprintf(ports_text_, sizeof(ports_text_), "%d alone.", o->port);
  }
  if (Control(PortsText2)) Control(PortsText2)->SetText(ports_text_);
  if (MWinButton* refused = Control(PortRefused)) {
    refused->SetText(port_refused_);
    if (port_refused_[0]) {
      refused->Show();
    } else {
      refused->Hide();
    }
  }
}

// Returns 1 for a press handled here, else 0. The choices for closing ports and for chat sounds
// match no branch and give 0: their binding has already changed the record and no other step
// follows.
char MpOptionsCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  if (button == Control(PortsCloseInfo)) {
    if (mwin_)
      mwin_->PopupMessage(
          "Turning this option on closes any ports opened by the game when the game exits.\n\nOpening and closing "
          "ports can cause delays when logging in and when exiting.\n\nThis is turned off by default.");
  } else if (button == Control(PortInfo)) {
    if (mwin_)
      mwin_->PopupMessage(
          "This is the port number used for network games connections, and normally does not need to be changed.");
  } else if (button == Control(ShowInfo)) {
    if (mwin_)
      mwin_->PopupMessage(
          "These options control what is shown in the network games indicator box when you are logged in to the "
          "network games system.");
  } else if (button == Control(ShowOnline) || button == Control(ShowOffline) || button == Control(ShowNumOnline) ||
             button == Control(Sounds)) {
    // The binding has already changed the record, so this only lets the lobby catch up, and is
    // skipped when there is no lobby.
    if (lobby_ && lobby_->update_variables && MpScreensLobbyExists(lobby_)) lobby_->update_variables(lobby_->context);
  } else if (button == Control(Port)) {
    // Every key reports -1; the end of editing reports 0 or 1.
    if (info && info->text_edit_key >= 0) PortCB(1);
  } else if (MainWin && button == MainWin->GetHideButton()) {
    DoneCB();
  } else {
    return 0;
  }
  return 1;
}

// A lobby with an options_done hook decides what follows, and no screen is changed here. Otherwise
// it goes back only from the page's own screen, because inside the options screen GoBack would act
// on that whole screen and not just this page.
void MpOptionsCC::DoneCB() {
  if (MpScreensLobbyExists(lobby_) && lobby_->options_done) {
    lobby_->options_done(lobby_->context);
    return;
  }
  if (screens_ && screens_->AreOn() && screens_->GetCurrentScreen() == MP_OPTIONS_SCREEN_ID) screens_->GoBack();
}
