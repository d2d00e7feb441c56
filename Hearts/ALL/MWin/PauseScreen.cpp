/*
 * Builds the pause window's two buttons and closes the screen when the player presses Resume.
 * CreateCollection stores the pointers that ButtonsCallback compares.
 */
#include "PauseScreen.h"

#include "EngDebug.h"
#include "HeartsLayout.h"
#include "HelpScreen.h"

char PauseCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Pause", &spec, this, &collection_);
  if (!MainWin) return 0;
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_CENTRE};
  Done = HeartsAddStyledButton(MainWin, "Done", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Resume", 264, 302, 112, 30,
                               &style);
  Bg = HeartsAddStyledButton(MainWin, "Bg", MWIN_BT_PUSH, "Back1", "GAME PAUSED", 167, 178, 306, 124, &style);
  return Done && Bg ? 1 : 0;
}

// Only forgets the pointers; nothing is freed here.
void PauseCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Done = nullptr;
  Bg = nullptr;
  Box = nullptr;
}

PauseCC::PauseCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

// The null test comes first because Done is itself null until the window is built, and a null
// button would match it.
char PauseCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (button && button == Done) {
    HelpDoneCB(game_);
    return 1;
  }
  return 0;
}
