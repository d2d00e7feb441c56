// The real program in a window with the web service on 127.0.0.1: a signed-in
// player opens the rankings from the main menu, then the friend connections
// screen from the profile, and adds a friend whom the service invites by
// mail. Each screen is saved as a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "AccRankingsCC.h"
#include "Account.h"
#include "AccountFriends.h"
#include "AccountScreens.h"
#include "AccountSession.h"
#include "CurlInterface.h"
#include "EngPersistentStorage.h"
#include "EngTestWebService.h"
#include "FConnsCC.h"
#include "Game.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"

namespace {

class SocialScreensWalk : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                        "\",\"KeychainStore\":\"file\"}"));
    // Comes after the new settings, which choose a file as the keychain store, and before the
    // program starts.
    EngKeychainForgetStore_MAC();
    HeartsProgramWindow::SetUp();
  }
  void TearDown() override {
    // The program ends first, while the service and settings it was started with still exist.
    HeartsProgramWindow::TearDown();
    settings_.reset();
    service_.reset();
  }
  MWin* Win() { return game_->GetMWin(); }
  // Types into the popup's text edit and confirms it.
  void EnterInPopup(const char* text) {
    // Looked up on each call, because two calls in a row meet two different popups. A failed
    // ASSERT leaves only this helper, not the test that called it.
    MWinButton* edit = Win()->PopupGetButton("TEXTEDIT");
    ASSERT_NE(edit, nullptr);
    if (!edit->TextEditIsTextBeingEdited()) edit->TextEditTurnOnEditing(1);
    Type(text);
    Frames(2);
    Key(SDLK_RETURN);
    Frames(4);
  }

  // Declared before settings_, so the folder outlives the settings made in it.
  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;
};

TEST_F(SocialScreensWalk, RankingsFromTheMainMenuAndFriendsFromTheProfile) {
  std::string ratings;
  const char* names[] = {"Wren", "Birch", "Sorrel", "Tess", "Moss", "Fern", "Alder", "Heath"};
  // Ratings fall by 23 a player, so the list is already in rank order: Tess, at i = 3, gets 1700 -
  // 69 = 1631 and the values 45, 19 and 13.
  for (int i = 0; i < 8; i++)
    ratings += std::string(i ? "," : "") + R"({"program":"Hearts","game_type":2,"user":")" + names[i] +
               R"(","values":[)" + std::to_string(1700 - 23 * i) + "," + std::to_string(60 - 5 * i) + "," +
               std::to_string(25 - 2 * i) + "," + std::to_string(10 + i) + "]}";
  ASSERT_EQ(service_->Post("/_test/seed", R"({"ratings":[)" + ratings + "]}"), "Y");
  // Gives the service a Birch with this address, whom the friends check can find later. The token
  // it returns is not needed.
  service_->Post("/_test/session", R"({"un":"Birch","em":"birch@example.test"})");

  NewPlayerToMainMenu("Tess");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  // Signed in as the sign-in screen leaves the player.
  const std::string token = service_->Post("/_test/session", R"({"un":"Tess","em":"tess@example.test"})");
  AccountSessionRemember("Tess", token.c_str());
  ASSERT_TRUE(game_->GetAccount(0)->SetupFromNetworkAccount(1, "Tess", nullptr, nullptr, "tess@example.test", "GB",
                                                            1));
  // The menu was last entered before the account was set up, so it is entered again.
  Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
  Frames(2);

  Press("Main", "Rankings");
  ASSERT_EQ(Current(), ACC_RANKINGS_SCREEN_ID);
  Frames(3);
  AccRankingsCC* rankings = Screens()->GetAccountScreens()->GetRankings();
  ASSERT_EQ(rankings->GetTable()->GetNumRows(), 8);
  // Counted from 0: Wren, Birch and Sorrel rank above Tess.
  EXPECT_EQ(rankings->GetUserRankingEntry(), 3);
  Shot("social_01_rankings.png");
  PressBack(rankings->GetMainWin());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  Friends* friends = game_->GetFriends();
  ASSERT_NE(friends, nullptr);
  ASSERT_EQ(friends->AddFriend("Rowan", "rowan@example.test"), 1);
  // Added without a name, so the "Birch" expected in row 1 below has to come from the check
  // against the service.
  ASSERT_EQ(friends->AddFriend("", "birch@example.test"), 1);
  Press("Main", "Connect");
  ASSERT_EQ(Current(), ACC_PROFILE_SCREEN_ID);
  Frames(2);
  Press("AccProfile", "Friends");
  ASSERT_EQ(Current(), FRIENDS_CONNECTIONS_SCREEN_ID);
  Frames(3);
  FConnsCC* conns = Screens()->GetFriendsScreens()->GetConnections();
  ASSERT_EQ(conns->GetTable()->GetNumRows(), 2);
  EXPECT_STREQ(conns->CellText(1, 0), "Birch") << "checked on opening";
  EXPECT_STREQ(conns->CellText(1, 2), "Connected");

  Press("FConns", "NewConn");
  ASSERT_TRUE(Win()->PopupIsOn());
  // The first popup takes the mail address and the one after it the name; the frames run by
  // EnterInPopup let the second appear.
  EnterInPopup("hazel@example.test");
  EnterInPopup("Hazel");
  Frames(2);
  // A third popup, closed with OK, ends the dialogue before the new row is counted.
  ASSERT_TRUE(Win()->PopupIsOn());
  PressButton(Win()->PopupGetButton("OK"));
  Frames(3);
  ASSERT_EQ(conns->GetTable()->GetNumRows(), 3);
  auto mails = nlohmann::json::parse(service_->Get("/_test/state"))["mails"];
  // Stops the test here, since back() on an empty array is undefined.
  ASSERT_FALSE(mails.empty());
  EXPECT_EQ(mails.back()["to"], "hazel@example.test");
  EXPECT_EQ(mails.back()["subject"], "Connect request from Tess.");
  Shot("social_02_friends.png");
  PressBack(conns->GetMainWin());
  EXPECT_EQ(Current(), ACC_PROFILE_SCREEN_ID);
}

}  // namespace
