/*
 * Turns keys and menu choices into calls on the host, and keeps nothing of its own but the host
 * pointer. HandleAccelerators takes keys from the engine's key table and passes them to the public
 * action methods. Actions that open a screen go through GuiOk first, which reports a missing GUI
 * root and stops them. ReturnToMainMenu works inwards, from popup to deck screens to other
 * screens, and only then decides by the stage whether a game has to be paused or saved.
 */
#include "GameMenu.h"

#include "EngDebug.h"
#include "EngWindow.h"

namespace {
const int kStageMenus = 2;
const int kStageTable = 3;
const int kStageDecks = 4;
const int kStageDeckGen = 5;
// Sets 0 to 8 cannot be edited; EditSetCB takes this number and up.
const int kFirstOwnSet = 9;
}  // namespace

GameMenu::GameMenu(GameMenuHost* host) : host_(host) {
  if (!host_) DebugErrorAlt(__PRETTY_FUNCTION__, "No game");
}

char GameMenu::TakeKey(int key) {
  if (eng_key_down[key] < 2) return 0;
  eng_key_down[key] = 0;
  return 1;
}

char GameMenu::GuiOk() {
  if (host_ && host_->HasGuiRoot()) return 1;
  DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  return 0;
}

void GameMenu::StartScreen(euint id) {
  if (!GuiOk()) return;
  if (host_->AreScreensOn()) host_->EndScreens();
  host_->StartScreen(id);
}

void GameMenu::StartIfScreensOff(euint id) {
  if (!GuiOk()) return;
  if (!host_->AreScreensOn()) StartScreen(id);
}

void GameMenu::GotoOrStart(euint id) {
  if (!GuiOk()) return;
  if (host_->AreScreensOn()) {
    host_->GotoScreen(id);
  } else {
    StartScreen(id);
  }
}

void GameMenu::HandleAccelerators() {
  if (!host_) return;
  // The table's keys work before the program has its GUI root; the screens
  // they open need it and say so.
  if (host_->HasGuiRoot() && host_->AreScreensOn()) return;
  // Command is tested before Shift and both branches return, so a digit that picks a board never
  // moves the camera as well.
  if (eng_key_down[GAME_MENU_KEY_COMMAND] >= 2) {
    for (int k = 1; k <= 10; k++) {
      // Key 1 gives index 0; the tenth key is 0 (10 % 10) and gives index 9.
      const int key = '0' + (k % 10);
      if (TakeKey(key)) BoardsCB(static_cast<char>(k - 1));
    }
    return;
  }
  if (eng_key_down[GAME_MENU_KEY_SHIFT] >= 2) {
    if (TakeKey('D')) EditDeckCB();
    if (TakeKey('B')) EditSetCB();
    return;
  }
  for (int k = 1; k <= 10; k++) {
    const int key = '0' + (k % 10);
    if (TakeKey(key)) CameraCB(static_cast<char>(k - 1));
  }
  if (TakeKey('O')) OptionsCB();
  if (TakeKey(GAME_MENU_KEY_ESCAPE)) ReturnToMainMenu();
}

void GameMenu::BoardsCB(char n) {
  if (!host_) return;
  if (n == 'c') {
    host_->PauseGameClock();
    SetsCB();
    return;
  }
  // The tenth digit key asks for set 9, which is ignored when the host has nine sets or fewer.
  if (n < 0 || n >= host_->GetNumDesktopSets()) return;
  host_->SetDesktopSet(n);
}

void GameMenu::CameraCB(char n) {
  if (!host_ || n < 0) return;
  if (n == 10) {
    StartScreen(_CAMERAS_SCREEN_ID);
  } else {
    host_->SetCamera(n);
  }
  // Reported for the opened cameras screen too, not only for a chosen camera.
  host_->CameraChanged();
}

void GameMenu::EditDeckCB() {
  if (!GuiOk()) return;
  if (host_->IsCurrentDeckOwn() && !host_->AreScreensOn() && !host_->IsPopupOn() &&
      host_->GetStage() == kStageTable) {
    StartScreen(_DECK_GEN_SCREEN_ID);
  }
}

void GameMenu::EditSetCB() {
  if (!GuiOk()) return;
  const int set = host_->GetCurrentSet();
  if (!host_->AreScreensOn() && !host_->IsPopupOn() && host_->GetStage() == kStageTable && set >= kFirstOwnSet &&
      set < host_->GetNumDesktopSets()) {
    StartScreen(_SET_EDITOR_SCREEN_ID);
  }
}

void GameMenu::OptionsCB() {
  if (!GuiOk()) return;
  if (host_->AreScreensOn()) {
    host_->GotoScreen(_GENERAL_SCREEN_ID);
  } else {
    StartScreen(_OPTIONS_SCREEN_ID);
  }
}

void GameMenu::ReturnToMainMenu() {
  if (!host_) return;
  const char gui = host_->HasGuiRoot();
  if (!gui) DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  if (gui && host_->IsPopupOn()) host_->ClosePopup();
  int stage = host_->GetStage();
  if (stage == kStageDeckGen || stage == kStageDecks) {
    host_->ExitDeckScreens(stage);
    // The deck screens put back the stage they found: a game in play is
    // saved below like one left from the table.
    stage = host_->GetStage();
  }
  if (gui && host_->AreScreensOn()) host_->EndScreens();
  if (stage == kStageTable) {
    if (host_->IsNetworkGame()) {
      // A network game takes its own way out: nothing is saved as a local game, the game type
      // stays, and the main screen is not started from here.
      host_->SetStage(kStageMenus);
      host_->PauseNetworkGame(host_->IsGameOver());
      return;
    }
    host_->SaveLocalGame();
  }
  host_->SetLocalGameType();
  host_->SetStage(kStageMenus);
  host_->StartScreen(_MAIN_SCREEN_ID);
}

void GameMenu::NewCB(char type) {
  if (!host_) return;
  host_->SetStage(kStageTable);
  host_->NewGame(type);
}

void GameMenu::QuitCB() {
  if (host_) host_->CloseProgram();
}
