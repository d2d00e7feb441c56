// The about screen's handler (the double start from the menus, the version
// line, the way back), the features carousel (wrap, arrows, the held-off
// Back button on a set clock) and the information screen's texts.
#include "InfoScreens.h"

#include <gtest/gtest.h>

#include <string>

#include "EngMainClock.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinScriptButton.h"
#include "MWinTestRoot.h"
#include "MWinWindow.h"
#include "TestStandIns.h"

namespace {

const euint kAboutScreen = EngFourCharID("ABOT");

const euint kMainScreen = EngFourCharID("MAIN");

// A small stand-in of the game's About layout: the window with its back
// button and the controls the handler reaches by id.
MWinWindow* BuildAbout(MWin* mwin, MWinCollectionController* c, MWinCollection** collection) {
  *collection = mwin->GetDesktop()->AddCollection("About");
  MWinWindowCreateInfo info;
  // The defaults are filled in first and the flags set on top. The hide button requested here is
  // the one the tests press to leave the screen.
  MWinInitWindowCreateInfo(&info, 0, 30, 640, 450);
  info.has_title_bar = 1;
  info.has_hide_button = 1;
  MWinWindow* w = (*collection)->AddWindow("MainWin", &info);
  // Each id doubles as the button's first text, so a changed Title or Version shows that the
  // handler has written to it.
  for (const char* id : {"Title", "Version", "Home", "Logs", "Forums"}) {
    w->AddButton(id, MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", id, 200, 100, 100, 25);
  }
  w->SetController(c);
  return w;
}

// The state behind the hooks: the tests use mode 2 for the menus and 3 for a running game, and
// done counts how often the handler reports that its screen was left.
struct Game {
  char mode = 2;
  int done = 0;
};
// The hooks are plain functions with an untyped context, so hooks_.context must point to a Game
// for these casts to hold.
char Mode(void* g) { return static_cast<Game*>(g)->mode; }
void Done(void* g) { static_cast<Game*>(g)->done++; }

class InfoScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks_.context = &game_;
    hooks_.game_mode = Mode;
    hooks_.options_screen_done = Done;
    screens_ = new MWinScreens(root_.mwin, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new TestMainScreenCC(screens_);
    about_ = new AboutCC(screens_, BuildAbout, &hooks_);
    features_ = new FeaturesCC(screens_);
    info_ = new InfoCC(screens_);
    screens_->AddScreen(kMainScreen, main_);
    screens_->AddScreen(kAboutScreen, about_);
    screens_->AddScreen(FEATURES_SCREEN_ID, features_);
    screens_->AddScreen(INFO_SCREEN_ID, info_);
    screens_->StartScreen(kMainScreen, -1);
  }
  void TearDown() override {
    // The screens are ended and deleted while the handlers they were given still exist; only then
    // are the handlers deleted.
    screens_->End(0);
    delete screens_;
    delete about_;
    delete features_;
    delete info_;
    delete main_;
  }
  // Looks the control up on each call, so a test holds no button pointer across a change of
  // screen.
  MWinButton* F(int n) { return features_->Control(n); }

  Game game_;
  AboutGameHooks hooks_;
  MWinTestRoot root_;
  MWinScreens* screens_ = nullptr;
  TestMainScreenCC* main_ = nullptr;
  AboutCC* about_ = nullptr;
  FeaturesCC* features_ = nullptr;
  InfoCC* info_ = nullptr;
};

TEST_F(InfoScreensTest, AboutFromTheMenusStartsMainThenAboutAndReturnsToMain) {
  // SetUp has already started the main screen, so the count is compared with this value and not
  // with zero.
  const int starts = main_->starts;
  screens_->GotoScreen(kAboutScreen, nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), kAboutScreen);
  EXPECT_EQ(main_->starts, starts + 1);
  EXPECT_EQ(about_->GetFirstStartFlag(), 0);
  MWinWindow* w = about_->GetMainWin();
  ASSERT_NE(w, nullptr);
  // The width of 6 pads 2.83 with two spaces, and the separating space before it makes the seven
  // characters compared.
  const std::string version = w->GetButtonFromID("Version")->GetTextP();
  EXPECT_EQ(version.substr(version.size() - 7), "   2.83") << version;  // "%s %6.2f" of 2.832
  EXPECT_STREQ(w->GetButtonFromID("Title")->GetTextP(), "Fernhollow Hearts");
  // Escape must take the same way out as the hide button.
  EXPECT_EQ(w->GetEscapeButton(), w->GetHideButton());
  about_->ButtonsCallback(w->GetHideButton(), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), kMainScreen);
}

TEST_F(InfoScreensTest, AboutDuringAGameStartsOnceAndReturnsToTheGame) {
  game_.mode = 3;
  const int starts = main_->starts;
  screens_->GotoScreen(kAboutScreen, nullptr);
  // In a game the main screen must not be started on the way in, and leaving is reported through
  // the hook, exactly once.
  EXPECT_EQ(main_->starts, starts);
  about_->ButtonsCallback(about_->GetMainWin()->GetHideButton(), nullptr);
  EXPECT_EQ(game_.done, 1);
}

TEST_F(InfoScreensTest, FeaturesWithNoneShowOnlyTheFrameAndBack) {
  screens_->GotoScreen(FEATURES_SCREEN_ID, nullptr);
  EXPECT_FALSE(F(FeaturesCC::Title)->HasText());
  EXPECT_FALSE(F(FeaturesCC::Heading)->HasText());
  // With no feature there is nothing to act on or page through, so these are hidden, while Done
  // still leads back to main.
  for (int n : {FeaturesCC::Action, FeaturesCC::Prev, FeaturesCC::Next}) EXPECT_FALSE(F(n)->shown) << n;
  EXPECT_STREQ(F(FeaturesCC::Done)->GetTextP(), "Back");
  features_->ButtonsCallback(F(FeaturesCC::Done), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), kMainScreen);
}

TEST_F(InfoScreensTest, FeaturesCarouselWrapsAndHidesArrowsBelowTwo) {
  features_->AddFeature(EngFourCharID("ONE1"), "One", "First", nullptr, nullptr, nullptr);
  screens_->GotoScreen(FEATURES_SCREEN_ID, nullptr);
  EXPECT_FALSE(F(FeaturesCC::Prev)->shown);
  EXPECT_FALSE(F(FeaturesCC::Action)->shown);
  // Going back this way keeps the list: ONE1 is still found below, after two more features are
  // added.
  screens_->GoBack();
  features_->AddFeature(EngFourCharID("TWO2"), "Two", nullptr, nullptr, "Get it", "https://example.org/two");
  features_->AddFeature(EngFourCharID("THR3"), "Three", "Third", nullptr, nullptr, nullptr);
  features_->Setup(1, 1);
  ASSERT_TRUE(features_->SetCurrentFeatureFromID(EngFourCharID("ONE1")));
  // A failed lookup must leave the selection on One, where the steps below begin.
  EXPECT_FALSE(features_->SetCurrentFeatureFromID(EngFourCharID("NONE")));
  screens_->GotoScreen(FEATURES_SCREEN_ID, nullptr);
  EXPECT_TRUE(F(FeaturesCC::Prev)->shown);
  EXPECT_STREQ(F(FeaturesCC::Done)->GetTextP(), "Maybe Later");
  // From One, Prev wraps to Three and then reaches Two; Next gives Three and wraps to One. Only
  // Two was added with a button text and a link, so only Two shows the action button.
  const struct {
    int button;
    const char* title;
    bool action;
  } kSteps[] = {{FeaturesCC::Prev, "Three", false}, {FeaturesCC::Prev, "Two", true}, {FeaturesCC::Next, "Three", false},
                {FeaturesCC::Next, "One", false}};
  for (const auto& s : kSteps) {
    features_->ButtonsCallback(F(s.button), nullptr);
    EXPECT_STREQ(F(FeaturesCC::Title)->GetTextP(), s.title);
    EXPECT_EQ(F(FeaturesCC::Action)->shown, s.action) << s.title;
    // Prev stays enabled even on One, the first feature, because the arrows are being kept.
    EXPECT_TRUE(F(FeaturesCC::Prev)->IsEnabled());
  }
  // Without the keep-arrows flag the ends disable their arrow.
  features_->Setup(0, 0);
  // The steps ended on One, so after this refresh Prev has nothing before it and is disabled,
  // while Next still has Two ahead.
  features_->UpdateButtons();
  EXPECT_FALSE(F(FeaturesCC::Prev)->IsEnabled());
  EXPECT_TRUE(F(FeaturesCC::Next)->IsEnabled());
}

TEST_F(InfoScreensTest, BackIsHeldOffOnTheClock) {
  features_->AddFeature(EngFourCharID("ONE1"), "One", nullptr, nullptr, "Try", "https://example.org/");
  screens_->GotoScreen(FEATURES_SCREEN_ID, nullptr);
  // The clock is set before the wait begins because the end is counted from the current time: 200
  // + 3 = 203.
  root_.SetTime(200.0);
  features_->SetTimeToWaitBeforeBackButtonEnabled(3);
  EXPECT_FALSE(F(FeaturesCC::Done)->IsEnabled());
  // Calling the handler directly bypasses the disabled button, so the handler itself has to ignore
  // the press during the wait.
  features_->ButtonsCallback(F(FeaturesCC::Done), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), FEATURES_SCREEN_ID);
  const struct {
    double t;
    bool enabled;
  } kTicks[] = {{201.0, false}, {202.99, false}, {203.0, true}};
  // The end time is inclusive: 202.99 still holds Back off and 203.0 releases it. Until then the
  // action button's transparency may vary, but only between 0.7 and 1.
  for (const auto& k : kTicks) {
    root_.SetTime(k.t);
    features_->TickCB();
    EXPECT_EQ(F(FeaturesCC::Done)->IsEnabled(), k.enabled) << k.t;
    if (!k.enabled) {
      EXPECT_GE(F(FeaturesCC::Action)->GetTransparency(), 0.7f);
      EXPECT_LE(F(FeaturesCC::Action)->GetTransparency(), 1.0f);
    }
  }
  // Zero means that no wait is running, and the action button has settled at 1.
  EXPECT_EQ(features_->GetBackEnabledAt(), 0);
  EXPECT_FLOAT_EQ(F(FeaturesCC::Action)->GetTransparency(), 1.0f);
  features_->ButtonsCallback(F(FeaturesCC::Done), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), kMainScreen);
  // Leaving through Done also empties the list, so features must be added again before the next
  // showing.
  EXPECT_EQ(features_->GetNumFeatures(), 0);
  // Outside its screen the wait changes nothing.
  features_->SetTimeToWaitBeforeBackButtonEnabled(5);
  // Main is the current screen by now, so the call must not leave a wait behind for a later visit.
  EXPECT_EQ(features_->GetBackEnabledAt(), 0);
}

TEST_F(InfoScreensTest, InformationShowsTheCallersTexts) {
  static const char kTitle[] = "What's new";
  static const char kScript[] = "Plain words.";
  // Both texts are set before the screen is started, and the arrays are static, so they stay valid
  // however long the handler holds on to them.
  info_->SetTitleTextP(kTitle);
  info_->SetScriptTextP(kScript);
  screens_->GotoScreen(INFO_SCREEN_ID, nullptr);
  EXPECT_STREQ(info_->Control(InfoCC::Title)->GetTextP(), kTitle);
  // The cast is unchecked, so the Text control has to be created as a script button.
  auto* s = static_cast<MWinScriptButton*>(info_->Control(InfoCC::Text));
  EXPECT_EQ(s->GetScriptText(), kScript);
  info_->ButtonsCallback(info_->Control(InfoCC::Back), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), kMainScreen);
}

}  // namespace
