// The options screen with each of its Hearts and System pages, the log,
// about, information and features screens drawn in the game's look on a
// real context; saved under build/screenshots/ and checked for drawn text.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "AboutLayout.h"
#include "EngTestGL.h"
#include "../../Multi_Engine/Modules/ModulesTestFolder.h"
#include "DisplayCC.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngDisplayModes.h"
#include "EngFont.h"
#include "EngGLTestWindow.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngWindow.h"
#include "GeneralCC.h"
#include "HeartsLook.h"
#include "InfoScreens.h"
#include "LogCC.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "StartupCC.h"
#include "SystemCC.h"
#include "TestStandIns.h"
#include "UserInfo.h"

namespace {

const euint kOptionsScreen = EngFourCharID("OPTN");
const euint kAboutScreen = EngFourCharID("ABOT");

const int kW = 640, kH = 480;
const euint kMain = EngFourCharID("MAIN");

// Two entries share 1024x768 and differ only in the last value, 60 and 75, so the list also covers
// a size that comes up twice.
std::vector<EngResDisplayMode> fake_modes = {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75},
                                             {1280, 1024, 32, 60}, {1920, 1080, 32, 60}};
// Copies entries until max is reached and answers how many were copied, not how many exist: with
// max 3 it writes the first three and returns 3, and with max 0 it leaves modes untouched.
int FakeModes(EngResDisplayMode* modes, int max) {
  int n = 0;
  for (const auto& m : fake_modes) {
    if (n < max) modes[n++] = m;
  }
  return n;
}
char FakeDesktop(EngResDisplayMode* mode) {
  *mode = {1920, 1080, 32, 60};
  return 1;
}
// Echoes the request as the best match, so a size missing from fake_modes is reported as found
// too.
char FakeBest(int w, int h, int d, int r, EngResDisplayMode* mode) {
  *mode = {w, h, d, r};
  return 1;
}
const EngResModesDisplay kFakeDisplay = {FakeModes, FakeDesktop, FakeBest};

// The context behind the hooks. They receive it as void* and cast it back, so whatever is set as
// their context must be a Host.
struct Host {
  UserInfo info{};
  char state = 2;
};
char State(void* h) { return static_cast<Host*>(h)->state; }
// Answers a pointer into the Host itself, so a change a page makes through it lands in the same
// options that OpenOptions() writes.
UserOptions* Opts(void* h) { return &static_cast<Host*>(h)->info.options; }

// The program window is opened once for the whole suite, while fonts, screens and controllers are
// built anew for each test. The fixture owns the controllers; MWinScreens and OptionsCC are only
// handed pointers to them.
class OptionScreensDrawTest : public ModulesDataFolderTest {
 protected:
  static void SetUpTestSuite() { TestOpenProgramWindow(&program_, kW, kH, "Options"); }
  static void TearDownTestSuite() { TestCloseProgramWindow(&program_); }
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    // The "./Texts" path below is relative, so the directory has to change before the languages
    // are loaded.
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    ASSERT_TRUE(EngLanguagesInit("./Texts", "English", 1));
    ASSERT_TRUE(EngLanguagesInitAddCommonTextsPath());
    EngLanguagesInitFinished();
    // Installed before any screen is built, so mode queries through this hook are answered from
    // the fixed list and not by the machine's monitor.
    EngResModesSetDisplay(&kFakeDisplay);
    eng_main_current_time = 10.0;
    UserInfoSetDefaultOptions(&host_.info);
    ASSERT_EQ(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_), 1);
    mwin_ = new MWin(TestStandInGame());
    ASSERT_EQ(HeartsMWinSetupTexturesAndTexButs(mwin_), 1);
    // The font is handed over by address and stays a member of the fixture, which is why
    // TearDown() destroys it only after mwin_ is gone.
    ASSERT_EQ(mwin_->GetFonts()->AddUserFontPointer("Main", &font_), 0);
    ASSERT_EQ(HeartsMWinSetMWinSettings(mwin_), 1);
    ASSERT_EQ(mwin_->Startup(), 1);
    screens_ = new MWinScreens(mwin_, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    // Both hook records are filled before the controllers that take their addresses are
    // constructed.
    options_hooks_.context = &host_;
    options_hooks_.game_state = State;
    options_hooks_.user_options = Opts;
    page_hooks_.context = &host_;
    page_hooks_.user_options = Opts;
    main_ = new TestMainScreenCC(screens_);
    options_ = new OptionsCC(screens_, &options_hooks_);
    general_ = new GeneralCC(screens_, &page_hooks_);
    display_ = new DisplayCC(screens_, &page_hooks_);
    startup_ = new StartupCC(screens_, &page_hooks_);
    // Unlike the other three pages, the System page takes the options screen's hooks, which also
    // carry the game state.
    system_ = new SystemCC(screens_, &options_hooks_);
    log_ = new LogCC(screens_);
    about_ = new AboutCC(screens_, HeartsBuildAboutLayout, &about_hooks_);
    info_ = new InfoCC(screens_);
    features_ = new FeaturesCC(screens_);
    // Each page pairs a controller with the static function that adds its controls to the options
    // screen. Only General has a done callback.
    OptionsPage g, d, s, y;
    g.controller = general_;
    g.add_controls = GeneralCollectionController::AddPageControls;
    g.done = GeneralCC::PageDone;
    d.controller = display_;
    d.add_controls = DisplayCollectionController::AddPageControls;
    s.controller = startup_;
    s.add_controls = StartupCollectionController::AddPageControls;
    y.controller = system_;
    y.add_controls = SystemCollectionController::AddPageControls;
    options_->SetPage(OPTIONS_MAIN, g);
    options_->SetPage(OPTIONS_DISPLAY, d);
    options_->SetPage(OPTIONS_STARTUP, s);
    options_->SetPage(OPTIONS_SYSTEM, y);
    // The four page controllers are not added as screens of their own; they are reached through
    // options_ alone.
    screens_->AddScreen(kMain, main_);
    screens_->AddScreen(kOptionsScreen, options_);
    screens_->AddScreen(LOG_SCREEN_ID, log_);
    screens_->AddScreen(kAboutScreen, about_);
    screens_->AddScreen(INFO_SCREEN_ID, info_);
    screens_->AddScreen(FEATURES_SCREEN_ID, features_);
    screens_->StartScreen(kMain, -1);
  }
  // Undoes SetUp() from the top down: the running screen is ended while its controller still
  // exists, then the screens and controllers go, then the MWin they were built on, and the font
  // last.
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    delete main_;
    delete options_;
    delete general_;
    delete display_;
    delete startup_;
    delete system_;
    delete log_;
    delete about_;
    delete info_;
    delete features_;
    mwin_->Shutdown();
    delete mwin_;
    font_.Destroy();
    EngResModesSetDisplay(nullptr);
    EngLanguagesExit();
    // The working directory belongs to the whole process, so without this the next test would
    // start in the resource folder.
    ASSERT_EQ(chdir(old_dir_), 0);
    ModulesDataFolderTest::TearDown();
  }
  // Draws the current screen, saves it and answers the number of bright
  // (text) pixels inside a region.
  int Draw(const char* name, int x0 = 0, int y0 = 0, int x1 = kW, int y1 = kH) {
    for (int i = 0; i < 3; i++) mwin_->Tick2();
    eng_main_device->SetViewportFullScreen();
    // This background comes to about 18 + 66 + 38 = 122 in bytes, well below the brightness limit
    // of 300 used below, so bare background is never counted as text.
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin_->RenderMain();
    std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 4), img(raw.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // OpenGL returns the bottom row first, while the PNG and the region coordinates count from the
    // top: row 0 read goes to row 479 of the image.
    for (int y = 0; y < kH; y++) {
      std::copy(raw.begin() + static_cast<long>(y) * kW * 4, raw.begin() + static_cast<long>(y + 1) * kW * 4,
                img.begin() + static_cast<long>(kH - 1 - y) * kW * 4);
    }
    // Alpha is forced to opaque so that whatever blending left in the framebuffer cannot make the
    // saved picture see-through.
    for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
    const std::string dir = TestResourceDir() + "/../../screenshots";
    // The result is ignored because the folder usually exists already. Only the last level is
    // created, so its parent must be there.
    mkdir(dir.c_str(), 0755);
    stbi_write_png((dir + "/" + name).c_str(), kW, kH, 4, img.data(), kW * 4);
    // Each call overwrites this, so a test that compares two drawings must copy the first one
    // before drawing again.
    last_ = img;
    int bright = 0;
    // x1 and y1 are exclusive, and nothing clips the region, so callers must keep it within
    // 640x480.
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = &img[(static_cast<size_t>(y) * kW + x) * 4];
        if (p[0] + p[1] + p[2] > 300) bright++;
      }
    }
    return bright;
  }
  // State and category are stored before the screen opens, since it gets both through the hooks. A
  // failed assertion here leaves only this helper, not the calling test.
  void OpenOptions(int category, char state) {
    host_.state = state;
    host_.info.options.options_category = static_cast<EngInt8>(category);
    screens_->GotoScreen(kOptionsScreen, nullptr);
    ASSERT_EQ(screens_->GetCurrentScreen(), kOptionsScreen);
  }

  static EngProgram* program_;
  std::vector<unsigned char> last_;  // the pixels of the last screen drawn
  char old_dir_[4096];
  EngFont font_;
  Host host_;
  OptionsGameHooks options_hooks_;
  OptionPageHooks page_hooks_;
  AboutGameHooks about_hooks_;
  MWin* mwin_ = nullptr;
  MWinScreens* screens_ = nullptr;
  TestMainScreenCC* main_ = nullptr;
  OptionsCC* options_ = nullptr;
  GeneralCC* general_ = nullptr;
  DisplayCC* display_ = nullptr;
  StartupCC* startup_ = nullptr;
  SystemCC* system_ = nullptr;
  LogCC* log_ = nullptr;
  AboutCC* about_ = nullptr;
  InfoCC* info_ = nullptr;
  FeaturesCC* features_ = nullptr;
};

EngProgram* OptionScreensDrawTest::program_ = nullptr;

TEST_F(OptionScreensDrawTest, EveryOptionsPageInTheMenusAndInAGame) {
  const struct {
    int category;
    char state;
    const char* file;
  } kPages[] = {{OPTIONS_MAIN, 2, "options_general.png"},   {OPTIONS_DISPLAY, 2, "options_display.png"},
                {OPTIONS_STARTUP, 2, "options_startup.png"}, {OPTIONS_SYSTEM, 2, "options_system.png"},
                {OPTIONS_DISPLAY, 3, "options_display_in_game.png"}};
  for (const auto& p : kPages) {
    OpenOptions(p.category, p.state);
    // The page's labels and values are drawn under the category choice.
    EXPECT_GT(Draw(p.file, 0, 90, kW, kH), 200) << p.file;
    // Leaves the options so that the next round opens them afresh with its own category and state.
    screens_->GoBack();
  }
}

TEST_F(OptionScreensDrawTest, LogAboutInformationAndFeatures) {
  // Logged before the log screen opens, so there is at least one line to show.
  DebugInfo("Screens drawn for the record | with a bar");
  screens_->GotoScreen(LOG_SCREEN_ID, nullptr);
  EXPECT_GT(Draw("log_screen.png", 20, 60, 620, 400), 200);
  screens_->GotoScreen(kAboutScreen, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), kAboutScreen);
  EXPECT_GT(Draw("about_screen.png", 170, 40, 470, 130), 100);
  // Every line of text reads at 4.5:1 at least, the credits on their boxes
  // too: each line is measured against the same screen drawn without it.
  const std::vector<unsigned char> with_text = last_;
  const char* const kLines[] = {"Title", "Version", "Created1", "Created2", "Decks1", "Decks2", "Card1", "Card2"};
  // Emptying the labels keeps the buttons and their boxes in place, so the second drawing shows
  // what lies behind each line of text.
  for (const char* id : kLines) about_->GetMainWin()->GetButtonFromID(id, 0)->SetText("");
  Draw("about_screen_no_text.png");
  for (const char* id : kLines) {
    const Dimension* a = about_->GetMainWin()->GetButtonFromID(id, 0)->GetActualArea();
    EXPECT_GE(TestTextContrast(with_text, last_, kW, static_cast<int>(a->x), static_cast<int>(a->y),
                               static_cast<int>(a->x + a->width), static_cast<int>(a->y + a->height)),
              4.5)
        << id;
  }
  // Static storage keeps both texts valid until TearDown(), after this function has returned,
  // should the screen hold on to the pointers.
  static const char kTitle[] = "Welcome";
  static const char kScript[] =
      "Fernhollow Hearts keeps your players, their statistics and their awards on this computer.\n\n"
      "Choose Options in the main menu to change the table, the cards and the sounds.";
  info_->SetTitleTextP(kTitle);
  info_->SetScriptTextP(kScript);
  screens_->GotoScreen(INFO_SCREEN_ID, nullptr);
  EXPECT_GT(Draw("info_screen.png", 80, 50, 560, 420), 200);
  features_->AddFeature(EngFourCharID("DECK"), "Card Decks", "Make your own deck", "HeartsTitle.png", "Learn More",
                        "https://www.fernhollow.example/hearts");
  // The second feature has no picture, button text or link, so the screen is drawn with both a
  // full and a bare entry.
  features_->AddFeature(EngFourCharID("NETW"), "Network Games", "Play against friends", nullptr, nullptr, nullptr);
  features_->Setup(1, 0);
  screens_->GotoScreen(FEATURES_SCREEN_ID, nullptr);
  EXPECT_GT(Draw("features_screen.png", 55, 15, 585, 120), 200);
}

}  // namespace
