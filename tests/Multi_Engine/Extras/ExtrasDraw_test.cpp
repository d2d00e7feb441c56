// The extras drawn on a real context: an award popup, the medals, the splash
// timeline, the battery corner and platform icons. Screenshots go to
// build/screenshots (award_popup.png, medals.png, splash.png, battery_corner.png).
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

#include "EngGLTestWindow.h"
#include "Awards.h"
#include "Battery.h"
#include "EngDebug.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "HeartsLook.h"
#include "Platform.h"
#include "PlayerIcons.h"
#include "Splash.h"
#include "TestStandIns.h"

namespace {

// Drops the program's file name and then its directory, so /b/tests/x gives /b/screenshots.
// readlink adds no terminating zero, which is why the string is built from the returned length. If
// the link can't be read, "./x" leads to ./screenshots.
std::string ScreenshotDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
  dir = dir.substr(0, dir.rfind('/'));
  dir = dir.substr(0, dir.rfind('/')) + "/screenshots";
  // Fails when the directory already exists, which is fine, so the result is ignored.
  mkdir(dir.c_str(), 0755);
  return dir;
}

// Saves what has been drawn so far, so it has to run before the next Felt() clears the window.
void SaveScreenshot(const char* name) {
  const int w = eng_main_window_width, h = eng_main_window_height;
  std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4), img(raw.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL returns the bottom row first while a PNG starts at the top, so the rows are copied in
  // reverse: in a window 480 high, row 0 comes from row 479.
  for (int y = 0; y < h; y++) {
    memcpy(&img[static_cast<size_t>(y) * w * 4], &raw[static_cast<size_t>(h - 1 - y) * w * 4],
           static_cast<size_t>(w) * 4);
  }
  stbi_write_png((ScreenshotDir() + "/" + name).c_str(), w, h, 4, img.data(), w * 4);
}

// Sets the levels outright instead of counting, so the first two tasks must exist before the check
// runs.
void RiseTwo(Awards* awards, void*) {
  awards->GetTask(0, 1)->level = AWARDS_LEVEL_GOLD;
  awards->GetTask(1, 1)->level = AWARDS_LEVEL_SILVER;
}

// Counts the messages that contain the text, not its occurrences, so a message holding it twice
// counts once.
int CountLog(const std::string& text) {
  int n = 0;
  for (int i = 0; i < DebugGetNumMessages(); i++) {
    DebugMessage* m = DebugGetMessage(i);
    if (m && std::string(m->text).find(text) != std::string::npos) n++;
  }
  return n;
}

// One font serves the whole suite. Its life lies inside that of the GL window: made after the
// window is set up and deleted before it is torn down.
class ExtrasDrawTest : public EngGLTestWindow {
 protected:
  static void SetUpTestSuite() {
    EngGLTestWindow::SetUpTestSuite();
    font_ = new EngFont();
    ASSERT_TRUE(HeartsMWinCreateFontApart(0, "VeraBd.ttf", font_));
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
    EngGLTestWindow::TearDownTestSuite();
  }
  // The green gives the pixel checks a known background. Its green channel is about 82 of 255, so
  // a box pixel below 80 can't be bare felt.
  void Felt() {
    glClearColor(0.08f, 0.32f, 0.18f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  static EngFont* font_;
};

EngFont* ExtrasDrawTest::font_ = nullptr;

TEST_F(ExtrasDrawTest, AwardPopupFadesInAtTheTopRight) {
  Awards awards(TestStandInGame(), font_);
  awards.SetCheckTasksCompletedCallback(RiseTwo, nullptr);
  awards.AddTask(Awards::TextToId("MOON"), 1, 3, 10, 25, "Shoot the Moon", "Shoot the moon # time$");
  awards.AddTask(Awards::TextToId("QUEN"), 1, 3, 10, 25, "Queen Dodger", "Dodge the queen # time$");
  ASSERT_TRUE(awards.CreateGraphics());
  // Checked at 200, the first popup starts at 205 and is fully shown by about 206. The loop below
  // stops at 206.5, before its end at 211 and well before the second popup starts at 214.
  eng_main_current_time = 200.0;
  ASSERT_TRUE(awards.CheckTasksCompleted());
  const AwardsPopup* popup = awards.GetPopup(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_GT(popup->box_w, 100.0f);  // the title measured in the real font

  // Before its start time nothing shows.
  Felt();
  awards.Tick();
  awards.Render();
  // Taken from the drawn frame instead of computed from the clear colour, so that rounding in the
  // framebuffer doesn't matter.
  const Rgba felt = Pixel(630, 10);
  const int box_x = static_cast<int>(popup->box_centre_x);
  const int medal_y = static_cast<int>(popup->medal_centre_y);
  EXPECT_TRUE(Near(Pixel(box_x, medal_y), felt.r, felt.g, felt.b)) << Pixel(box_x, medal_y);

  while (eng_main_current_time < 206.5) {
    eng_main_current_time += 1.0 / 60.0;
    awards.Tick();
  }
  Felt();
  awards.Render();
  SaveScreenshot("award_popup.png");
  const Rgba medal = Pixel(box_x, medal_y + 8);
  EXPECT_GT(medal.r, 150) << medal;  // gold
  EXPECT_GT(medal.r, medal.b + 60) << medal;
  // Looks 40 pixels left of the centre to miss the medal, but never closer than 12 pixels to the
  // box's left edge. A box 120 wide starts at 520 and has its centre at 580, so x is 540.
  const Rgba box = Pixel(box_x - 40 < static_cast<int>(popup->box_x) + 12 ? static_cast<int>(popup->box_x) + 12
                                                                            : box_x - 40,
                         90);
  EXPECT_LT(box.g, 80) << box;  // the dark box over the felt
  EXPECT_TRUE(Near(Pixel(20, 400), felt.r, felt.g, felt.b));
  // Called while the GL context is still there.
  awards.DestroyGraphics();
}

TEST_F(ExtrasDrawTest, MedalsByLevelAndNothingAboveGold) {
  Awards awards(TestStandInGame(), font_);
  ASSERT_TRUE(awards.CreateGraphics());
  Felt();
  // DrawAward is called here between the 2D setup and its restore, with blending on; the two calls
  // after the loop undo this in reverse order.
  eng_main_device->PrepareFor2D(1);
  eng_main_device->EnableBlendingType(0);
  const float xs[6] = {70, 170, 270, 370, 470, 570};
  // The level is also the index of the position. The loop goes one past gold, and the medals, 90
  // wide and 100 apart, can't touch each other's sample points.
  for (int level = 0; level <= 5; level++) awards.DrawAward(level, xs[level], 240, 90, 1, 1.0f, 1.0f);
  eng_main_device->DisableBlending();
  eng_main_device->RestoreAfter2D();
  SaveScreenshot("medals.png");
  const Rgba felt = Pixel(20, 20);
  const Rgba gold = Pixel(470, 250), silver = Pixel(370, 250), bronze = Pixel(270, 250);
  // The metals are told apart by how their channels relate, not by exact colours: gold has far
  // more red than blue, silver is bright with red and blue close, and bronze has clearly more red
  // than green.
  EXPECT_GT(gold.r, gold.b + 60) << gold;
  EXPECT_NEAR(silver.r, silver.b, 40) << silver;
  EXPECT_GT(silver.r, 120) << silver;
  EXPECT_GT(bronze.r, bronze.g + 20) << bronze;
  EXPECT_TRUE(Near(Pixel(570, 250), felt.r, felt.g, felt.b)) << Pixel(570, 250);  // level 5: nothing
  awards.DestroyGraphics();
}

// Counts across calls, as SplashDone keeps its count here and not in a context; the test sets it
// to 0 first.
int done_calls = 0;
void SplashDone(void*) { done_calls++; }
// Returning 0 means not ready yet, which keeps the splash in its holding stage.
char NeverDone(double, void*) { return 0; }

TEST_F(ExtrasDrawTest, SplashTimelineAndPicture) {
  done_calls = 0;
  LogReset();
  // Relies on no splash having been set up earlier in this process.
  EXPECT_FALSE(SplashStart());
  EXPECT_TRUE(LogContains("Splash not setup"));
  ASSERT_TRUE(SplashSetupPicture(".", "Splash.ttx", nullptr, nullptr, 0, 0, nullptr, nullptr, SplashDone, nullptr));
  // The picture starts at 200, 135 and is 240 square, so its centre is 320, 255, the pixel sampled
  // below.
  SplashSetPictureDimension(320 - 120, 135, 240, 240, 0);
  const Dimension area = SplashGetPictureArea();
  EXPECT_FLOAT_EQ(area.width, 240.0f);  // square in pixels on a 4:3 window
  eng_main_current_time = 50.0;
  ASSERT_TRUE(SplashStart());
  LogReset();
  EXPECT_FALSE(SplashStart());
  EXPECT_TRUE(LogContains("Splash is already on"));

  // What to expect at clock time t, with the start at 50. The level is still 0 after 0.79 s, about
  // half at 1.6 s, full by 2.45 s and falling at 4.6 s. Ranges are used while it changes, because
  // the clock moves in steps of 1/60 s.
  struct Check {
    double t;
    int stage;
    float level_min, level_max;
  } checks[] = {
      {50.0, SPLASH_FADING_IN, 0, 0},      {50.79, SPLASH_FADING_IN, 0, 0},
      {51.6, SPLASH_FADING_IN, 0.45f, 0.55f}, {52.45, SPLASH_HOLDING, 1, 1},
      {54.38, SPLASH_HOLDING, 1, 1},       {54.6, SPLASH_FADING_OUT, 0.8f, 0.95f},
      {55.6, SPLASH_FADING_OUT, 0.1f, 0.3f},
  };
  bool black_checked = false, shot = false;
  for (const Check& c : checks) {
    // The clock is not set back between checks, so their times must rise. The first one runs no
    // tick and sees the state straight after SplashStart.
    while (eng_main_current_time < c.t - 1e-9) {
      eng_main_current_time += 1.0 / 60.0;
      SplashTick();
      if (!black_checked && eng_main_current_time > 50.5) {
        SplashRender(2);
        EXPECT_TRUE(Near(Pixel(320, 255), 0, 0, 0)) << Pixel(320, 255);  // still black at 0.5 s
        black_checked = true;
      }
      // Takes the picture on the first holding frame, when the level is full.
      if (!shot && SplashGetFadingStage() == SPLASH_HOLDING) {
        SplashRender(2);
        SaveScreenshot("splash.png");
        const Rgba centre = Pixel(320, 255);
        EXPECT_GT(centre.r + centre.g + centre.b, 200) << centre;
        EXPECT_TRUE(Near(Pixel(20, 20), 0, 0, 0));  // black around the picture
        shot = true;
      }
    }
    SCOPED_TRACE(c.t);
    EXPECT_EQ(SplashGetFadingStage(), c.stage);
    EXPECT_GE(SplashGetFadeLevel(), c.level_min);
    EXPECT_LE(SplashGetFadeLevel(), c.level_max);
  }
  EXPECT_TRUE(shot);
  // The level was still above 0 at 55.6; by 56.1 the splash must have switched itself off and
  // called SplashDone exactly once.
  while (eng_main_current_time < 56.1) {
    eng_main_current_time += 1.0 / 60.0;
    SplashTick();
  }
  EXPECT_FALSE(SplashIsOn());
  EXPECT_EQ(done_calls, 1);

  // A wait that never agrees holds until the player acts; End calls done, Exit does not.
  ASSERT_TRUE(SplashSetupPicture(".", "Splash.ttx", nullptr, nullptr, 0, 0, nullptr, NeverDone, SplashDone, nullptr));
  ASSERT_TRUE(SplashStart());
  SplashShowNow();
  // Twenty seconds of frames, far longer than the whole timeline above, so only the refusing wait
  // can explain that it still holds.
  for (int i = 0; i < 60 * 20; i++) {
    eng_main_current_time += 1.0 / 60.0;
    SplashTick();
  }
  EXPECT_TRUE(SplashIsOn());
  EXPECT_EQ(SplashGetFadingStage(), SPLASH_HOLDING);
  SplashEnd();
  EXPECT_EQ(done_calls, 2);
  // Ending a splash that is already off must not call SplashDone again.
  SplashEnd();
  EXPECT_EQ(done_calls, 2);
  ASSERT_TRUE(SplashSetupPicture(".", "Splash.ttx", nullptr, nullptr, 0, 0, nullptr, NeverDone, SplashDone, nullptr));
  ASSERT_TRUE(SplashStart());
  SplashExit();
  EXPECT_FALSE(SplashIsOn());
  EXPECT_EQ(done_calls, 2);
}

TEST_F(ExtrasDrawTest, BatteryCornerAndPlatformIcons) {
  ASSERT_TRUE(BatterySetTextureFilename("Battery.tga"));
  ASSERT_TRUE(BatteryCreateGraphics());
  ASSERT_TRUE(PlatformCreateGraphics());
  // The settings are global, so they are kept here and put back at the end for whatever runs next.
  const BatteryRenderSettings saved = battery_render_settings;
  battery_render_settings = {1, 540, 444, 90, 28, 1, 1, 1, 0.9f};
  battery_details.has_battery = 1;
  battery_details.percent = 46;
  Felt();
  BatteryRender(1);
  // A larger one for the look, at 100 % and at 0 %, and a vertical one.
  battery_render_settings = {1, 40, 40, 240, 80, 1, 1, 1, 1};
  battery_details.percent = 100;
  BatteryRender(1);
  battery_render_settings = {1, 40, 150, 240, 80, 1, 1, 1, 1};
  battery_details.percent = 0;
  BatteryRender(1);
  battery_render_settings = {0, 320, 40, 60, 190, 1, 1, 1, 1};
  battery_details.percent = 70;
  BatteryRender(1);
  eng_main_device->PrepareFor2D(1);
  eng_main_device->EnableBlendingType(0);
  const char letters[] = "MWIPALRSFrBb";
  // Lays the twelve icons out four to a row, 52 pixels apart and 48 wide, which leaves a gap of 4.
  // Icon 5 is in column 1 of row 1, at 472, 312. The letters are case sensitive: R and r are
  // separate entries.
  for (int i = 0; i < 12; i++) {
    Dimension d = {static_cast<float>(420 + (i % 4) * 52), static_cast<float>(260 + (i / 4) * 52), 48, 48};
    PlatformDrawIcon(letters[i], &d, 1.0f);
  }
  Dimension corner = {510, 446, 24, 24};
  PlatformDrawIcon(PlatformGetCurrentPlatform(), &corner, 0.9f);
  eng_main_device->DisableBlending();
  eng_main_device->RestoreAfter2D();
  SaveScreenshot("battery_corner.png");

  // At 46 % of a width of 90 the charge ends near 540 + 41 = 581, so 560 lies in the charge and
  // 610 in the empty part.
  const Rgba filled = Pixel(560, 458), empty = Pixel(610, 458);
  EXPECT_GT(filled.g, filled.r + 40) << filled;  // green charge
  EXPECT_LT(empty.g, 90) << empty;                // dark empty body
  const Rgba full = Pixel(150, 80), none = Pixel(150, 190);
  EXPECT_GT(full.g, full.r + 40) << full;
  EXPECT_LT(none.g, 90) << none;

  LogReset();
  Dimension d = {0, 0, 10, 10};
  // An unknown letter is logged for the first 20 calls only, so that an icon drawn every frame
  // can't flood the log. The reset before the loop keeps earlier messages out of the count.
  for (int i = 0; i < 25; i++) PlatformDrawIcon('X', &d, 1.0f);
  EXPECT_EQ(CountLog("Unknown platform: X"), 20);

  battery_render_settings = saved;
  battery_details.percent = 100;
  battery_details.has_battery = 0;
  BatteryDestroyGraphics();
  PlatformDestroyGraphics();
}

TEST_F(ExtrasDrawTest, PlayerIconsComposeAvatars) {
  PlayerIcons icons;
  ASSERT_TRUE(icons.CreateGraphics());
  const int styles[6] = {1, 5, 8, 10, 13, 16};
  // Varies every part from one avatar to the next. They are 80 wide and 100 apart, so the last
  // spans 540 to 620 and fits the window, and the body colours stay within 0 to 1: red ends at
  // 0.85 and blue at 0.3.
  for (int i = 0; i < 6; i++) {
    PlayerIconsPlayer* p = icons.AddPlayer();
    p->SetPosAndSize(40.0f + i * 100.0f, 160, 80, 120);
    p->SetBodyType(1 + i % 2);
    p->SetBodyColour(0.2f + 0.13f * i, 0.3f, 0.8f - 0.1f * i, 1);
    p->SetSkinColour(i * 3, 1);
    p->SetHairColour(i * 4, 1);
    p->SetHairStyle(styles[i]);
    p->SetFaceType(1 + i);
    p->SetBadge(1 + i);
  }
  Felt();
  icons.Render();
  SaveScreenshot("player_icons.png");
  // 80 is the middle of the first avatar, 40 + 80 / 2, and 190 is 30 pixels below its top edge.
  const Rgba head = Pixel(80, 190);  // the first head, lightest skin
  EXPECT_GT(head.r, 200) << head;
  icons.DestroyGraphics();
}

}  // namespace
