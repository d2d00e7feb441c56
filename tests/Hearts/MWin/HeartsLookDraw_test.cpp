// A demonstration screen in the game's look drawn on a real context (Mesa
// under Xvfb): a window with a title bar, push buttons in their four states,
// a frame and texts in the font "Main", all from "Buttons.png". The frame is
// read back, checked against the texture-button table and saved as
// build/screenshots/mwin_demo.png.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "EngDevice.h"
#include "EngGLTestWindow.h"
#include "EngFont.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "HeartsLook.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinFrameButton.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// The fixed pixel coordinates in the test assume this size, which the window, the read-back buffer
// and the saved picture share.
const int kW = 640, kH = 480;

struct Shot {
  std::vector<unsigned char> rgba;  // top row first
  // Four bytes per pixel, row by row: pixel (5, 2) starts at byte (2 * 640 + 5) * 4 = 5140.
  // Nothing checks the range, so x must stay below kW and y below kH.
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kW + x) * 4]; }
  // Pixels of a rectangle that differ from the clear colour.
  int Painted(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = At(x, y);
        // 40, 44, 52 must match the glClearColor call in the test. The three channel differences
        // are summed and up to 24 is tolerated: (48, 52, 60) gives exactly 24 and still counts as
        // background.
        if (std::abs(p[0] - 40) + std::abs(p[1] - 44) + std::abs(p[2] - 52) > 24) n++;
      }
    }
    return n;
  }
  // The mean colour of a rectangle.
  void Mean(int x0, int y0, int x1, int y1, float out[3]) const {
    double s[3] = {0, 0, 0};
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        for (int c = 0; c < 3; c++) s[c] += At(x, y)[c];
      }
    }
    // The right and bottom edges are exclusive, so the pixel count is a plain product; an empty
    // rectangle would divide by zero.
    double n = static_cast<double>((x1 - x0) * (y1 - y0));
    for (int c = 0; c < 3; c++) out[c] = static_cast<float>(s[c] / n);
  }
};

// A non-empty FH_RESOURCE_DIR wins; otherwise the folder is taken beside the running executable,
// so /b/bin/test gives /b/bin/Resources.
std::string ResourceDir() {
  const char* dir = getenv("FH_RESOURCE_DIR");
  if (dir && dir[0]) return dir;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
  return folder.substr(0, folder.rfind('/')) + "/Resources";
}

class HeartsLookDrawTest : public EngGLTestWindow {
 protected:
  // Runs once for the suite, so its tests draw in one window.
  static void SetUpTestSuite() { OpenWindow(kW, kH, "MWin demo"); }
  void SetUp() override {
    // The old folder must be saved before the change, as TearDown returns to it. The picture and
    // the font are then opened by bare file names.
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(ResourceDir().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }

  static Shot Grab() {
    Shot s;
    std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    s.rgba.resize(raw.size());
    for (int y = 0; y < kH; y++) {
      // OpenGL delivers the bottom row first, so raw row 0 goes to row 479 and the shot matches
      // the top-down coordinates of the controls.
      std::copy(raw.begin() + static_cast<long>(y) * kW * 4, raw.begin() + static_cast<long>(y + 1) * kW * 4,
                s.rgba.begin() + static_cast<long>(kH - 1 - y) * kW * 4);
    }
    // Blending can leave alpha below 255 in the frame buffer, which would make parts of the saved
    // picture see-through.
    for (size_t i = 3; i < s.rgba.size(); i += 4) s.rgba[i] = 255;
    return s;
  }

  char old_dir_[4096];
};

TEST_F(HeartsLookDrawTest, DemonstrationScreen) {
  ASSERT_NE(eng_main_device, nullptr);
  EngFont main_font;
  ASSERT_EQ(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &main_font), 1);
  {
    // The inner block ends the life of mwin, which was given the font's address, before main_font
    // is destroyed below.
    MWin mwin(nullptr);
    ASSERT_EQ(HeartsMWinSetupTexturesAndTexButs(&mwin), 1);
    ASSERT_EQ(mwin.GetFonts()->AddUserFontPointer("Main", &main_font), 0);
    ASSERT_EQ(HeartsMWinSetMWinSettings(&mwin), 1);
    ASSERT_EQ(mwin.Startup(), 1);
    ASSERT_TRUE(mwin.GetTextures()->AreTexturesLoaded());

    MWinCollection* c = mwin.GetDesktop()->AddCollection("Demo");
    MWinWindowCreateInfo info;
    // Controls are placed relative to this window: the frame at (230, 30) lands on screen at (290,
    // 100). The sample rectangles further down are worked out from that.
    MWinInitWindowCreateInfo(&info, 60, 70, 520, 380);
    info.has_title_bar = 1;
    info.has_hide_button = 1;
    std::snprintf(info.title_text, sizeof(info.title_text), "Fernhollow Hearts");
    std::snprintf(info.hide_text, sizeof(info.hide_text), "Back");
    std::snprintf(info.title_font, sizeof(info.title_font), "Main");
    MWinWindow* w = c->AddWindow("MainWin", &info);
    ASSERT_NE(w, nullptr);
    w->SetTitleTextColour(1, 0.92f, 0.7f, 1);
    w->SetTitleTextAlign(MWIN_ALIGN_CENTRE);

    const char* names[4] = {"Normal", "Active", "Pressed", "Disabled"};
    MWinButton* push[4];
    for (int i = 0; i < 4; i++) {
      push[i] = w->AddButton(names[i], MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, names[i], 30, 30 + 50.0f * i,
                             160, 34, [](MWin*, MWinButtonCallbackInfo*, int, int) {}, 0, 0);
      push[i]->SetFont("Main");
      push[i]->SetTextColour(1, 1, 1, 1);
      push[i]->SetTextScale(0.8f, 0.8f);
      // The loop index doubles as the state number. Overriding it fixes the look wherever the
      // pointer happens to be; the fourth button gets its state from Disable instead.
      if (i < 3) push[i]->SetOverrideRenderState(static_cast<MWinTextureState>(i));
    }
    push[3]->Disable();
    MWinFrameButton* frame = w->AddFrameButton("Frame", MWIN_TEXBUT_DEFAULT, "Scores", 230, 30, 260, 200);
    frame->SetFont("Main");
    frame->SetTextColour(1, 0.95f, 0.8f, 1);
    frame->SetTextScale(0.8f, 0.8f);
    MWinButton* text = w->AddButton("Text", MWIN_BT_STATIC, MWIN_TEXBUT_NONE, "Queen of Spades: 13", 240,
                                    90, 240, 30);
    text->SetFont("Main");
    text->SetTextColour(0.98f, 0.93f, 0.8f, 1);
    text->SetTextScale(0.7f, 0.7f);

    eng_main_device->SetViewportFullScreen();
    glClearColor(40 / 255.0f, 44 / 255.0f, 52 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin.RenderMain();
    Shot shot = Grab();
    // The result is ignored because the folder may already exist; if it could not be made, writing
    // the picture below fails and reports the path.
    mkdir((std::string(ResourceDir()) + "/../../screenshots").c_str(), 0755);
    std::string out = ResourceDir() + "/../../screenshots/mwin_demo.png";
    EXPECT_NE(stbi_write_png(out.c_str(), kW, kH, 4, shot.rgba.data(), kW * 4), 0) << out;

    // The window back fills its area; outside it the clear colour stays.
    EXPECT_GE(shot.Painted(100, 330, 200, 420), 8900);
    EXPECT_EQ(shot.Painted(5, 5, 40, 30), 0);
    // Title bar (30 high above the window) in the heading strip's green, with text.
    float title[3];
    shot.Mean(200, 45, 440, 65, title);
    EXPECT_GT(title[1], title[0]);
    // The four push-button states differ: active brighter than normal, pressed
    // darker, disabled grey.
    float st[4][3];
    for (int i = 0; i < 4; i++) {
      Dimension* a = push[i]->GetActualArea();
      // A patch of 6 by 4 pixels near the top left corner, meant to keep the caption out of the
      // mean.
      int x0 = static_cast<int>(a->x) + 8, y0 = static_cast<int>(a->y) + 4;
      shot.Mean(x0, y0, x0 + 6, y0 + 4, st[i]);
    }
    // Means run from 0 to 255, and the margin of 8 keeps rounding or slight shading from passing
    // as a different state.
    EXPECT_GT(st[1][1], st[0][1] + 8);
    EXPECT_LT(st[2][1], st[0][1] - 8);
    EXPECT_LT(std::abs(st[3][0] - st[3][1]), 16);
    EXPECT_GT(st[0][1], st[0][0] + 20);  // green
    // The frame's heading strip and its text in "Main".
    EXPECT_GT(shot.Painted(300, 110, 540, 150), 8000);
    int light = 0;
    for (int y = 170; y < 190; y++) {
      // Each matching pixel adds one. The text colour is about (250, 237, 204), so full strokes
      // pass both limits, while edge pixels blended with a darker ground may not.
      for (int x = 360; x < 480; x++) light += shot.At(x, y)[0] > 200 && shot.At(x, y)[1] > 190;
    }
    EXPECT_GT(light, 60);
    mwin.Shutdown();
  }
  main_font.Destroy();
}

}  // namespace
