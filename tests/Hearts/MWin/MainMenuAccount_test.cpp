// The main menu's account entries: without a signed-in account they lead to
// the account choice (the player saved and unloaded), with one to the
// profile; the welcome line and the account button follow the account.
#include <gtest/gtest.h>

#include "Account.h"
#include "AccountScreens.h"
#include "HeartsMenusTest.h"
#include "MainScreen.h"

namespace {

class MainMenuAccount : public HeartsMenusTest {
 protected:
  MainCC* Main() { return screens_->GetMainCC(); }
  void PressMain(const char* id) { ASSERT_EQ(Main()->ButtonsCallback(Main()->GetButton(id), nullptr), 1) << id; }
  std::string Text(const char* id) { return Main()->GetButton(id)->GetTextP(); }
};

TEST_F(MainMenuAccount, WithoutAnAccountTheEntriesLeadToTheAccountChoice) {
  EXPECT_EQ(Text("Welcome"), "Welcome, Ann.");
  EXPECT_EQ(Text("Connect"), "Connect");
  for (const char* entry : {"Connect", "Rankings", "MpGame"}) {
    ASSERT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
    PressMain(entry);
    if (mwin_->PopupIsOn()) {
      // The network game asks first.
      EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(),
                   "You need to connect your player to an online account first.");
      mwin_->PopupTurnOffAndCallOkCB();
    }
    EXPECT_EQ(screens_->GetCurrentScreen(), ACC_NEW_SEL_SCREEN_ID) << entry;
    EXPECT_FALSE(game_.GetUser()->IsLoaded()) << "unloaded for the account";
    EXPECT_TRUE(FileExistsAt(Users("Ann.usr")));
    EXPECT_STREQ(screens_->GetAccountScreens()->GetChoice()->GetPlayerName(), "Ann");
    ASSERT_TRUE(game_.GetUser()->LoadUser("Ann", 0, nullptr, nullptr));
    screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  }
}

TEST_F(MainMenuAccount, WithASignedInAccountConnectOpensTheProfile) {
  ASSERT_TRUE(game_.GetAccount(0)->SetupFromNetworkAccount(1, "Annie", nullptr, nullptr, "annie@example.test", "GB",
                                                           1));
  screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  EXPECT_EQ(Text("Welcome"), "Welcome, Annie.");
  EXPECT_EQ(Text("Connect"), "View Profile");
  PressMain("Connect");
  EXPECT_EQ(screens_->GetCurrentScreen(), ACC_PROFILE_SCREEN_ID);
  screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  PressMain("Rankings");
  EXPECT_EQ(screens_->GetCurrentScreen(), ACC_RANKINGS_SCREEN_ID);
  screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  // Network games open the game type.
  PressMain("MpGame");
  EXPECT_FALSE(mwin_->PopupIsOn());
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("mpSL"));
}

}  // namespace
