// The real program's options screen from the main menu: Options opens it on
// the General page, the category choice switches to Display and then to the
// keys list, and Back returns to the main menu; About opens and returns the same way; at the
// table the O key opens the options and Back returns to play. Each step is
// saved as a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "EngWindow.h"
#include "Game.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "OptionsCC.h"

namespace {

class OptionsWalk : public HeartsProgramWindow {
 protected:
  // Bright (text) pixels of a screenshot inside a band of window rows.
  int Bright(const std::vector<unsigned char>& px, float top, float bottom) {
    const int w = eng_main_window_width;
    int n = 0;
    for (int y = static_cast<int>(top * eng_main_window_y_ratio); y < static_cast<int>(bottom * eng_main_window_y_ratio);
         y++) {
      for (int x = 0; x < w; x++) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        n += p[0] + p[1] + p[2] > 600;
      }
    }
    return n;
  }
};

TEST_F(OptionsWalk, OptionsFromTheMainMenuGeneralThenDisplayThenBack) {
  ASSERT_NO_FATAL_FAILURE(NewPlayerToMainMenu("Carol"));

  Press("Main", "Options");
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  OptionsCC* options = Screens()->GetOptionsCC();
  ASSERT_EQ(OptionsCCGet(), options);
  MWinButton* type = options->GetType();
  ASSERT_NE(type, nullptr);
  // A new player starts on the General page: its sound controls are in the window.
  EXPECT_EQ(type->ChoiceGetSel(), OPTIONS_MAIN);
  EXPECT_TRUE(options->IsCurrentMenuTypeGeneral());
  EXPECT_STREQ(options->GetMainWin()->GetTitleText(), options->GetTypeTitle(OPTIONS_MAIN));
  EXPECT_NE(Button("Options", "CardSounds"), nullptr);
  const std::vector<unsigned char> general = Screenshot("options_walk_1_general.png");
  EXPECT_GT(Bright(general, 60, 440), 500);

  // The Display entry of the choice.
  const Dimension t = *type->GetActualArea();
  ClickAt(t.x + type->ChoiceGetItemWidth(0) + type->ChoiceGetItemWidth(1) / 2, t.y + t.height / 2);
  EXPECT_EQ(type->ChoiceGetSel(), OPTIONS_DISPLAY);
  EXPECT_FALSE(options->IsCurrentMenuTypeGeneral());
  EXPECT_STREQ(options->GetMainWin()->GetTitleText(), options->GetTypeTitle(OPTIONS_DISPLAY));
  EXPECT_EQ(Button("Options", "CardSounds"), nullptr);
  const std::vector<unsigned char> display = Screenshot("options_walk_2_display.png");
  EXPECT_GT(Bright(display, 60, 440), 500);
  EXPECT_NE(general, display);

  // The Keys entry: the keys list, named as on this system, under the choice.
  float x = t.x;
  for (int i = 0; i < OPTIONS_KEYS; i++) x += type->ChoiceGetItemWidth(i);
  ClickAt(x + type->ChoiceGetItemWidth(OPTIONS_KEYS) / 2, t.y + t.height / 2);
  EXPECT_EQ(type->ChoiceGetSel(), OPTIONS_KEYS);
  EXPECT_STREQ(options->GetMainWin()->GetTitleText(), options->GetTypeTitle(OPTIONS_KEYS));
  MWinButton* fullscreen = Button("Options", "FullscreenKey");
  ASSERT_NE(fullscreen, nullptr);
  EXPECT_STREQ(fullscreen->GetTextP(), "Ctrl + F");
  EXPECT_GT(Bright(Screenshot("options_walk_2b_keys.png"), 60, 440), 500);

  MWinButton* back = options->GetMainWin()->GetHideButton();
  ASSERT_NE(back, nullptr);
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  EXPECT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
  Screenshot("options_walk_3_main_menu.png");

  // About opens over the menus and its Back returns to the main menu.
  Press("Main", "About");
  ASSERT_EQ(Current(), ABOUT_SCREEN_ID);
  EXPECT_GT(Bright(Screenshot("options_walk_4_about.png"), 40, 130), 200);
  MWinWindow* about = game_->GetMWin()->GetButtonFromIDs("About", "MainWin", "Title", 0)->GetWindow();
  ASSERT_NE(about->GetHideButton(), nullptr);
  back = about->GetHideButton();
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  EXPECT_EQ(Current(), MAIN_SCREEN_ID);

  // At the table the O key opens the options over the game; Back returns to play.
  Press("Main", "NewGame");
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  ASSERT_FALSE(Screens()->AreScreensOn());
  Frames(20);
  Key(SDLK_o);
  Frames(3);
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  // It reopens on the page last shown: the keys list, centred over the table.
  EXPECT_STREQ(options->GetMainWin()->GetTitleText(), options->GetTypeTitle(OPTIONS_KEYS));
  Screenshot("options_walk_5_at_table.png");
  back = options->GetMainWin()->GetHideButton();
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
  EXPECT_FALSE(Screens()->AreScreensOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
}

}  // namespace
