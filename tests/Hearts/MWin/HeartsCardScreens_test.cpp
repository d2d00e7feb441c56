// The card screens in the game's screen set: registered between the players'
// and the awards screens, the decks screen hosted as the options' Decks page,
// and the host bound to the table's card loader and the loaded player's
// records, bound again when the player changes and never left pointing into
// an unloaded player's record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CardsDeckChoice.h"
#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsCardScreens.h"
#include "HeartsDeck.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinTestRoot.h"
#include "Program.h"
#include "Resolution.h"
#include "UserClass.h"

namespace {

class HeartsCardScreensTest : public ::testing::Test {
 protected:
  HeartsCardScreensTest() {
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", data_.path().c_str(), 1);
    game_.reset(new Game(&program_, "Test", 0));
    screens_ = static_cast<HeartsScreens*>(game_->GetScreens());
    cards_ = screens_->GetCardScreens();
  }
  int IndexOf(const char* id) {
    int index = -1;
    const euint v = (euint(euint(id[0]) << 24) | euint(id[1]) << 16 | euint(id[2]) << 8 | euint(id[3]));
    if (!screens_->GetEngScreens()->GetScreenFromID(v, &index)) return -1;
    return index;
  }
  // True when p lies inside the record [base, base + size).
  static bool Inside(const void* p, const void* base, size_t size) {
    const char* c = static_cast<const char*>(p);
    const char* b = static_cast<const char*>(base);
    return c >= b && c < b + size;
  }

  TempDir data_;
  MWinTestRoot root_;
  Program program_;
  std::unique_ptr<Game> game_;
  HeartsScreens* screens_ = nullptr;
  HeartsCardScreens* cards_ = nullptr;
};

TEST_F(HeartsCardScreensTest, RegisteredBetweenThePlayersAndTheAwardsScreens) {
  game_->GetMWin()->Startup();
  game_->GetMWin()->GetFonts()->AddUserFontPointer("Main", &root_.font);
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  const char* ordered[] = {"uNEW", "mCTY", "cDEK", "cDGN", "cPRT", "cPUB", "mTRO"};
  int last = -1;
  for (const char* id : ordered) {
    const int index = IndexOf(id);
    EXPECT_GT(index, last) << id;
    last = index;
  }
  // The decks screen is also the options screen's Decks page.
  const OptionsPage* page = screens_->GetOptionsCC()->GetPage(OPTIONS_DECKS);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->controller, cards_->GetRegistrar()->GetDecks());
  EXPECT_EQ(page->add_controls, &DecksCC::AddPageControls);
  EXPECT_EQ(page->done, &DecksCC::PageDone);
  EXPECT_EQ(page->render_in_menus, page->controller);
  EXPECT_EQ(page->render_in_game, page->controller);
}

TEST_F(HeartsCardScreensTest, TheHostFollowsTheLoadedPlayer) {
  UserClass* user = game_->GetUser();
  ASSERT_NE(user, nullptr);
  cards_->Rebind();
  const CardsScreensHost* host = cards_->GetHost();
  HeartsDeck* deck = game_->GetHearts()->GetCardDeck();
  ASSERT_NE(deck, nullptr);
  // The table's own loader, the start-up quality and the game's stage byte.
  EXPECT_EQ(host->lc, deck->GetLoader());
  EXPECT_EQ(host->texture_quality, &resolution.card_tex_quality);
  EXPECT_EQ(reinterpret_cast<const void*>(host->game_state), game_->GetStageByte());
  ASSERT_NE(host->options_screen_done, nullptr);
  EXPECT_EQ(host->context, game_.get());

  // No player: a new player's settings, nothing inside the empty record.
  const UserInfo* info = user->GetInfo();
  const void* pointers[] = {host->lc->GetOptions(), host->decks_page, host->four_colour, host->edit_selection,
                            host->picture_folder, host->print, host->editor};
  for (const void* p : pointers) EXPECT_FALSE(Inside(p, info, sizeof(UserInfo)));
  EXPECT_EQ(host->lc->GetOptions()->deck_desktop, 1);

  // A player is loaded: the next screen change binds their records.
  ASSERT_EQ(user->CreateNewUser("Bob", "", 0), 1);
  UserOptions* o = user->GetOptions();
  o->decks.deck_desktop = 2;
  screens_->ResetExtraVars();
  EXPECT_EQ(host->lc, deck->GetLoader());
  EXPECT_EQ(host->lc->GetOptions(), &o->decks);
  EXPECT_EQ(DecksGetCurDeckNum(host->lc), 2);
  EXPECT_EQ(host->decks_page, &o->decks_list);
  EXPECT_EQ(host->four_colour, &o->decks.four_colour);
  EXPECT_EQ(host->edit_selection, &o->deckgen_element);
  EXPECT_EQ(host->picture_folder, o->photo_folder);
  EXPECT_EQ(host->print, &o->print);
  EXPECT_EQ(host->editor, o->deckgen.editor);

  // Unloaded (changing players): back to the defaults, not the cleared record.
  user->Unload();
  screens_->ResetExtraVars();
  for (const void* p : {static_cast<const void*>(host->lc->GetOptions()), static_cast<const void*>(host->decks_page),
                        static_cast<const void*>(host->print)}) {
    EXPECT_FALSE(Inside(p, info, sizeof(UserInfo)));
  }
  EXPECT_EQ(host->lc->GetOptions()->deck_desktop, 1);
}

// Shift+D asks whether the player's deck is one of their own: a standard
// deck is not; a number past the list is not either.
TEST_F(HeartsCardScreensTest, OwnDeckQuestionUsesThePlayersDeck) {
  UserClass* user = game_->GetUser();
  ASSERT_EQ(user->CreateNewUser("Ann", "", 0), 1);
  user->GetOptions()->decks.deck_desktop = 0;
  EXPECT_EQ(HeartsCardScreensIsCurrentDeckOwn(game_.get()), 0);
  user->GetOptions()->decks.deck_desktop = 500;
  EXPECT_EQ(HeartsCardScreensIsCurrentDeckOwn(game_.get()), 0);
  // The exits need a deck screen that saved a stage: none did, so nothing changes.
  game_->SetStage(GAME_STAGE_DECKS);
  HeartsCardScreensExitDeckScreens(game_.get(), GAME_STAGE_DECKS);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_DECKS);
}

}  // namespace
