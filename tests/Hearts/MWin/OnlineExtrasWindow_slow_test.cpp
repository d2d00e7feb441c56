// The online extras in the real program, against the web service: a deck of
// the player's own sent from the Decks page's Upload (the service decodes
// what arrived), the other-games screen from the main menu with its stepping
// kept in the player's record, and a league created on the tournament
// screens. Each screen is saved as build/screenshots/online_*.png.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Account.h"
#include "CardsScreens.h"
#include "EngTestWebService.h"
#include "Game.h"
#include "GameAds.h"
#include "GameAdsCC.h"
#include "HeartsCardScreens.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinTestRoot.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "TourScreens.h"
#include "UserClass.h"

namespace {

class OnlineExtrasWalk : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    settings_.reset(new TestSettings(data_, "{\"WebSiteAddress\": \"" + service_->base() + "\"}"));
    HeartsProgramWindow::SetUp();
  }
  void TearDown() override {
    HeartsProgramWindow::TearDown();
    settings_.reset();
    service_.reset();
  }
  // The open popup's text ("" when none).
  std::string PopupText() {
    const std::string popup = MWinTestPopup(game_->GetMWin());
    return popup.empty() ? "" : popup.substr(popup.find('|') + 1);
  }

  UserOptions* Options() { return game_->GetUser()->GetOptions(); }

  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;
};

}  // namespace

TEST_F(OnlineExtrasWalk, DeckUploadOtherGamesAndTournaments) {
  NewPlayerToMainMenu("Dora");

  // A deck of the player's own with its own base picture.
  Press("Main", "Options");
  OptionsCC* options = Screens()->GetOptionsCC();
  Choose(options->GetType(), OPTIONS_DECKS);
  ASSERT_TRUE(options->IsCurrentMenuTypeDecks());
  Press("Options", "New");
  ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
  Type("Dora Deck");
  Key(SDLK_RETURN);
  Frames(3);
  ASSERT_EQ(Current(), CARDS_DECKGEN_SCREEN_ID);
  MWinButton* base = Button("DeckGen", "Base");
  ASSERT_NE(base, nullptr);
  base->ChoiceSetSel(1, 1);  // "Own Picture"
  Frames(2);
  PressBack(Screens()->GetCardScreens()->GetRegistrar()->GetDeckGen()->GetMainWin());
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  ASSERT_TRUE(Button("Options", "Upload")->IsEnabled());
  Press("Options", "Upload");
  ASSERT_EQ(Current(), CARDS_UPLOAD_SCREEN_ID);
  EXPECT_STREQ(Button("Publish", "Name")->TextEditGetText(), "Dora") << "the player's name to start with";
  Screenshot("online_1_deck_upload.png");

  // Send without the two Yes answers: the copyright question first.
  Press("Publish", "Send");
  EXPECT_EQ(PopupText(), "Please confirm that your deck contains no copyright images before sending it.");
  Key(SDLK_RETURN);
  Frames(2);
  Choose(Button("Publish", "Copy"), 1);
  Choose(Button("Publish", "Allow"), 1);
  Screenshot("online_2_deck_upload_answered.png");
  Press("Publish", "Send");
  EXPECT_EQ(PopupText(), "Thank you! Your deck has been sent to Fernhollow.");
  Screenshot("online_3_deck_sent.png");
  const nlohmann::json seen = nlohmann::json::parse(service_->Get("/_test/extras"));
  ASSERT_EQ(seen["deck_uploads"].size(), 1u);
  const nlohmann::json& deck = seen["deck_uploads"][0];
  EXPECT_EQ(deck["deck"], "Dora Deck");
  EXPECT_EQ(deck["publisher"], "Dora");
  EXPECT_GT(deck["parts"][1]["size"].get<int>(), 1000) << "the base picture";
  EXPECT_EQ(deck["parts"][1]["ext"], "jpg");
  EXPECT_EQ(seen["deck_checks"][0]["name"], "Dora");
  EXPECT_EQ(seen["deck_checks"][0]["platform"], "L");
  EXPECT_EQ(seen["deck_finals"].size(), 1u);
  EXPECT_STREQ(Options()->deckgen.upload_name, "Dora");
  Key(SDLK_RETURN);  // OK goes back
  Frames(3);
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  PressBack(options->GetMainWin());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  // The other games: a profile that has not seen them yet (its menu label
  // alternates) opens on the all-in-one entry.
  Options()->other_games_seen = 0;
  Press("Main", "OtherGames");
  ASSERT_EQ(Current(), GAME_ADS_SCREEN_ID);
  EXPECT_EQ(Options()->other_games_seen, 14);
  EXPECT_EQ(Options()->other_games_counter, GAME_ADS_ALL_IN_ONE_AD);
  EXPECT_STREQ(Button("GameAds", "Title")->GetTextP(), "Fernhollow Games Collection");
  Frames(10);
  Screenshot("online_4_other_games.png");
  Press("GameAds", "Next");
  EXPECT_EQ(Options()->other_games_counter, 0);
  EXPECT_STREQ(Button("GameAds", "Title")->GetTextP(), "Fernhollow Spades");
  Key(SDLK_RIGHT);
  Frames(2);
  EXPECT_EQ(Options()->other_games_counter, 1);
  Key(SDLK_RIGHT);
  Frames(2);
  EXPECT_EQ(Options()->other_games_counter, 2) << "row 3, this game, is skipped below";
  Key(SDLK_RIGHT);
  Frames(2);
  EXPECT_EQ(Options()->other_games_counter, 4);
  Screenshot("online_5_other_games_patience.png");
  PressBack(Screens()->GetGameAdsCC()->GetMainWin());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  Press("Main", "OtherGames");
  EXPECT_EQ(GameAdsGetCurGameAd(), 4) << "the screen reopens on the row last seen";
  PressBack(Screens()->GetGameAdsCC()->GetMainWin());

  // Tournaments: no menu leads there; the list asks for an account first.
  Screens()->GotoScreen(TOURS_SCREEN_ID, nullptr);
  Frames(3);
  ASSERT_EQ(Current(), TOURS_SCREEN_ID);
  EXPECT_STREQ(Button("Tours", "LoggedInText")->GetTextP(), "Not logged in.");
  Press("Tours", "Create");
  EXPECT_NE(PopupText().find("You need to be logged in"), std::string::npos);
  Key(SDLK_RETURN);
  Frames(2);
  ASSERT_TRUE(game_->GetUser()->GetAccount()->SetupFromNetworkAccount(1, "Dora", "", "", "dora@example.test", "GB",
                                                                      1));
  Screens()->GotoScreen(TOURS_SCREEN_ID, nullptr);
  Frames(3);
  EXPECT_STREQ(Button("Tours", "LoggedInText")->GetTextP(), "Network account: Dora");
  Press("Tours", "Create");
  ASSERT_EQ(Current(), TOUR_NEW_SCREEN_ID);
  Press("TourNew", "Name");
  Type("Hollow League");
  Key(SDLK_RETURN);
  Frames(2);
  Choose(Button("TourNew", "Type"), 1);  // League
  Frames(2);
  Screenshot("online_6_tournament_new.png");
  Press("TourNew", "Create");
  ASSERT_EQ(Current(), TOUR_LEAGUE_SCREEN_ID);
  Choose(Button("TourLeagueSetup", "GamesLength"), 1);  // Long
  Frames(2);
  Screenshot("online_7_tournament_league.png");
  Press("TourLeagueSetup", "Create");
  ASSERT_EQ(Current(), TOURS_SCREEN_ID);
  MWinTabPanel* table = static_cast<MWinTabPanel*>(Button("Tours", "Existing"));
  ASSERT_EQ(table->GetNumRows(), 1);
  EXPECT_STREQ(table->GetEntryString(0, 0), "Hollow League");
  EXPECT_STREQ(table->GetEntryString(0, 1), "League");
  Frames(3);
  Screenshot("online_8_tournaments.png");
  Press("Tours", "Back");
}
