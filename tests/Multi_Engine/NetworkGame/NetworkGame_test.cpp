// The network-game glue with a loaded player: setting up online play (its
// port rule, its limits, the extra user info), removing it on the third
// tick, and the facade's callbacks; and the registrar's screens and login
// rule.
#include <memory>
#include <string>

#include "Account.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"
#include "Mp.h"
#include "MpScreens.h"
#include "NetworkControl.h"
#include "MpPreGame.h"
#include "NetworkGame.h"
#include "NetworkGameTestHost.h"
#include "TestStandIns.h"
#include "UserClass.h"
#include "../Modules/ModulesTestFolder.h"

namespace {

// Checks online play through a NetworkGame built over a test host, and later the screen registrar
// and login rule over a screen manager. The first fixture creates a player, hands the host a raw
// pointer to it and then builds the glue, whose callbacks write back into the fixture through a
// context pointer. Tests call Setup, read the resulting Mp facade and step delayed removal with
// Tick. They pass 1 to GetMp where the facade may be missing and 0 where a successful setup
// guarantees it. The second fixture needs no player, only screens and a host that points at them.
class NetworkGameTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    user_.reset(new UserClass(TestStandInGame(), "Hearts", 0, USER_FILE_ENCRYPTED));
    ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
    host_.user = user_.get();
    MakeGlue(2, 4, 8);
  }
  // Takes things down in the reverse of SetUp: the glue reaches the player through the host, so it
  // goes while the player still exists, and the player goes before the data folder.
  void TearDown() override {
    ng_.reset();
    user_.reset();
    ModulesDataFolderTest::TearDown();
  }
  // Replaces the current glue, so a test can call it again with other limits. The new object is
  // built before reset deletes the old one, and the host's raw pointer names the old one until it
  // is set again at the end.
  void MakeGlue(EngInt16 min_players, EngInt16 max_players, EngInt16 extra_length, char extra_present = 1) {
    static const char kFlags[NG_NUM_OPTION_FLAGS] = {0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1};
    NetworkGameCallbacks cb;
    // A lambda without captures converts to a plain function pointer, so the fixture arrives as
    // the context. The buffer is copied before it is changed, which lets a test see what the glue
    // prepared. Writing index 1 needs an extra length of at least 2.
    cb.fill_extra_user_info = [](char* buffer, EngInt16, EngInt16, void* context) {
      static_cast<NetworkGameTest*>(context)->extra_seen_ = buffer;
      buffer[1] = '7';  // the game writes its own summary over the X's
    };
    cb.fill_extra_user_info_context = this;
    cb.update_mp_var = [](char going, void* context) {
      static_cast<NetworkGameTest*>(context)->mp_var_calls_.push_back(going);
    };
    cb.update_mp_var_context = this;
    ng_.reset(new NetworkGame(&host_, 0, "FernhollowHearts", 2.82f, min_players, max_players, kFlags, extra_present,
                              extra_length, cb));
    host_.network_game = ng_.get();
  }
  MpOptions* Options() { return &user_->GetOptions()->mp; }

  std::unique_ptr<UserClass> user_;
  NetworkGameTestHost host_;
  std::unique_ptr<NetworkGame> ng_;
  std::string extra_seen_;
  std::vector<char> mp_var_calls_;
};

// Port 1023 is one below the limit. The refused setup also restores the options, so the second
// call succeeds with nothing corrected by the test; the chat size going from 5 to 75 shows that
// the reset covers more than the port. The expected calls {1, 1, 0} span both setups: the refused
// one gives a 1 with no closing 0, the good one gives 1 and then 0.
TEST_F(NetworkGameTest, APortBelow1024ResetsTheNetworkOptionsAndTheNextSetupSucceeds) {
  Options()->port = 1023;
  Options()->chat_text_size = 5;
  LogReset();
  EXPECT_FALSE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Friday", 0));
  EXPECT_TRUE(LogContains("Local port not ok (1023). Setting default options."));
  EXPECT_EQ(ng_->GetMp(1), nullptr);
  EXPECT_EQ(Options()->port, 43410);
  EXPECT_EQ(Options()->chat_text_size, 75);
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Friday", 0));
  Mp* mp = ng_->GetMp(0);
  ASSERT_NE(ng_->GetNetworkControl(1), nullptr);
  EXPECT_EQ(mp->GetPort(), 43410);
  EXPECT_STREQ(mp->GetRoom(), "Friday");
  EXPECT_STREQ(mp->GetUserName(), "Ann");
  EXPECT_EQ(mp->GetUserID(), user_->GetInfo()->number);
  EXPECT_STREQ(mp->GetOverlayTexture(), "Online.png");
  // Before the facade is made (1) and after it is set up (0).
  EXPECT_EQ(mp_var_calls_, (std::vector<char>{1, 1, 0}));
}

// Despite its name, RemoveOnNextTick leaves the facade in place for two more ticks. A further tick
// with nothing left to remove returns false.
TEST_F(NetworkGameTest, RemovalOnTheNextTickHappensDuringTheThirdTick) {
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  ng_->RemoveOnNextTick();
  ng_->Tick();
  EXPECT_NE(ng_->GetMp(1), nullptr);
  ng_->Tick();
  EXPECT_NE(ng_->GetMp(1), nullptr);
  ng_->Tick();
  EXPECT_EQ(ng_->GetMp(1), nullptr);
  EXPECT_FALSE(ng_->Tick());
  // The lobby's thread ending leads to the same removal: the facade removes
  // its control on its next tick and the glue three ticks later.
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  ng_->GetMp(0)->NetworkControlThreadHasBeenDestroyed();
  ng_->Tick();
  EXPECT_EQ(ng_->GetNetworkControl(1), nullptr);
  // The tick that drops the control sets the countdown to 3 without using any of it, so the facade
  // goes on the fourth tick after the thread's notice.
  EXPECT_EQ(ng_->GetRemovalCountdown(), 3);
  for (int i = 0; i < 3; i++) ng_->Tick();
  EXPECT_EQ(ng_->GetMp(1), nullptr);
}

TEST_F(NetworkGameTest, ASecondSetupReplacesTheFacadeAndAMinimiseWithoutALobbyThreadDoesNotSleep) {
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "One", 0));
  LogReset();
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Two", 0));
  EXPECT_TRUE(LogContains("Already setup."));
  EXPECT_STREQ(ng_->GetMp(0)->GetRoom(), "Two");
  // The lobby sleeps only with a lobby thread (the sleep itself is tested
  // with the connection manager).
  ng_->WindowWasMinimized(1);
  EXPECT_FALSE(ng_->Tick());
  EXPECT_FALSE(ng_->GetNetworkControl(0)->IsAsleepFlag());
  // RemoveNow needs no tick: the facade is gone as soon as it returns.
  ng_->RemoveNow();
  EXPECT_EQ(ng_->GetMp(1), nullptr);
}

// A minimum of 1 is raised to 2 and setup goes on, but a maximum of 5 refuses it. The logged
// [0,2,5] holds 2, not the 1 passed in, so the minimum is raised before the limits are judged.
// With length 8 the callback receives C and seven X's and turns them into C7XXXXXX; with the extra
// part absent only C remains.
TEST_F(NetworkGameTest, PlayerLimitsAndTheExtraUserInfoAreCheckedAndPrepared) {
  MakeGlue(1, 4, 8);
  LogReset();
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  EXPECT_TRUE(LogContains("MP: Changing min num players to 2."));
  EXPECT_EQ(ng_->GetMp(0)->GetMinPlayers(), 2);
  EXPECT_EQ(extra_seen_, "CXXXXXXX");
  EXPECT_STREQ(ng_->GetMp(0)->GetExtraUserInfo(), "C7XXXXXX");
  MakeGlue(1, 5, 8);
  LogReset();
  EXPECT_FALSE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  EXPECT_TRUE(LogContains("Problem [0,2,5]."));
  MakeGlue(2, 4, 8, 0);
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  EXPECT_STREQ(ng_->GetMp(0)->GetExtraUserInfo(), "C");
}

// Without a network account the rated setup fails and leaves no facade. Once connected, the facade
// carries the account's name and country, ann_online and IE, in place of the player's Ann and GB,
// and the user id is a fixed constant instead of the player's own number.
TEST_F(NetworkGameTest, RatedPlayNeedsAConnectedAccountWhoseIdentityItUses) {
  LogReset();
  EXPECT_FALSE(ng_->Setup(MP_GAME_TYPE_COMPETITIVE, "", 0));
  EXPECT_TRUE(LogContains("Internal error."));
  EXPECT_TRUE(LogContains("Not setup."));
  EXPECT_EQ(ng_->GetMp(1), nullptr);
  ASSERT_TRUE(user_->GetAccount()->SetupFromNetworkAccount(1, "ann_online", "hash", "", "ann@example.org", "IE", 1));
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_CASUAL, "", 0));
  EXPECT_EQ(ng_->GetMp(0)->GetUserID(), MP_COMPETITIVE_USER_ID);
  EXPECT_STREQ(ng_->GetMp(0)->GetUserName(), "ann_online");
  EXPECT_STREQ(ng_->GetMp(0)->GetCountryCode(), "IE");
  // Without a player nothing is set up.
  host_.user = nullptr;
  LogReset();
  EXPECT_FALSE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  EXPECT_TRUE(LogContains("No account."));
}

// The program exits in a network game's room: leaving a game of cards under
// way counts as quitting (reason 3), leaving the room between games does not (5).
TEST_F(NetworkGameTest, ExitingTheProgramLeavesTheRoomAsAQuitOnlyDuringAGame) {
  static const char kFlags[NG_NUM_OPTION_FLAGS] = {0};
  // Static, so that the lambda can read it without a capture and still convert to a function
  // pointer.
  static char game_set_up = 0;
  NetworkGameCallbacks cb;
  cb.does_network_game_exist = [](void*) -> char { return game_set_up; };
  NetworkGame ng(&host_, 0, "FernhollowHearts", 2.82f, 2, 4, kFlags, 1, 8, cb);
  // The host appends one reason for each call, so the order of these values fixes the order of the
  // expected list: 1 gives the counted quit, 0 the leave without penalty.
  for (char set_up : {1, 0}) {
    game_set_up = set_up;
    ng.LocalPlayerQuittingMpGame();
  }
  EXPECT_EQ(host_.exiting_reasons, (std::vector<int>{MP_PG_LEFT_QUIT_COUNTS, MP_PG_LEFT_NO_PENALTY}));
}

// After a lobby game's room online play starts again in the same lobby.
TEST_F(NetworkGameTest, ReturningToTheLobbyStartsOnlinePlayAgainInTheSameRoom) {
  EXPECT_FALSE(ng_->ReturnToLobby()) << "no online play to return to";
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Oak", 0));
  Mp* before = ng_->GetMp(0);
  // Gives the old facade a record, so that finding none afterwards shows the facade is a new one.
  // The old pointer must not be used once ReturnToLobby has run.
  before->CreateConnectedGame();
  ASSERT_TRUE(ng_->ReturnToLobby());
  Mp* after = ng_->GetMp(1);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetGameType(), MP_GAME_TYPE_PRIVATE);
  EXPECT_STREQ(after->GetRoom(), "Oak");
  EXPECT_EQ(after->GetConnectedGame(), nullptr) << "the last game's record went with the old facade";
}

// Creating a record while one exists logs a message and puts the new one in its place, so the
// first pointer must not be used after the second call. Destroying the record leaves null.
TEST_F(NetworkGameTest, TheConnectedGameRecordIsMadeEmptyAndReplaced) {
  ASSERT_TRUE(ng_->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  Mp* mp = ng_->GetMp(0);
  MpSystemConnectedGame* first = mp->CreateConnectedGame();
  ASSERT_NE(first, nullptr);
  LogReset();
  MpSystemConnectedGame* second = mp->CreateConnectedGame();
  EXPECT_TRUE(LogContains("Already setup."));
  EXPECT_EQ(mp->GetConnectedGame(), second);
  mp->DestroyConnectedGame();
  EXPECT_EQ(mp->GetConnectedGame(), nullptr);
}

// The registrar and the login rule over a screen manager.
class MpScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screens_ = new MWinScreens(root_.mwin, 0);
    for (euint id : {MP_NETWORK_SCREEN_ID, MP_SELECT_SCREEN_ID, MP_DIRECT_CLIENT_SCREEN_ID, EngFourCharID("MAIN")}) {
      ccs_.emplace_back(new TestMainScreenCC(screens_, "Screen"));
      screens_->AddScreen(id, ccs_.back().get());
    }
    host_.mwin = root_.mwin;
    host_.screens = screens_;
  }
  // The manager goes first, while the controllers and the root window, which are members, still
  // exist.
  void TearDown() override { delete screens_; }
  MWinTestRoot root_;
  MWinScreens* screens_ = nullptr;
  std::vector<std::unique_ptr<TestMainScreenCC>> ccs_;
  NetworkGameTestHost host_;
};

// The registrar over a screen manager of its own, taken down before the
// registrar that owns the controllers.
TEST(MpScreensRegistrar, AddsItsScreensAndLogsTheOnesThisBuildLacks) {
  MWinTestRoot root;
  auto* screens = new MWinScreens(root.mwin, 0);
  MpScreens registrar(screens);
  LogReset();
  EXPECT_TRUE(registrar.AddScreens());
  for (const char* id : {"mpOL", "mpSL", "mpNW", "mpDS", "mpDC"})
    EXPECT_FALSE(LogContains((std::string("Screen '") + id + "'").c_str())) << id;
  delete screens;
}

TEST_F(MpScreensTest, ALoginMayStartOnTheLobbyScreenAndOutsideTheScreensButNotOverAPopup) {
  EXPECT_TRUE(MpScreensCanUserLoginNow(&host_));  // screens off
  screens_->StartScreen(EngFourCharID("MAIN"), -1);
  EXPECT_TRUE(MpScreensCanUserLoginNow(&host_));
  screens_->GotoScreen(MP_SELECT_SCREEN_ID, nullptr);
  root_.Tick();
  EXPECT_FALSE(MpScreensCanUserLoginNow(&host_));
  screens_->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
  root_.Tick();
  EXPECT_FALSE(MpScreensCanUserLoginNow(&host_));
  screens_->GotoScreen(EngFourCharID("MAIN"), nullptr);
  root_.Tick();
  ASSERT_TRUE(root_.mwin->PopupMessage("Notice", "text"));
  EXPECT_FALSE(MpScreensCanUserLoginNow(&host_));
  root_.mwin->PopupTurnOff();
  screens_->GotoScreen(MP_NETWORK_SCREEN_ID, nullptr);
  root_.Tick();
  // The same popup blocked a login on the main screen just before; only the screen differs here,
  // which isolates the lobby screen's exception.
  ASSERT_TRUE(root_.mwin->PopupMessage("Notice", "text"));
  EXPECT_TRUE(MpScreensCanUserLoginNow(&host_));
  LogReset();
  EXPECT_FALSE(MpScreensCanUserLoginNow(nullptr));
  EXPECT_TRUE(LogContains("Internal error."));
}

}  // namespace
