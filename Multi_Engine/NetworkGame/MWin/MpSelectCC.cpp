/*
 * Runs the screen on which a player picks an online game or a private room, from building its
 * buttons to starting network play. CreateCollection makes the buttons from kRows, StartingCB
 * adapts them to the competitive and casual switch, and ButtonsCallback passes a press to its
 * handler. The open-game handlers check the account first, while the private one asks for a name
 * that comes back later through a popup callback and is checked by MpSelectCheckRoomName. Both
 * paths end in StartNetworkPlay, which clears away earlier play before it sets up the new one.
 */
#include "MpSelectCC.h"

#include <strings.h>

#include <cstring>

#include "Account.h"
#include "EngDebug.h"
#include "EngLayouts.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpSystemSwitches.h"
#include "NetworkGame.h"
#include "NetworkGameHost.h"
#include "ScreenLayout.h"

namespace {

// Row order is an index, not a screen position: CreateCollection and GetButton pair entry i of
// their arrays with row i. Casual is index 2 although it is placed between Competitive and
// Private. A row added or moved here needs the same change in both methods.
const ScreenLayoutRow kRows[] = {
    {"Competitive", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Competitive", 240, 140, 160, 35, MWIN_ALIGN_CENTRE, 0, 0,
     nullptr, 0},
    {"Private", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Private", 240, 240, 160, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
    {"Casual", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Casual", 240, 190, 160, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
    {"Custom", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Custom", 240, 405, 160, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
    {"CompetitiveInfo", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "?", 415, 140, 25, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr,
     0},
    {"PrivateInfo", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "?", 415, 240, 25, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
    {"CasualInfo", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "?", 415, 190, 25, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
};
const int kNumRows = sizeof(kRows) / sizeof(kRows[0]);
const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};

const char* const kReservedWords[] = {"fernhollow", "fern hollow", "official", "casual",
                                      "competitive", "competetive", "test"};
const char* const kReservedNames[] = {"Open", "Normal", "Local"};

}  // namespace

// clear must not be null. It starts at 1 so that a refusal drops the typed name by default; only
// the empty name and an accepted one set it back to 0. The rules run in order and the first one
// broken supplies the message.
const char* MpSelectCheckRoomName(const char* name, char* clear) {
  *clear = 1;
  if (!name || !name[0]) {
    *clear = 0;
    return "You must enter a room name.";
  }
  // The length is in bytes: "ab" is refused and "abc" goes on to the next rules.
  if (std::strlen(name) <= 2) return "The room name is too short.";
  // A word counts anywhere in the name, so "test" also refuses "contest". The second list compares
  // whole names, so "Open" is refused while "Open table" passes.
  for (const char* word : kReservedWords) {
    if (EngStrIStr(name, word, 0)) return "The name you picked contains a reserved word.";
  }
  for (const char* reserved : kReservedNames) {
    if (strcasecmp(name, reserved) == 0) return "That room name is reserved.";
  }
  if (strncasecmp(name, "FH_", 3) == 0) return "Invalid room name.";
  *clear = 0;
  return nullptr;
}

char MpSelectCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "MpSelect");
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Select Network Game Type", nullptr, 1.1f, "Back", nullptr,
                                        nullptr);
  if (!MainWin) return 0;
  // Starts as nulls so that a button that was not made leaves a null member, which StartingCB
  // tests for before use.
  MWinButton* controls[kNumRows] = {nullptr};
  const char ok = ScreenLayoutAddRows(MainWin, kRows, kNumRows, &kStyle, controls);
  Competitive = controls[0];
  Private = controls[1];
  Casual = controls[2];
  Custom = controls[3];
  CompetitiveInfo = controls[4];
  PrivateInfo = controls[5];
  CasualInfo = controls[6];
  return ok;
}

// Forgets the pointers without deleting anything. The typed room name is not touched, so it
// survives the screen being taken down and is offered again.
void MpSelectCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Competitive = Private = Casual = Custom = CompetitiveInfo = PrivateInfo = CasualInfo = nullptr;
}

MpSelectCC::MpSelectCC(MWinScreens* screens, NetworkGameHost* host) : host_(host) {
  SetScreens(screens);
  RemoveVars();
}

MWinButton* MpSelectCC::GetButton(const char* id) const {
  MWinButton* const controls[kNumRows] = {Competitive, Private, Casual, Custom, CompetitiveInfo, PrivateInfo,
                                          CasualInfo};
  return ScreenLayoutFind(controls, kRows, kNumRows, id);
}

void MpSelectCC::StartingCB(void*) {
  // With the switch off, the Competitive button stands for the single open game; it is only
  // relabelled and still starts type 2.
  if (!MpSystemAreCompetitiveAndCausalGamesEnabled()) {
    if (Competitive) Competitive->SetText("Online Game");
    if (Casual) Casual->Hide();
    if (CasualInfo) CasualInfo->Hide();
    if (MainWin && Competitive && CompetitiveInfo && Private && PrivateInfo) {
      // One open game: "Private" moves up under it and the four buttons are
      // centred together in the window.
      Dimension top, d;
      Competitive->GetOrigArea(&top);
      for (MWinButton* b : {Private, PrivateInfo}) {
        b->GetOrigArea(&d);
        // Sets Private and its info button 20 below the bottom of the open game's button: with a
        // top of 140 and a height of 35, y becomes 195.
        d.y = top.y + top.height + 20;
        b->SetOrigArea(&d);
      }
      MainWin->CenterGroupOfButtons({Competitive, CompetitiveInfo, Private, PrivateInfo}, 1, 1);
    }
  }
  if (Custom) Custom->Hide();
}

char MpSelectCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // Needed before the comparisons: after RemoveVars the members are null, and a null button would
  // match the first of them.
  if (!button) return 0;
  if (button == Competitive) {
    CompetitiveCB();
  } else if (button == Casual) {
    CasualCB();
  } else if (button == Private) {
    PrivateCB(nullptr);
  } else if (button == Custom) {
  } else if (button == CompetitiveInfo) {
    CompetitiveInfoCB();
  } else if (button == CasualInfo) {
    CasualInfoCB();
  } else if (button == PrivateInfo) {
    if (mwin_)
      mwin_->PopupMessage(
          "Play a private network game online with other players around the world.\n\nA private room name must be "
          "chosen and known by each player in advance.");
  } else if (MainWin && button == MainWin->GetHideButton()) {
    if (screens_) screens_->GoBack();
  } else {
    // Tells the caller that the button is not one of this screen's; the branches above all report
    // the press as handled.
    return 0;
  }
  return 1;
}

// A missing host counts as a missing account, so the player gets the same message in both cases.
char MpSelectCC::IsConnectedCheck() {
  Account* account = host_ ? host_->GetAccount() : nullptr;
  if (account && account->IsConnected()) return 1;
  if (mwin_) mwin_->PopupMessage("You need a Fernhollow Network Account first.");
  return 0;
}

void MpSelectCC::CompetitiveCB() {
  // Passes 1 as a confirmed popup would; AfterCompetitivePopupCB ignores any other result.
  if (IsConnectedCheck()) AfterCompetitivePopupCB(1);
}

void MpSelectCC::CasualCB() {
  if (!MpSystemAreCompetitiveAndCausalGamesEnabled()) {
    // StartingCB hides the casual button while the switch is off, so arriving here is logged as an
    // internal error instead of being shown to the player.
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (IsConnectedCheck()) AfterCasualPopupCB(1);
}

void MpSelectCC::CompetitiveInfoCB() {
  if (!mwin_) return;
  if (MpSystemAreCompetitiveAndCausalGamesEnabled())
    mwin_->PopupMessage("For experienced players only.\n\nPlayers are expected to play quickly and intelligently.");
  else
    mwin_->PopupMessage("Play an network game online against other players around the world.");
}

void MpSelectCC::CasualInfoCB() {
  if (!MpSystemAreCompetitiveAndCausalGamesEnabled()) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (mwin_)
    mwin_->PopupMessage(
        "For players that enjoy playing socially without too much pressure.\n\nOnline rankings are not used.");
}

void MpSelectCC::AfterCompetitivePopupCB(char result) {
  if (result == 1) StartNetworkPlay(2, "");
}

void MpSelectCC::AfterCasualPopupCB(char result) {
  if (result == 1) StartNetworkPlay(3, "");
}

void MpSelectCC::PrivateCB(const char* room) {
  // A name given by the caller goes straight to DoPrivateCB, which turns away only an empty one.
  // The naming rules are applied to names typed in the popup.
  if (room) {
    DoPrivateCB(room);
    return;
  }
  if (!mwin_) return;
  if (EngLayoutsIsHandheld(ENG_LAYOUT_CURRENT)) mwin_->PopupGetTextSetType_Mobile(0, 1, 1);
  // The popup works on the member buffer and gets this as its callback data, so the screen object
  // must outlive the popup.
  mwin_->PopupGetText("Enter a room name", "All players must use the same room name.", room_name_,
                      sizeof(room_name_), AfterGetPrivateRoomNameCB_Static, this);
}

void MpSelectCC::AfterGetPrivateRoomNameCB_Static(MWin*, signed char result, void* data) {
  if (data) static_cast<MpSelectCC*>(data)->AfterGetPrivateRoomNameCB(result);
}

void MpSelectCC::AfterGetPrivateRoomNameCB(char result) {
  if (result != 1) return;
  // Ends the text at index 63 at the latest, so that the checks below cannot read past the 64-byte
  // buffer.
  room_name_[sizeof(room_name_) - 1] = 0;
  char clear = 0;
  const char* refusal = MpSelectCheckRoomName(room_name_, &clear);
  if (refusal) {
    // After "ab" the next popup opens blank, since that refusal sets clear.
    if (clear) room_name_[0] = 0;
    if (mwin_) mwin_->PopupErrorMessage(refusal);
    return;
  }
  DoPrivateCB(room_name_);
}

void MpSelectCC::DoPrivateCB(const char* room) {
  if (!room || !room[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  StartNetworkPlay(10, room);
}

char MpSelectCC::StartNetworkPlay(char game_type, const char* room) {
  NetworkGame* network = host_ ? host_->GetNetworkGame() : nullptr;
  if (!network) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No network game glue for game type %d.", game_type);
    if (mwin_) mwin_->PopupMessage(DebugGetStringFromErrorNumber(NAVL));
    return 0;
  }
  // Earlier play must be gone before Setup makes its successor. room is read after this call, so
  // it must not point into the Mp being deleted, as the result of Mp::GetRoom would.
  network->RemoveNow();
  return network->Setup(game_type, room, 1);
}
