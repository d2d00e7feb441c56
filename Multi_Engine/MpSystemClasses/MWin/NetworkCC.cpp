/*
 * Builds the lobby screen's controls from one table of rows and passes the screen's events on to
 * the game's network object. CreateCollection makes the window, has the rows added to it and
 * stores the resulting buttons in the named members; RemoveVars empties those members, and
 * GetControl searches them by row id. The table, the slot list and the lookup list are tied
 * together only by position, so all three must keep one order. The handler keeps no lobby state:
 * it looks the network object up anew for each event.
 */
#include "NetworkCC.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "NetworkGameHost.h"
#include "ScreenLayout.h"

namespace {

const MWinTextAlign L = MWIN_ALIGN_LEFT;
const MWinTextAlign C = MWIN_ALIGN_CENTRE;
const char* const kDef = "MWIN_TEXBUT_DEFAULT";
const char* const kNone = "MWIN_TEXBUT_NONE";

// The desktop layout, in the order the controls are added.
const ScreenLayoutRow kRows[] = {
    {"PlayersText", MWIN_BT_PUSH, kNone, "Players Online", 310, 5, 225, 20, L, 0, 0, nullptr, 0},
    {"Players", MWIN_BT_TAB_PANEL, "Back3", "", 310, 25, 320, 385, C, 0, 0, nullptr, 0},
    {"ReportPlayer", MWIN_BT_PUSH, kDef, "Report", 535, 5, 45, 15, C, 0.9f, 0.95f, nullptr, 0},
    {"PlayersInfo", MWIN_BT_PUSH, kDef, "Info", 590, 5, 40, 15, C, 0.9f, 0.95f, nullptr, 0},
    {"Info", MWIN_BT_STATIC, kNone, "No Info.", 80, 420, 480, 25, C, 0, 0, nullptr, 0},
    {"Status", MWIN_BT_STATIC, "Back3", "Status: OK", 80, 420, 480, 25, C, 0, 0, nullptr, 0},
    {"GamesText", MWIN_BT_PUSH, kNone, "Existing Games", 10, 5, 145, 20, L, 0, 0, nullptr, 0},
    {"Games", MWIN_BT_TAB_PANEL, "Back3", "", 10, 25, 275, 80, C, 0, 0, nullptr, 0},
    {"JoinGame", MWIN_BT_PUSH, kDef, "Join Game", 210, 110, 72, 20, C, 0, 0, nullptr, 0},
    {"CreateGame", MWIN_BT_PUSH, kDef, "Create Game", 13, 110, 87, 20, C, 0, 0, nullptr, 0},
    {"GameText", MWIN_BT_PUSH, kNone, "Current Game", 10, 140, 165, 20, L, 0, 0, nullptr, 0},
    {"GameBg", MWIN_BT_PUSH, "Back3", "", 10, 160, 275, 100, C, 0, 0, nullptr, 0},
    {"GamePlayers", MWIN_BT_TAB_PANEL, "Back3", "", 15, 165, 205, 90, C, 0, 0, nullptr, 0},
    {"GameInvite", MWIN_BT_PUSH, kDef, "Invite", 226, 170, 50, 20, C, 0, 0, nullptr, 0},
    {"GameStart", MWIN_BT_PUSH, kDef, "Start", 226, 200, 50, 20, C, 0, 0, nullptr, 0},
    {"GameEnd", MWIN_BT_PUSH, kDef, "End", 226, 230, 50, 20, C, 0, 0, nullptr, 0},
    {"Sleep", MWIN_BT_PUSH, kDef, "Sleep", 120, 110, 45, 20, C, 0, 0, nullptr, 0},
    {"SleepInfo", MWIN_BT_PUSH, kDef, "?", 175, 110, 15, 20, C, 0, 0, nullptr, 0},
    {"ChatTitleText", MWIN_BT_PUSH, kNone, "Chat", 10, 270, 90, 20, L, 0, 0, nullptr, 0},
    {"ChatTexts", MWIN_BT_TAB_PANEL, "Back3", "", 10, 290, 275, 100, L, 0.9f, 0.95f, nullptr, 0},
    {"ChatSend", MWIN_BT_PUSH, kDef, "Send", 245, 392, 40, 17, C, 0.9f, 0.95f, nullptr, 0},
    {"ChatEntry", MWIN_BT_TEXT_EDIT, kDef, "", 10, 390, 230, 20, L, 0.9f, 0.95f, nullptr, 0},
    {"ChatInfo", MWIN_BT_PUSH, kDef, "Info", 245, 272, 40, 15, C, 0.9f, 0.95f, nullptr, 0},
};
// The count comes from the table itself, at present 23 rows, and sizes the arrays in
// CreateCollection and GetControl. A row added to the table needs an entry at the same position in
// both of those lists.
const int kNumRows = sizeof(kRows) / sizeof(kRows[0]);
const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1};

}  // namespace

char NetworkCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "Network");
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Network Games Lobby", nullptr, 1, "Back", nullptr, "Help");
  // Without a window there is nothing to add controls to; the control members keep the values they
  // had before the call.
  if (!MainWin) return 0;
  // Starts as all null, so a control that is not made reaches its member as null and not as a
  // stray pointer.
  MWinButton* c[kNumRows] = {nullptr};
  const char ok = ScreenLayoutAddRows(MainWin, kRows, kNumRows, &kStyle, c);
  // Entry i must be the member for row i of kRows. For example, row 8 is "JoinGame" and slots[8]
  // is &JoinGame; swapping two entries would compile and give each button the other's role. An
  // entry left out at the end would be a null slot, which the loop below dereferences.
  MWinButton** slots[kNumRows] = {&PlayersText, &Players,  &ReportPlayer, &PlayersInfo,   &Info,      &Status,
                                  &GamesText,   &Games,    &JoinGame,     &CreateGame,    &GameText,  &GameBg,
                                  &GamePlayers, &GameInvite, &GameStart,  &GameEnd,       &Sleep,     &SleepInfo,
                                  &ChatTitleText, &ChatTexts, &ChatSend,  &ChatEntry,     &ChatInfo};
  // Runs even when ok is 0, so the members then hold whatever the call did put into c.
  for (int i = 0; i < kNumRows; i++) *slots[i] = c[i];
  return ok;
}

// Only forgets the pointers and deletes nothing. The constructor also calls it, so a new handler
// starts with no controls.
void NetworkCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  PlayersText = Players = ReportPlayer = PlayersInfo = Info = Status = GamesText = Games = JoinGame = CreateGame =
      GameText = GameBg = GamePlayers = GameInvite = GameStart = GameEnd = Sleep = SleepInfo = ChatTitleText =
          ChatTexts = ChatSend = ChatEntry = ChatInfo = nullptr;
}

// The list is rebuilt from the members at each call, so it follows CreateCollection and RemoveVars
// without a second copy to keep in step. Its order must match kRows, since the row index links an
// id to its button.
MWinButton* NetworkCollectionController::GetControl(const char* id) const {
  MWinButton* const c[kNumRows] = {PlayersText, Players,  ReportPlayer, PlayersInfo, Info,      Status,
                                   GamesText,   Games,    JoinGame,     CreateGame,  GameText,  GameBg,
                                   GamePlayers, GameInvite, GameStart,  GameEnd,     Sleep,     SleepInfo,
                                   ChatTitleText, ChatTexts, ChatSend,  ChatEntry,   ChatInfo};
  return ScreenLayoutFind(c, kRows, kNumRows, id);
}

NetworkCC::NetworkCC(MWinScreens* screens, NetworkGameHost* host) : host_(host) {
  SetScreens(screens);
  RemoveVars();
}

// Two steps can fail, a missing host or a host with no game yet, and both give null. The result is
// not kept, so a control that appears or goes away between two events is noticed at the next one.
NetworkControl* NetworkCC::Control() const {
  NetworkGame* ng = host_ ? host_->GetNetworkGame() : nullptr;
  return ng ? ng->GetNetworkControl(1) : nullptr;
}

void NetworkCC::StartingCB(void*) {
  NetworkControl* nc = Control();
  if (!nc) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    if (screens_) screens_->GoBack();
    return;
  }
  nc->StartingCB(this);
}

void NetworkCC::TickCB() {
  if (NetworkControl* nc = Control()) nc->TickCB();
}

char NetworkCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  NetworkControl* nc = Control();
  if (!nc) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    if (screens_) screens_->GoBack();
    return 0;
  }
  return nc->ButtonsCallback(button, info);
}
