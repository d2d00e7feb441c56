// The real program from an empty data folder through its screens, with the
// pointer and the keyboard through the platform's event handling: the start
// screen, a new player with a typed name and a country, the main menu, help,
// rules and statistics, the exit question, a new game at the table, the pause screen, help from
// the table, back to the main menu with Escape (the game saved and Continue
// offered), and a change of player. Every screen it passes is saved as a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "CountryScreen.h"
#include "EngWindow.h"
#include "Game.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "HelpScreen.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MainScreen.h"
#include "PauseScreen.h"
#include "RulesScreen.h"
#include "StatsScreen.h"
#include "UserLoad.h"
#include "UserNew.h"
#include "UserScreens.h"
#include "AwardsScreens.h"
#include "UsersScreen.h"

namespace {

class ScreensWalk : public HeartsProgramWindow {
 protected:
  // Only enabled controls are pressed on this walk.
  void Press(const char* collection, const char* id) {
    MWinButton* b = Button(collection, id);
    ASSERT_NE(b, nullptr) << collection << "/" << id;
    ASSERT_TRUE(b->IsEnabled()) << id;
    HeartsProgramWindow::Press(collection, id);
  }
};

TEST_F(ScreensWalk, NewPlayerToTheTableAndBack) {
  Frames(3);
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_USERS);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  // No players yet: nothing to continue or load.
  EXPECT_FALSE(Button("Users", "Continue")->shown);
  EXPECT_FALSE(Button("Users", "Manage")->IsEnabled());
  Shot("screens_01_start.png");

  OpenNewPlayerScreen();
  if (game_->GetMWin()->PopupIsOn()) Key(SDLK_ESCAPE);  // the first-start name proposal
  Frames(2);
  Press("UserNew", "Name");
  ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
  Type("Alice");
  Frames(1);
  Shot("screens_02_name_popup.png");
  Key(SDLK_RETURN);
  Frames(8);
  ASSERT_FALSE(game_->GetMWin()->PopupIsOn());
  EXPECT_STREQ(Screens()->GetUserScreens()->GetUserNewCC()->GetName(), "Alice");
  Shot("screens_03_new_player.png");

  Press("UserNew", "Country");
  ASSERT_EQ(Current(), EngFourCharID("mCTY"));
  Shot("screens_04_country.png");
  Press("Country", "Continue");
  ASSERT_EQ(Current(), EngFourCharID("uNEW"));
  EXPECT_EQ(strlen(country_code_selected), 2u);

  Press("UserNew", "Continue");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
  EXPECT_STREQ(Button("Main", "Welcome")->GetTextP(), "Welcome, Alice.");
  EXPECT_STREQ(Button("Main", "Version")->GetTextP(), "V2.83");
  {
    // The menus stand on their baize: a point left of the buttons is green.
    const std::vector<unsigned char> px = Screenshot("screens_05_main_menu.png");
    const size_t w = static_cast<size_t>(eng_main_window_width), h = static_cast<size_t>(eng_main_window_height);
    const unsigned char* p = &px[((h / 2) * w + w / 6) * 4];
    EXPECT_GT(p[1], p[0] + 20);
    EXPECT_GT(p[1], p[2] + 10);
  }

  // Escape at the main menu asks before the program closes; Escape again
  // answers Cancel and the menu stays.
  Key(SDLK_ESCAPE);
  Frames(3);
  ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
  Shot("screens_05b_exit_question.png");
  Key(SDLK_ESCAPE);
  Frames(3);
  EXPECT_FALSE(game_->GetMWin()->PopupIsOn());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  Press("Main", "Help");
  ASSERT_EQ(Current(), HELP_SCREEN_ID);
  Shot("screens_06_help.png");
  MWinButton* back = Screens()->GetHelpCC()->GetMainWin()->GetHideButton();
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  // The rules of a new player are "Standard Hearts".
  Press("Main", "GameRules");
  ASSERT_EQ(Current(), RULES_SCREEN_ID);
  MWinButton* var = Button("Rules", "Var");
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(var->ListGetPos(), 0);
  EXPECT_TRUE(var->IsEnabled());
  Shot("screens_07_rules.png");
  back = Screens()->GetRulesCC()->GetMainWin()->GetHideButton();
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  // No finished games yet: zero games and hands, "Not enough data." over the graph.
  Press("Main", "Stats");
  ASSERT_EQ(Current(), STATS_SCREEN_ID);
  EXPECT_STREQ(Screens()->GetStatsCC()->EntryText(0, 1), "0");
  EXPECT_STREQ(Screens()->GetStatsCC()->EntryText(2, 1), "");
  Shot("screens_07b_statistics.png");
  back = Screens()->GetStatsCC()->GetMainWin()->GetHideButton();
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  // The loaded player's awards: all thirteen tasks, none earned yet.
  Press("Main", "Awards");
  ASSERT_EQ(Current(), AWARDS_SCREEN_ID);
  Frames(10);
  Shot("screens_07c_awards.png");
  {
    MWinWindow* win = game_->GetMWin()->GetWindowFromIDs("Awards", "MainWin", 0);
    ASSERT_NE(win, nullptr);
    back = win->GetHideButton();
  }
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  // The menus' background, to be seen again after the table.
  const std::vector<unsigned char> menu = Screenshot("screens_07d_main_menu.png");
  Press("Main", "NewGame");
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  ASSERT_FALSE(Screens()->AreScreensOn());
  Frames(60);
  Shot("screens_08_table.png");
  EXPECT_FALSE(game_->IsMenuBackgroundOk()) << "not held while the table shows";

  // The table's pause and help actions start the screens as the in-game menu does.
  Screens()->StartScreen(PAUSE_SCREEN_ID, -1);
  Frames(2);
  ASSERT_EQ(Current(), PAUSE_SCREEN_ID);
  Shot("screens_09_pause.png");
  Press("Pause", "Done");
  EXPECT_FALSE(Screens()->AreScreensOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_TABLE);

  Screens()->StartScreen(HELP_SCREEN_ID, -1);
  Frames(2);
  Shot("screens_10_help_at_table.png");
  back = Screens()->GetHelpCC()->GetMainWin()->GetHideButton();
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  EXPECT_FALSE(Screens()->AreScreensOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_TABLE);

  Key(SDLK_ESCAPE);
  Frames(3);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
  // The game was saved on the way: it can be continued.
  EXPECT_TRUE(Button("Main", "ContinueGame")->IsEnabled());
  const std::vector<unsigned char> back_menu = Screenshot("screens_11_back_to_main_menu.png");
  EXPECT_TRUE(game_->IsMenuBackgroundOk());
  // The background came back as it was: a band down the left edge, clear of
  // the buttons, is the same pixel for pixel.
  ASSERT_EQ(menu.size(), back_menu.size());
  const int w = eng_main_window_width, h = eng_main_window_height;
  int differing = 0;
  for (int y = h / 4; y < h * 3 / 4; y++) {
    for (int x = 0; x < w / 8; x++) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 4;
      differing += memcmp(&menu[i], &back_menu[i], 3) != 0;
    }
  }
  EXPECT_EQ(differing, 0);

  // A change of player leads back to the start screen, which now offers to
  // continue Alice without loading her by itself.
  Press("Main", "PlayerChange");
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_USERS);
  MWinButton* cont = Button("Users", "Continue");
  ASSERT_NE(cont, nullptr);
  EXPECT_TRUE(cont->shown);
  EXPECT_STREQ(cont->GetTextP(), "Continue Player: Alice");
  EXPECT_TRUE(Button("Users", "Manage")->IsEnabled());
  EXPECT_EQ(Screens()->GetUserScreens()->GetUserLoadCC()->GetNumUsers(), 1);
  Frames(5);
  EXPECT_EQ(Current(), EngFourCharID("uUSR"));
  Shot("screens_12_start_with_player.png");

  // The new player screen keeps the name typed earlier; continuing with it
  // must not replace Alice's profile.
  OpenNewPlayerScreen();
  EXPECT_STREQ(Screens()->GetUserScreens()->GetUserNewCC()->GetName(), "Alice");
  Press("UserNew", "Continue");
  EXPECT_EQ(Current(), EngFourCharID("uNEW"));
  EXPECT_TRUE(game_->GetMWin()->PopupIsOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_USERS);
  Shot("screens_13_player_exists.png");
  Key(SDLK_RETURN);
  Frames(3);
  // Back leads through the account choice it came from.
  Press("UserNew", "Back");
  ASSERT_EQ(Current(), EngFourCharID("aNSL"));
  Press("AccNewSel", "Back");
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Press("Users", "Continue");
  EXPECT_EQ(Current(), MAIN_SCREEN_ID);
}

}  // namespace
