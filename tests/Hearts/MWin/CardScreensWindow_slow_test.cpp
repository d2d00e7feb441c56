// The card screens in the real program: the options' Decks category in the
// menus; at the table the O key opens the options on it, the decks screen
// over the game (stage 4),
// another card back and another deck are chosen, and Back returns to play
// with the table's cards drawn from the new deck and back. A deck of the
// player's own made with New opens the deck generator; back at the table
// Shift+D opens it again on that deck, and in the menus the page's Edit opens
// it and its Back returns to the page. Each step is saved as a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "CardsDeckChoice.h"
#include "CardsScreens.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"
#include "Game.h"
#include "HeartsCardScreens.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinColour.h"
#include "MWinScrollbar.h"
#include "ModuleLayouts.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "UserClass.h"

namespace {

class CardScreensWalk : public HeartsProgramWindow {
 protected:
  // Shift+D: the key with Shift held, read from the key table on the next tick.
  void ShiftD() {
    Key(SDLK_d, KMOD_LSHIFT);
    Frames(3);
  }
  // Pixels of a screenshot in a band of rows (640 x 480 layout units) that
  // are clearly blue: the "Back Blue" card backs.
  int Blue(const std::vector<unsigned char>& px, float top, float bottom) {
    const int w = eng_main_window_width;
    int n = 0;
    for (int y = static_cast<int>(top * eng_main_window_y_ratio);
         y < static_cast<int>(bottom * eng_main_window_y_ratio); y++) {
      for (int x = 0; x < w; x++) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        n += p[2] > p[0] + 40 && p[2] > p[1] + 20;
      }
    }
    return n;
  }
  // Runs f on every pixel of a screenshot inside a control, 4 units in from
  // its edges.
  template <typename F>
  void ForPixels(const std::vector<unsigned char>& px, MWinButton* control, F f) {
    ASSERT_NE(control, nullptr);
    const Dimension* a = control->GetActualArea();
    const int w = eng_main_window_width;
    for (int y = static_cast<int>((a->y + 4) * eng_main_window_y_ratio);
         y < static_cast<int>((a->y + a->height - 4) * eng_main_window_y_ratio); y++) {
      for (int x = static_cast<int>((a->x + 4) * eng_main_window_x_ratio);
           x < static_cast<int>((a->x + a->width - 4) * eng_main_window_x_ratio); x++) {
        f(&px[(static_cast<size_t>(y) * w + x) * 4]);
      }
    }
  }
  DeckOptionsNew* PlayerDecks() { return &game_->GetUser()->GetOptions()->decks; }
  LoadCards* TableLoader() { return game_->GetHearts()->GetCardDeck()->GetLoader(); }
};

TEST_F(CardScreensWalk, DecksPageOverTheTableThenOwnDeckInTheGenerator) {
  ASSERT_NO_FATAL_FAILURE(NewPlayerToMainMenu("Dora"));
  // The table's loader edits the loaded player's own record.
  ASSERT_EQ(TableLoader()->GetOptions(), PlayerDecks());
  const int first_deck = PlayerDecks()->deck_desktop;
  ASSERT_NE(PlayerDecks()->back_desktop, 7);

  // From the main menu the Decks page shows the deck in use; the menus keep their stage.
  Press("Main", "Options");
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  OptionsCC* options = Screens()->GetOptionsCC();
  ASSERT_NE(options->GetType(), nullptr);
  Choose(options->GetType(), OPTIONS_DECKS);
  ASSERT_TRUE(options->IsCurrentMenuTypeDecks());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
  DecksCC* decks = Screens()->GetCardScreens()->GetRegistrar()->GetDecks();
  EXPECT_TRUE(decks->GetPreview(0)->IsOk()) << "the sample fan of the deck in use";
  Screenshot("card_screens_0_decks_page_in_menus.png");
  PressBack(options->GetMainWin());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_FALSE(decks->GetPreview(0)->IsOk()) << "freed when the page is left";

  Press("Main", "NewGame");
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  Frames(100);  // the deal lands
  const std::vector<unsigned char> before = Screenshot("card_screens_1_table.png");

  // O opens the options over the game on the Decks page used last: the decks
  // screen over the game.
  Key(SDLK_o);
  Frames(3);
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  ASSERT_TRUE(options->IsCurrentMenuTypeDecks());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_DECKS);
  EXPECT_TRUE(decks->GetPreview(0)->IsOk()) << "the sample fan of the deck in use";
  ASSERT_NE(Button("Options", "Deck"), nullptr);
  EXPECT_FALSE(Button("Options", "Edit")->IsEnabled());  // a standard deck
  Screenshot("card_screens_2_decks_page.png");

  // The card-back page: the blue back.
  Choose(Button("Options", "Set"), 1);
  ASSERT_EQ(game_->GetUser()->GetOptions()->decks_list, 1);
  Press("Options", "Card8");
  EXPECT_EQ(PlayerDecks()->back_desktop, 7);
  {
    // The frame around the chosen back surrounds it where the page now is.
    const Dimension* card = Button("Options", "Card8")->GetActualArea();
    const Dimension* frame = Button("Options", "CardSel")->GetActualArea();
    EXPECT_LT(frame->x, card->x);
    EXPECT_LT(frame->y, card->y);
    EXPECT_GT(frame->x + frame->width, card->x + card->width);
    EXPECT_GT(frame->y + frame->height, card->y + card->height);
  }
  Screenshot("card_screens_3_backs_page.png");

  // The deck page again: another standard deck from the list.
  Choose(Button("Options", "Set"), 0);
  MWinButton* list = Button("Options", "Deck");
  const Dimension l = *list->GetActualArea();
  const int other = first_deck == 2 ? 0 : 2;  // "Large Index" unless it is in use
  ClickAt(l.x + l.width / 3, l.y + (other + 0.5f) * l.height / 6);  // six rows a page
  EXPECT_EQ(PlayerDecks()->deck_desktop, other);
  Screenshot("card_screens_4_other_deck.png");

  // Back: the deck is applied and play goes on with it.
  PressBack(options->GetMainWin());
  EXPECT_FALSE(Screens()->AreScreensOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  EXPECT_STREQ(game_->GetHearts()->GetCardDeck()->GetDeckName(),
               TableLoader()->GetCards()->DecksGetDeckNameDesktop(other));
  Frames(3);
  const std::vector<unsigned char> after = Screenshot("card_screens_5_table_new_deck.png");
  // The other seats' cards show their backs in the upper half of the table.
  EXPECT_LT(Blue(before, 20, 240), 200);
  EXPECT_GT(Blue(after, 20, 240), 2000);

  // A standard deck: Shift+D does nothing.
  ShiftD();
  EXPECT_FALSE(Screens()->AreScreensOn());

  // A deck of the player's own: New on the Decks page, named, opens the generator.
  Key(SDLK_o);
  Frames(3);
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  ASSERT_TRUE(options->IsCurrentMenuTypeDecks()) << "the options reopen on the page last used";
  LogReset();
  Press("Options", "New");
  ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
  Type("Dora Deck");
  Key(SDLK_RETURN);
  Frames(3);
  ASSERT_EQ(Current(), CARDS_DECKGEN_SCREEN_ID);
  EXPECT_FALSE(LogContains("Alpha not supported yet"));
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_DECKGEN);
  const int own = PlayerDecks()->deck_desktop;
  EXPECT_GE(own, DecksGetNumDecks(TableLoader(), 1));
  EXPECT_STREQ(TableLoader()->GetCards()->DecksGetDeckNameDesktop(own), "Dora Deck");
  const std::vector<unsigned char> generator = Screenshot("card_screens_6_generator_new_deck.png");
  {
    // The preview of the four of spades shows its pips as the deck makes
    // them, black on the card, not tinted by the screen behind it; a new
    // deck's king has the standard figure.
    MWinButton* four = Button("DeckGen", "CardBigPic1");
    ASSERT_NE(four, nullptr);
    int dark = 0, green = 0;
    ForPixels(generator, four, [&](const unsigned char* p) {
      dark += p[0] + p[1] + p[2] < 150;
      green += p[1] > p[0] + 40;
    });
    EXPECT_GT(dark, 200) << "black pips";
    EXPECT_EQ(green, 0) << "nothing of the green screen shows through the card";
    int red = 0, colours = 0;
    ForPixels(generator, Button("DeckGen", "CardBigPic4"), [&](const unsigned char* p) {
      red += p[0] > 150 && p[1] < 90;
      colours += (p[2] > 120 && p[0] < 100) || (p[0] > 180 && p[1] > 150 && p[2] < 90);
    });
    EXPECT_GT(red, 100) << "the king of hearts' pips";
    EXPECT_GT(colours, 100) << "the king's figure in its blue and gold";
  }
  DeckGenCC* gen = Screens()->GetCardScreens()->GetRegistrar()->GetDeckGen();
  {
    // The suits' colour pickers edit the deck: a new hue for the hearts
    // regenerates the previews with it.
    Button("DeckGen", "EditSet")->ChoiceSetSel(3, 1);
    MWinColour* hearts = ModuleColourPicker(Button("DeckGen", "HeartsCol"));
    ASSERT_NE(hearts, nullptr) << "the hearts colour is a colour picker";
    CardsGenSettings* settings = TableLoader()->GetCards()->DecksGetCurrentSettings();
    const float red_before = settings->hearts_col[0];
    const int regenerations = gen->GetRegenerations();
    hearts->GetScrollbar(0)->SetPosDouble(100.0, 0, 0, 1);  // a blue hue
    EXPECT_LT(settings->hearts_col[0], red_before - 0.3f) << "the hue moved the colour";
    EXPECT_GT(settings->hearts_col[2], settings->hearts_col[0]);
    EXPECT_GT(gen->GetRegenerations(), regenerations) << "the previews follow";
    Screenshot("card_screens_6b_generator_suit_colour.png");
  }
  PressBack(gen->GetMainWin());
  EXPECT_FALSE(Screens()->AreScreensOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  Screenshot("card_screens_7_table_own_deck.png");

  // Shift+D at the table: the generator on the own deck, over the game.
  ShiftD();
  ASSERT_EQ(Current(), CARDS_DECKGEN_SCREEN_ID);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_DECKGEN);
  EXPECT_EQ(PlayerDecks()->deck_desktop, own);
  Screenshot("card_screens_8_shift_d_generator.png");
  PressBack(gen->GetMainWin());
  EXPECT_FALSE(Screens()->AreScreensOn());
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_TABLE);

  // In the menus Edit opens the generator from the Decks page and its Back
  // returns to the page.
  Key(SDLK_ESCAPE);
  Frames(3);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  Press("Main", "Options");
  ASSERT_TRUE(options->IsCurrentMenuTypeDecks());
  ASSERT_TRUE(Button("Options", "Edit")->IsEnabled());
  Press("Options", "Edit");
  ASSERT_EQ(Current(), CARDS_DECKGEN_SCREEN_ID);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_DECKGEN);
  PressBack(gen->GetMainWin());
  EXPECT_EQ(Current(), OPTIONS_SCREEN_ID);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
  EXPECT_TRUE(options->IsCurrentMenuTypeDecks());
  PressBack(options->GetMainWin());
  EXPECT_EQ(Current(), MAIN_SCREEN_ID);
}

// The Decks page's sample fan on a 4:3 and on a wide window: the fan keeps
// its shape (its width to its height on the screen) and stays inside its
// black box.
class DecksPageFan : public CardScreensWalk, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  DecksPageFan() {
    window_width_ = GetParam().first;
    window_height_ = GetParam().second;
  }
};

TEST_P(DecksPageFan, KeepsItsShapeInsideItsBox) {
  ASSERT_NO_FATAL_FAILURE(NewPlayerToMainMenu("Dora"));
  Press("Main", "Options");
  OptionsCC* options = Screens()->GetOptionsCC();
  Choose(options->GetType(), OPTIONS_DECKS);
  ASSERT_TRUE(options->IsCurrentMenuTypeDecks());
  char name[64];
  snprintf(name, sizeof(name), "decks_page_fan_%dx%d.png", window_width_, window_height_);
  const std::vector<unsigned char> px = Screenshot(name);

  // The cards' white faces, searched across the window in the box's rows.
  const int w = eng_main_window_width, h = eng_main_window_height;
  int left = w, right = -1, top = h, bottom = -1;
  const Dimension* box = Button("Options", "CardsBg")->GetActualArea();
  const int box_top = static_cast<int>(box->y * eng_main_window_y_ratio);
  const int box_bottom = static_cast<int>((box->y + box->height) * eng_main_window_y_ratio);
  for (int y = box_top - 20; y < box_bottom + 20; y++) {
    for (int x = 0; x < w; x++) {
      const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      if (p[0] > 225 && p[1] > 225 && p[2] > 215) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GT(right, left) << "the fan is drawn";
  EXPECT_GE(left, static_cast<int>(box->x * eng_main_window_x_ratio));
  EXPECT_LE(right, static_cast<int>((box->x + box->width) * eng_main_window_x_ratio));
  EXPECT_GE(top, box_top);
  EXPECT_LE(bottom, box_bottom);
  const float shape = static_cast<float>(right - left) / static_cast<float>(bottom - top);
  EXPECT_NEAR(shape, 1.4f, 0.08f) << "the fan's width to its height";
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, DecksPageFan,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 800)));

}  // namespace
