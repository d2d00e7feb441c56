// A game whose screens run over a temporary data folder with the player
// "Ann" made and the main menu showing, for tests of the game's own screens.
#pragma once

#include "../../Multi_Engine/Modules/ModulesTestFolder.h"
#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinTestRoot.h"
#include "Program.h"
#include "UserClass.h"

class HeartsMenusTest : public ModulesDataFolderTest {
 protected:
  HeartsMenusTest() : game_(&program_, "Test", 0) {
    mwin_ = game_.GetMWin();
    mwin_->Startup();
    mwin_->GetFonts()->AddUserFontPointer("Main", &root_.font);
    mwin_->PopupSetupTexturesAndFonts("", "", "Main", "", "Main");
    screens_ = static_cast<HeartsScreens*>(game_.GetScreens());
  }
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    MakeDirs(Users(""));
    ASSERT_TRUE(game_.GetUser()->CreateNewUser("Ann", "GB", 0));
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    game_.SetStage(GAME_STAGE_MENUS);
    screens_->StartScreen(MAIN_SCREEN_ID, -1);
  }
  void TearDown() override {
    screens_->End(0);
    screens_->RemoveAllScreens();
    ModulesDataFolderTest::TearDown();
  }

  MWinTestRoot root_;
  Program program_;
  Game game_;
  MWin* mwin_ = nullptr;
  HeartsScreens* screens_ = nullptr;
};
