// The System page inside the options screen over a fake list of display
// modes: what it selects at start, when Change is enabled, the clamping of
// the frequency, and the request Change hands to the main window.
#include "SystemCC.h"
#include "TestStandIns.h"

#include <gtest/gtest.h>

#include <vector>

#include "../ModulesTestFolder.h"
#include "EngDisplayModes.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngWindow.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"
#include "OptionsCC.h"
#include "UserInfo.h"

namespace {

// Tests the System page inside a real options screen, with the display replaced by three functions
// that serve a fixed list of modes. The page compares its controls with two sets of shared values:
// the eng_main_window globals for the mode in use and the resolution settings for the stored
// full-screen mode. SetUp therefore fills in the window globals before the page opens. Pressing
// Change does not resize anything here; it leaves a request on the window object, which the tests
// read back.
const euint kOptionsScreen = EngFourCharID("OPTN");

// Global because the display functions take no context argument through which a test could pass
// its list.
std::vector<EngResDisplayMode> fake_modes;
// Copies at most max modes and returns the number copied; modes past the limit are dropped.
int FakeModes(EngResDisplayMode* modes, int max) {
  int n = 0;
  for (const auto& m : fake_modes) {
    if (n < max) modes[n++] = m;
  }
  return n;
}
char FakeDesktop(EngResDisplayMode* mode) {
  *mode = {1280, 1024, 32, 60};
  return 1;
}
// Returns the requested mode unchanged, so no request is adjusted on the way.
char FakeBest(int w, int h, int d, int r, EngResDisplayMode* mode) {
  *mode = {w, h, d, r};
  return 1;
}
const EngResModesDisplay kFakeDisplay = {FakeModes, FakeDesktop, FakeBest};

// The starting screen, which GoBack returns to between the cases below.
class BlankScreen final : public MWinCollectionController {
 public:
  explicit BlankScreen(MWinScreens* s) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection("Blank");
    return 1;
  }
  void RemoveVars() override { collection_ = nullptr; }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

// Context for the hooks; done counts how often the page reported that the options are finished.
struct Host {
  UserOptions options{};
  int done = 0;
};
char InMenus(void*) { return 2; }
UserOptions* Opts(void* h) { return &static_cast<Host*>(h)->options; }
void Done(void* h) { static_cast<Host*>(h)->done++; }

class SystemPageTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    // Installed before the page can list modes, and removed in TearDown by passing null.
    EngResModesSetDisplay(&kFakeDisplay);
    // Listed by depth, then size: 0 1024x768x16 {60}, 1 800x600x32 {60,75}, 2 1024x768x32 {60,70,75},
    // 3 1280x1024x32 {60}.
    fake_modes = {{1024, 768, 32, 60}, {1024, 768, 32, 70}, {1024, 768, 32, 75}, {800, 600, 32, 60},
                  {800, 600, 32, 75},  {1024, 768, 16, 60}, {1280, 1024, 32, 60}};
    // The device type and the main window are globals, so their old values are kept for TearDown.
    saved_device_ = eng_main_device_type;
    eng_main_device_type = static_cast<EngDeviceType>(1);
    window_ = new EngWindow(nullptr, "System");
    saved_window_ = eng_main_window;
    eng_main_window = window_;
    // The mode in use: windowed, 1024 x 768 at 32 bits and 60 Hertz, without antialiasing. An
    // untouched page must match it, or Change would be enabled from the start.
    eng_main_window_windowed = 1;
    eng_main_window_width = 1024;
    eng_main_window_height = 768;
    eng_main_window_bitdepth = 32;
    eng_main_window_frequency = 60;
    eng_main_window_aa = 0;
    hooks_.context = &host_;
    hooks_.game_state = InMenus;
    hooks_.user_options = Opts;
    hooks_.options_screen_done = Done;
    // Makes the options screen open directly on this page.
    host_.options.options_category = OPTIONS_SYSTEM;
    screens_ = new MWinScreens(root_.mwin, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new BlankScreen(screens_);
    options_ = new OptionsCC(screens_, &hooks_);
    system_ = new SystemCC(screens_, &hooks_);
    OptionsPage page;
    page.controller = system_;
    page.add_controls = SystemCollectionController::AddPageControls;
    options_->SetPage(OPTIONS_SYSTEM, page);
    screens_->AddScreen(EngFourCharID("MAIN"), main_);
    screens_->AddScreen(kOptionsScreen, options_);
    screens_->StartScreen(EngFourCharID("MAIN"), -1);
  }
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    delete options_;
    delete system_;
    delete main_;
    // The global is switched back before the window it pointed to is deleted.
    eng_main_window = saved_window_;
    delete window_;
    eng_main_device_type = saved_device_;
    EngResModesSetDisplay(nullptr);
    ModulesDataFolderTest::TearDown();
  }
  void Open() {
    screens_->GotoScreen(kOptionsScreen, nullptr);
    ASSERT_NE(system_->Control(SystemCC::Mode), nullptr);
  }
  MWinButton* C(int n) { return system_->Control(n); }

  Host host_;
  OptionsGameHooks hooks_;
  MWinTestRoot root_{TestStandInGame()};
  MWinScreens* screens_ = nullptr;
  BlankScreen* main_ = nullptr;
  OptionsCC* options_ = nullptr;
  SystemCC* system_ = nullptr;
  EngWindow* window_ = nullptr;
  EngWindow* saved_window_ = nullptr;
  EngDeviceType saved_device_{};
};

TEST_F(SystemPageTest, UntouchedPageLeavesChangeOffAndSavesTheModeInUse) {
  Open();
  // Entry 1 is windowed, where the full-screen resolution has no effect, so that list is disabled.
  EXPECT_EQ(C(SystemCC::Mode)->ChoiceGetSel(), 1);
  EXPECT_FALSE(C(SystemCC::Res)->IsEnabled());
  EXPECT_FALSE(C(SystemCC::Change)->IsEnabled());
  // The seven fake modes make four entries, since modes that differ only in refresh rate share
  // one.
  EXPECT_EQ(C(SystemCC::Res)->ListGetNumEntries(), 4);
  EXPECT_STREQ(C(SystemCC::Res)->ListGetStringAtPos(2), "1024 x 768 x 32");
  EXPECT_STREQ(C(SystemCC::Freq)->ListGetStringAtPos(0), "60 Hertz");
  EXPECT_STREQ(C(SystemCC::Aa)->ListGetStringAtPos(0), "Off");
  EXPECT_TRUE(FileExistsAt(Data("Resolution.dat")));
  EXPECT_EQ(resolution.window_width, 1024);
}

TEST_F(SystemPageTest, StartingChoicesFromTheSettings) {
  // The distance adds the differences in width and height and ten times that in depth: 1000x700x24
  // is 24 + 68 + 80 = 172 from 1024x768x32. Antialiasing of 2, 4 and 8 samples selects entries 1,
  // 2 and 3, while 3 and 16 match none and select 0.
  const struct {
    int fw, fh, fd, window_aa;
    int mode, aa;
  } kCases[] = {
      {1024, 768, 32, 8, 2, 3}, {1024, 768, 16, 4, 0, 2},
      {1000, 700, 24, 2, 0, 1},   // 1024x768 at depth 16 and 32 both 172 away: the first of equal distance
      {1280, 1000, 32, 3, 3, 0},  // 3 samples is no level: Off
      {900, 680, 32, 16, 1, 0},   // 800x600 180 away, 1024x768x32 212: the nearer wins
      {912, 684, 32, 0, 1, 0},    // both 196 away: the first
  };
  for (const auto& c : kCases) {
    resolution.fullscreen_width = c.fw;
    resolution.fullscreen_height = c.fh;
    resolution.fullscreen_bit_depth = c.fd;
    resolution.window_aa = c.window_aa;
    // Set to the same value as the stored setting, so antialiasing is no difference and Change
    // must stay off.
    eng_main_window_aa = c.window_aa;
    Open();
    EXPECT_EQ(system_->GetInitialModeNumber(), c.mode) << c.fw << "x" << c.fh;
    EXPECT_EQ(C(SystemCC::Res)->ListGetPos(), c.mode);
    EXPECT_EQ(system_->GetAAIndex(), c.aa) << c.window_aa;
    EXPECT_FALSE(C(SystemCC::Change)->IsEnabled());
    // The page makes its starting choices when it opens, so it has to be left before the next
    // case.
    screens_->GoBack();
  }
}

TEST_F(SystemPageTest, ChangeFollowsRealDifferences) {
  Open();
  MWinButtonCallbackInfo closed{};
  // Stands for a list that has just closed. The tests move a list with ListSetPos and then make
  // this callback by hand.
  closed.list_state = 1;
  C(SystemCC::Mode)->ChoiceSetSel(0, 1);  // full screen
  EXPECT_TRUE(C(SystemCC::Res)->IsEnabled());
  EXPECT_TRUE(C(SystemCC::Change)->IsEnabled());
  // Change depends on the difference from the mode in use, not on whether something was touched,
  // so undoing a choice disables it again.
  C(SystemCC::Mode)->ChoiceSetSel(1, 1);  // back to windowed
  EXPECT_FALSE(C(SystemCC::Change)->IsEnabled());
  // An antialiasing or a frequency chosen in its list counts.
  C(SystemCC::Aa)->ListSetPos(2, 0);
  system_->ButtonsCallback(C(SystemCC::Aa), &closed);
  EXPECT_TRUE(C(SystemCC::Change)->IsEnabled());
  C(SystemCC::Aa)->ListSetPos(0, 0);
  system_->ButtonsCallback(C(SystemCC::Aa), &closed);
  EXPECT_FALSE(C(SystemCC::Change)->IsEnabled());
  C(SystemCC::Mode)->ChoiceSetSel(0, 1);
  C(SystemCC::Res)->ListSetPos(2, 0);
  system_->ButtonsCallback(C(SystemCC::Res), &closed);
  ASSERT_EQ(C(SystemCC::Freq)->ListGetNumEntries(), 3);
  C(SystemCC::Freq)->ListSetPos(2, 0);
  system_->ButtonsCallback(C(SystemCC::Freq), &closed);
  // Index 2 is 75 Hertz, the last of the rates 60, 70 and 75.
  EXPECT_EQ(system_->GetFreqIndex(), 2);
  // A mode with fewer rates clamps the index to its last rate.
  C(SystemCC::Res)->ListSetPos(3, 0);
  system_->ButtonsCallback(C(SystemCC::Res), &closed);
  // 1280x1024 has only the 60 Hertz rate, so index 2 is cut down to 0.
  EXPECT_EQ(system_->GetFreqIndex(), 0);
  C(SystemCC::Res)->ListSetPos(2, 0);
  system_->ButtonsCallback(C(SystemCC::Res), &closed);
  // The clamp overwrote the earlier choice, so 75 Hertz is picked afresh for the request checked
  // below.
  C(SystemCC::Freq)->ListSetPos(2, 0);
  system_->ButtonsCallback(C(SystemCC::Freq), &closed);
  C(SystemCC::Aa)->ListSetPos(3, 0);
  system_->ButtonsCallback(C(SystemCC::Aa), &closed);
  // Change asks the window for the new mode on its next tick and closes the options.
  system_->ButtonsCallback(C(SystemCC::Change), nullptr);
  const EngWindowResChangeSettings* s = window_->GetPendingResolutionChange();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->valid, 1);
  EXPECT_EQ(s->windowed, 0);
  EXPECT_EQ(s->width, 1024);
  EXPECT_EQ(s->height, 768);
  EXPECT_EQ(s->bit_depth, 32);
  EXPECT_EQ(s->refresh_rate, 75);
  // Entry 3 of the antialiasing list is 8 samples; the request carries the sample count, not the
  // index.
  EXPECT_EQ(s->aa, 8);
  EXPECT_EQ(host_.done, 1);
  // The page no longer holds its list of modes once Change has gone through.
  EXPECT_EQ(system_->GetModes(), nullptr);
}

// Open still finds the page's controls with an empty list. ChangeCB is called directly, past the
// button, and must leave no request on the window.
TEST_F(SystemPageTest, NoModesLeavesTheLayoutAndChangeDoesNothing) {
  fake_modes.clear();
  LogReset();
  Open();
  EXPECT_TRUE(LogContains("No modes."));
  system_->ChangeCB();
  EXPECT_EQ(window_->GetPendingResolutionChange(), nullptr);
}

}  // namespace
