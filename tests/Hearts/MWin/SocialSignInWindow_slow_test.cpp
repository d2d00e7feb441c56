// The real program in a window with the web service and the providers'
// stand-ins on 127.0.0.1: a new player signs in with Facebook (whose login
// page shows in the embedded browser's own window until its script moves on)
// and, after signing out, a second new player signs in with Google. Both end
// on the main menu with an account bound to the provider's identity. The
// screens and the browser's window (the whole display) are saved as
// screenshots.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "AccSocialCC.h"
#include "Account.h"
#include "AccountFacebook.h"
#include "AccountScreens.h"
#include "EngPersistentStorage.h"
#include "EngTestWebService.h"
#include "Game.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "SignInBrowser.h"

namespace {

double Monotonic() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

class SocialSignInWalk : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    // The sandbox needs namespaces a test container may not give.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    // Xvfb has no compositing: without this the page shows blank in a capture.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    // New accounts take the system's country.
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    settings_.reset(new TestSettings(
        settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() + "\",\"KeychainStore\":\"file\"," +
                           "\"FacebookGraphAddress\":\"" + service_->role_base("fbgraph") + "\"," +
                           "\"FacebookWebAddress\":\"" + service_->role_base("fbwww") + "\"," +
                           "\"GoogleAccountsAddress\":\"" + service_->role_base("gacc") + "\"," +
                           "\"GoogleApiAddress\":\"" + service_->role_base("gapi") + "\"}"));
    EngKeychainForgetStore_MAC();
    HeartsProgramWindow::SetUp();
  }
  void TearDown() override {
    HeartsProgramWindow::TearDown();
    settings_.reset();
    service_.reset();
  }
  AccountScreens* Accounts() { return Screens()->GetAccountScreens(); }
  // The whole display (the browser has a window of its own).
  void Display(const char* name) {
    const std::string path = ScreenshotDir() + "/" + name;
    const char* argv[] = {"/usr/bin/import", "-window", "root", path.c_str(), nullptr};
    EXPECT_EQ(RunProgram(argv), 0) << name;
  }
  // Frames until the main menu shows (at most 90 s); the first time the
  // browser's window is shown the display is saved under shown_shot.
  bool RunUntilMainMenu(const char* shown_shot) {
    bool saved = shown_shot == nullptr;
    for (double end = Monotonic() + 90; Monotonic() < end;) {
      Frame(false);
      if (Current() == MAIN_SCREEN_ID) return true;
      Facebook* fb = Accounts()->GetFacebook()->GetFacebook();
      if (!saved && fb->GetState() == FB_LOGIN_NEEDS_USER_INPUT) {
        // The page is drawn by the browser's own process: a moment of real time.
        for (double drawn = Monotonic() + 1.5; Monotonic() < drawn;) Frame(false);
        Display(shown_shot);
        saved = true;
      }
    }
    return false;
  }

  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;
};

TEST_F(SocialSignInWalk, FacebookThenGoogleInTheEmbeddedBrowser) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  // Facebook's login page first, which moves on by itself after 3 s.
  ASSERT_EQ(service_->Post("/_test/seed", "{\"fb_variant\":\"b\"}"), "Y");
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Press("Users", "New");
  ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID);
  Press("AccNewSel", "LoginFacebook");
  ASSERT_EQ(Current(), ACC_FACEBOOK_SCREEN_ID);
  Frames(2);
  EXPECT_STREQ(Button("AccFacebook", "Status")->GetTextP(), "Connecting to Facebook...");
  Shot("social_01_facebook_connecting.png");
  ASSERT_TRUE(RunUntilMainMenu("social_02_facebook_login_page.png"));
  Frames(3);
  Account* account = game_->GetAccount(1);
  ASSERT_NE(account, nullptr);
  EXPECT_TRUE(account->IsSetup());
  EXPECT_STREQ(account->GetUserName(), "Test User");
  EXPECT_STREQ(Button("Main", "Welcome")->GetTextP(), "Welcome, Test User.");
  Shot("social_03_facebook_main_menu.png");
  auto state = nlohmann::json::parse(service_->Get("/_test/state"));
  ASSERT_EQ(state["accounts"].size(), 1u);
  EXPECT_EQ(state["accounts"][0]["service_id"], "F_1000001");

  // Google: a second player, whose display name is taken, so it is numbered.
  Press("Main", "PlayerChange");
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Press("Users", "New");
  ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID);
  Press("AccNewSel", "LoginGoogle");
  ASSERT_EQ(Current(), ACC_GOOGLE_SCREEN_ID);
  ASSERT_TRUE(RunUntilMainMenu(nullptr));
  Frames(3);
  account = game_->GetAccount(1);
  ASSERT_NE(account, nullptr);
  EXPECT_STREQ(account->GetUserName(), "Test User 2");
  Shot("social_04_google_main_menu.png");
  state = nlohmann::json::parse(service_->Get("/_test/state"));
  ASSERT_EQ(state["accounts"].size(), 2u);
  EXPECT_EQ(state["accounts"][1]["service_id"], "G_1234567890123456789");
  EXPECT_EQ(state["accounts"][1]["em"], "g@example.test");
}

// Providers that cannot be reached (their addresses on a port that refuses
// connections): each sign-in says so within a few seconds and the player is
// back on the account choice.
class SocialSignInUnreachable : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    // A port held by a socket that does not listen: connections are refused.
    held_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held_, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(held_, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    socklen_t len = sizeof(a);
    ASSERT_EQ(getsockname(held_, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    settings_.reset(new TestSettings(
        settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() + "\",\"KeychainStore\":\"file\"," +
                           "\"FacebookGraphAddress\":\"" + closed + "\",\"FacebookWebAddress\":\"" + closed +
                           "\",\"GoogleAccountsAddress\":\"" + closed + "\",\"GoogleApiAddress\":\"" + closed +
                           "\"}"));
    EngKeychainForgetStore_MAC();
    HeartsProgramWindow::SetUp();
  }
  void TearDown() override {
    HeartsProgramWindow::TearDown();
    settings_.reset();
    service_.reset();
    if (held_ >= 0) close(held_);
  }
  std::string PopupText() {
    MWin* mwin = game_->GetMWin();
    return mwin->PopupIsOn() && mwin->PopupGetState()->msg ? mwin->PopupGetState()->msg->GetTextP() : "";
  }

  int held_ = -1;
  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;
};

TEST_F(SocialSignInUnreachable, EachSignInSaysSoAndTheChoiceComesBack) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Press("Users", "New");
  ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID);
  for (const char* id : {"LoginFacebook", "LoginGoogle"}) {
    const bool facebook = std::string(id) == "LoginFacebook";
    Press("AccNewSel", id);
    ASSERT_EQ(Current(), facebook ? ACC_FACEBOOK_SCREEN_ID : ACC_GOOGLE_SCREEN_ID);
    const double start = Monotonic();
    while (Current() != ACC_NEW_SEL_SCREEN_ID && Monotonic() < start + 15) Frame(false);
    EXPECT_LT(Monotonic() - start, 15) << id << ": told well before the time-out";
    ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID) << id;
    EXPECT_EQ(PopupText(), SignInUnreachableText(facebook ? "Facebook" : "Google")) << id;
    Frames(2);
    Shot(facebook ? "social_05_facebook_unreachable.png" : "social_06_google_unreachable.png");
    game_->GetMWin()->PopupTurnOff();
    Frames(2);
  }
}

}  // namespace
