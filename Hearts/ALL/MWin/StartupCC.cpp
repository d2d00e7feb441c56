/*
 * Builds the start-up options page from a table of rows and ties its two choices straight to the
 * settings they change. Adding the rows creates the buttons and fills controls_; StartingCB then
 * gives the choices their word lists and variables, so it has to run after the rows are added and
 * skips a choice it cannot find. ButtonsCallback handles what is left: the info popup, saving the
 * start-up settings and leaving the page.
 */
#include "StartupCC.h"

#include "EngDebug.h"
#include "EngLanguages.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "Resolution.h"
#include "ScreenLayout.h"
#include "UserInfo.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
const MWinTextAlign R = MWIN_ALIGN_RIGHT, C = MWIN_ALIGN_CENTRE;

// The rows stand in the order of the enum in StartupCollectionController, because Control() uses
// the enum value as an index into controls_. Across a row the gaps are 4 units: a label from
// 108.14 with width 239.86 ends at 348, and its choice begins at 352.
const ScreenLayoutRow kRows[StartupCollectionController::kNumControls] = {
    {"Bg", MWIN_BT_STATIC, "Back1", "", 101, 173, 438, 83, C, 0, 0, nullptr, 0},
    {"AlwaysStartText", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", "Always Start With Current Player", 108.14f, 185, 239.86f,
     25, R, 0, 0, nullptr, 0},
    {"AlwaysStart", MWIN_BT_CHOICE, "MWIN_TEXBUT_DEFAULT", " ", 352, 185, 154, 25, C, 0, 0, nullptr, 0},
    {"AlwaysStartInfo", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "?", 510, 185, 19, 25, C, 0, 0, nullptr, 0},
    {"ShowResWinText", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", "Startup Window", 108.14f, 216, 239.86f, 25, R, 0, 0,
     nullptr, 0},
    {"ShowResWin", MWIN_BT_CHOICE, "MWIN_TEXBUT_DEFAULT", " ", 352, 216, 178, 25, C, 0, 0, nullptr, 0},
};

}  // namespace

char StartupCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "Startup");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (MainWin && !AddMainWinWindowButtonsToWindowNormal(MainWin)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  }
  return 1;
}

void StartupCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

char StartupCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  return ScreenLayoutAddRows(window, kRows, kNumControls, &kStyle, controls_);
}

// Puts the same rows into a window made elsewhere. The cast is unchecked, so c must really be a
// StartupCollectionController.
char StartupCollectionController::AddPageControls(MWinCollectionController* c, MWinWindow* window) {
  return static_cast<StartupCollectionController*>(c)->AddMainWinWindowButtonsToWindowNormal(window);
}

StartupCC::StartupCC(MWinScreens* screens, const OptionPageHooks* hooks) : hooks_(hooks) { SetScreens(screens); }

void StartupCC::StartingCB(void*) {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (MWinButton* b = Control(AlwaysStart)) {
    // The button may sit in a window that CreateCollection did not make, so MainWin is taken from
    // the button; the hide button test in ButtonsCallback depends on it.
    MainWin = b->GetWindow();
    b->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
    if (o) {
      b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->always_start), 0);
    } else {
      DebugErrorAlt("UserOptions *Game::GetUserOptions(char)", "No user options");
    }
  }
  if (MWinButton* b = Control(ShowResWin)) {
    b->ChoiceSetStringsLanguageToken(2, "Common_OffOnList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&resolution.show_startup_window), 0);
  }
  OptionsControlMoveButtons(game_, Control(Bg));
}

char StartupCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == Control(AlwaysStartInfo)) {
    AlwaysStartInfoCB();
  } else if (button == Control(ShowResWin)) {
    // The choice is bound to resolution.show_startup_window, so no value is copied here and only
    // the saving remains.
    ResolutionSaveSettings();
  } else if (MainWin && MainWin->GetHideButton() && button == MainWin->GetHideButton()) {
    if (hooks_) hooks_->Call(hooks_->help_done);
  } else {
    return 0;
  }
  return 1;
}

void StartupCC::AlwaysStartInfoCB() {
  if (!mwin_) return;
  mwin_->PopupMessage(EngLanguagesGetString("Startup_AlwaysStartWithCurrentPlayer"),
                      EngLanguagesGetString("Startup_AlwaysStartWithCurrentPlayerMessage"));
}
