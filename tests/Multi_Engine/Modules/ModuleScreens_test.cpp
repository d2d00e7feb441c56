// The module screens' registrars against a real screen manager, without a
// graphics device: registration with and without the country screen, screens
// whose controllers are not built yet, and the whole-group questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "MiscScreens.h"
#include "CamerasCC.h"
#include "Country.h"
#include "CountryScreen.h"
#include "ModulesScreens.h"
#include "Sets.h"
#include "SetsEditCC.h"
#include "UserInfo.h"
#include "UserScreens.h"

namespace {

int removed = 0, destroyed = 0;

class FakeCC final : public MWinCollectionController {
 public:
  explicit FakeCC(MWinScreens* s) { SetScreens(s); }
  ~FakeCC() { destroyed++; }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection("Fake");
    MWinWindowCreateInfo info;
    MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
    MainWin = collection_->AddWindow("MainWin", &info);
    return collection_ != nullptr;
  }
  void RemoveVars() override {
    collection_ = nullptr;
    MainWin = nullptr;
    removed++;
  }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 1; }
};

class ModuleScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    removed = destroyed = 0;
    LogReset();
    mwin_ = new MWin(nullptr);
    screens_ = new MWinScreens(mwin_, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
  }
  void TearDown() override {
    delete screens_;
    delete mwin_;
  }
  int Registered() { return screens_->GetEngScreens()->GetNumScreens(); }
  MWin* mwin_ = nullptr;
  MWinScreens* screens_ = nullptr;
};

TEST_F(ModuleScreensTest, PlayerScreensRegisterWhatExistsAndNameTheRest) {
  {
    UserScreens users(screens_);
    // Every screen exists; a slot emptied again is named in the log.
    for (euint id : {EngFourCharID("uSEL"), EngFourCharID("uUSR"), EngFourCharID("uLOD"), EngFourCharID("uNEW"),
                     EngFourCharID("mCTY")}) {
      ScreenSlot* slot = users.GetSlot(id);
      ASSERT_NE(slot, nullptr);
      ScreenSlotOwn(slot, new FakeCC(screens_));
    }
    EXPECT_EQ(users.AddScreens(0), 1);  // without the country screen
    EXPECT_EQ(Registered(), 4);
    EXPECT_EQ(users.AddScreens(1), 0);  // the player screens are there already
    EXPECT_EQ(Registered(), 5);         // 'mCTY' joined
    EXPECT_EQ(users.GetStartingScreenID(), EngFourCharID("uUSR"));

    // While the screens are off no screen counts as current.
    users.SetStartingScreenToUsersScreen();
    EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("uUSR"));
    EXPECT_FALSE(users.CurrentScreenIsUserOrCountyScreen());
    users.StartUserScreen();
    ASSERT_TRUE(screens_->AreScreensOn());
    EXPECT_TRUE(users.CurrentScreenIsUserOrCountyScreen());
    screens_->End(0);
    EXPECT_FALSE(users.CurrentScreenIsUserOrCountyScreen());
    screens_->RemoveAllScreens();
  }
  EXPECT_EQ(destroyed, 5);  // the registrar owned its controllers
}

TEST_F(ModuleScreensTest, AnyRowOfTheCountryListIsAChoiceTheFirstIncluded) {
  UserScreens users(screens_);
  ASSERT_EQ(users.AddScreens(1), 1);
  static int continued = 0;
  CountrySetOnContinueCB([](void*) { continued++; }, nullptr);
  ScreenSlot* slot = users.GetSlot(EngFourCharID("mCTY"));
  ASSERT_NE(slot, nullptr);
  CountryCC* cc = static_cast<CountryCC*>(slot->controller);
  for (int row : {0, 1, COUNTRY_NUM_COUNTRIES - 1}) {
    continued = 0;
    country_code_selected[0] = 0;
    screens_->StartScreen(EngFourCharID("mCTY"), -1);
    cc->GetCountryPanel()->PanelSetPos(row, 0, 0);
    ASSERT_EQ(cc->GetCountryPanel()->PanelGetPos(), row);
    EXPECT_EQ(cc->ButtonsCallback(cc->GetContinueButton(), nullptr), 1);
    EXPECT_STREQ(country_code_selected, country_infos[row].code) << row;
    EXPECT_EQ(continued, 1) << row;
    EXPECT_FALSE(mwin_->PopupIsOn()) << row;
    screens_->End(0);
  }
  CountrySetOnContinueCB(nullptr, nullptr);
  screens_->RemoveAllScreens();
}

TEST_F(ModuleScreensTest, ModuleAndInformationScreens) {
  ModulesScreens modules(screens_);
  EXPECT_EQ(modules.AddScreens(), 1);  // the system, log and features screens; the others are not built
  EXPECT_EQ(Registered(), 3);
  for (const char* name : {"CamerasCC", "SetsEditCC", "LightsCC", "SetsCC"}) {
    EXPECT_TRUE(LogContains(std::string("' (") + name + ") is not available.")) << name;
  }
  EXPECT_FALSE(LogContains("(LogCC) is not available."));
  EXPECT_EQ(modules.AddScreens(), 0);  // a second registration of the same screens fails

  ScreenSlotOwn(modules.GetSlot(EngFourCharID("mCAM")), new FakeCC(screens_));
  modules.ResetAllVars();
  EXPECT_EQ(removed, 1);

  static int feature_graphics = 0;
  modules.features_create_graphics = [](MWinCollectionController*) -> char {
    feature_graphics++;
    return 1;
  };
  EXPECT_EQ(modules.CreateGraphics(), 1);
  EXPECT_EQ(feature_graphics, 0);  // only while the features screen is current
  screens_->StartScreen(EngFourCharID("mFET"), -1);
  EXPECT_EQ(modules.CreateGraphics(), 1);
  EXPECT_EQ(feature_graphics, 1);
  screens_->End(0);
  screens_->RemoveAllScreens();

  MiscScreens misc(screens_);
  EXPECT_EQ(misc.AddScreens(), 1);
  EXPECT_EQ(Registered(), 1);
  screens_->RemoveAllScreens();  // before the registrar deletes its controller
}

// The table-look screens follow the record they were last pointed at: a
// second player's options after a change, the defaults of no player after
// that, never the first player's record again.
TEST_F(ModuleScreensTest, BoardScreensFollowThePlayerTheyAreBoundTo) {
  static int camera_set = -1;
  camera_set = -1;
  ModulesScreens modules(screens_);
  modules.game_hooks.game_state = [](void*) -> char { return 2; };
  modules.game_hooks.set_camera = [](int n, void*) { camera_set = n; };
  Sets sets(nullptr);
  EngUInt8 quality = 0;
  modules.SetupBoardScreens(&sets, &quality);
  EXPECT_EQ(modules.AddScreens(), 1);
  EXPECT_EQ(Registered(), 7);
  EXPECT_FALSE(LogContains("is not available."));

  UserInfo first, second;
  UserInfoSetDefaultOptions(&first);
  UserInfoSetDefaultOptions(&second);
  first.options.current_camera = 3;
  second.options.current_camera = 7;
  second.options.lights.colour_set = 2;
  const LightOptions first_lights = first.options.lights;

  modules.BindPlayerOptions(&first.options);
  modules.GetCamerasCC()->SetupButtons();
  EXPECT_EQ(camera_set, 3);

  modules.BindPlayerOptions(&second.options);
  modules.GetCamerasCC()->SetupButtons();
  EXPECT_EQ(camera_set, 7);
  modules.GetLightsCC()->StartingCB(nullptr);  // the preset colour is written into the bound record
  EXPECT_EQ(camera_set, 7);
  EXPECT_NE(second.options.lights.red, first_lights.red);
  EXPECT_EQ(memcmp(&first.options.lights, &first_lights, sizeof(first_lights)), 0);
  modules.GetSetsEditCC()->SetPart(1);
  EXPECT_EQ(second.options.sets.editing_part, 1);
  EXPECT_EQ(first.options.sets.editing_part, 0);

  // No player: the screens hold no record of either player.
  modules.BindPlayerOptions(nullptr);
  second.options.current_camera = 5;
  modules.GetCamerasCC()->SetupButtons();
  EXPECT_EQ(camera_set, 0);
  modules.GetSetsEditCC()->SetPart(0);
  EXPECT_EQ(second.options.sets.editing_part, 1);
  screens_->RemoveAllScreens();
}

}  // namespace
