// Flags drawn from the shipped flags picture on a real context: the sheet as
// a country list shows it (screenshot build/screenshots/country_flags.png),
// cells and orientation read back, and the window-corner grip.
#include <GL/glew.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Country.h"
#include "EngDevice.h"
#include "EngMath.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "FakePlatform.h"
#include "Modules.h"


namespace {

const int kW = 640, kH = 480;

struct Rgb {
  int r, g, b;
};

class CountryDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(cwd_, sizeof(cwd_)) != nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    program_ = new RecordingProgram();
    EngCreateWindowParms parms = TestWindowParms(kW, kH);
    ASSERT_EQ(program_->CreateMainWindow("Flags", nullptr, &parms), 1);
    ASSERT_EQ(program_->CreateMainGraphicsDevice(), 1);
    glReadBuffer(GL_BACK);
    CountrySetupModule(1, 0, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(CountryCreateGraphics());
  }
  void TearDown() override {
    CountryDestroyGraphics();
    CommonDestroyMacWindowCornerTex();
    program_->Exit(1);
    delete program_;
    EXPECT_EQ(chdir(cwd_), 0);
  }
  static void Clear(float r, float g, float b) {
    eng_main_device->SetViewportFullScreen();
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  static Rgb At(int x, int y) {
    unsigned char p[4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  char cwd_[1024];
  RecordingProgram* program_ = nullptr;
};

TEST_F(CountryDrawTest, SheetOfFlagsAsTheCountryListShowsThem) {
  Clear(0.09f, 0.26f, 0.16f);
  eng_main_device->PrepareFor2D(1);
  eng_main_device->EnableBlendingType(0);
  // 224 places: the 222 countries, the empty number 222 and the UK cell.
  for (int n = 0; n < 224; n++) {
    float x = 4 + (n % 16) * 39.5f, y = 4 + (n / 16) * 34.0f;
    CountryDrawFlag(n, x, y, 34, 24);
  }
  eng_main_device->DisableBlending();
  eng_main_device->RestoreAfter2D();

  std::vector<unsigned char> rgba(kW * kH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<unsigned char> flipped(rgba.size());
  for (int y = 0; y < kH; y++) memcpy(&flipped[y * kW * 4], &rgba[(kH - 1 - y) * kW * 4], kW * 4);
  std::string dir = TestResourceDir() + "/../../screenshots";
  mkdir(dir.c_str(), 0755);
  GdkPixbuf* shot = gdk_pixbuf_new_from_data(flipped.data(), GDK_COLORSPACE_RGB, TRUE, 8, kW, kH, kW * 4, nullptr, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(shot, (dir + "/country_flags.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(shot);

  // A flag keeps its 3:2 shape across its cell: fy runs over the flag, which
  // fills the middle two thirds of the cell's height.
  auto centre = [](int n, float fx, float fy) {
    const float cell_y = 1.0f / 6 + fy * 2 / 3;
    return At(static_cast<int>(4 + (n % 16) * 39.5f + fx * 34), static_cast<int>(4 + (n / 16) * 34.0f + cell_y * 24));
  };
  // Italy: green, white, red from the hoist; Germany: black over gold.
  Rgb it_left = centre(95, 0.15f, 0.5f), it_right = centre(95, 0.85f, 0.5f);
  EXPECT_GT(it_left.g, it_left.r + 60);
  EXPECT_GT(it_right.r, it_right.g + 100);
  Rgb de_top = centre(71, 0.5f, 0.15f), de_bottom = centre(71, 0.5f, 0.85f);
  Rgb de_above = centre(71, 0.5f, -0.2f);
  EXPECT_NEAR(de_above.g, 66, 3) << "above the flag the list's back shows";
  EXPECT_LT(de_top.r + de_top.g, 60);
  EXPECT_GT(de_bottom.r, 200);
  EXPECT_GT(de_bottom.g, 150);
  // Japan: a red disc on white.
  Rgb jp_mid = centre(97, 0.5f, 0.5f), jp_corner = centre(97, 0.08f, 0.12f);
  EXPECT_GT(jp_mid.r, 150);
  EXPECT_LT(jp_mid.g, 60);
  EXPECT_GT(jp_corner.g, 200);
  // New Caledonia is drawn with France's cell.
  Rgb nc_left = centre(142, 0.12f, 0.5f), nc_right = centre(142, 0.88f, 0.5f);
  EXPECT_GT(nc_left.b, nc_left.r + 60);
  EXPECT_GT(nc_right.r, nc_right.b + 60);
  // Number 222 draws nothing; 223 is the United Kingdom's flag (navy corner).
  Rgb none = centre(222, 0.5f, 0.5f);
  EXPECT_NEAR(none.g, 66, 3);
  Rgb uk_corner = centre(223, 0.25f, 0.06f), uk_cross = centre(223, 0.5f, 0.5f);
  EXPECT_GT(uk_corner.b, uk_corner.r + 30);
  EXPECT_GT(uk_cross.r, 150);
  EXPECT_LT(uk_cross.b, 90);
}

// The flags picture is not loaded with the other graphics: the first flag
// drawn loads it; a picture that cannot be loaded is tried once, not on
// every drawing.
TEST_F(CountryDrawTest, TheFirstFlagDrawnLoadsThePictureAndAMissingOneIsTriedOnce) {
  CountryDestroyGraphics();
  ASSERT_EQ(CountryGetFlagsTexture(), nullptr);
  Clear(0.09f, 0.26f, 0.16f);
  eng_main_device->PrepareFor2D(1);
  CountryDrawFlag(97, 4, 4, 34, 24);  // Japan
  eng_main_device->RestoreAfter2D();
  ASSERT_NE(CountryGetFlagsTexture(), nullptr);
  EXPECT_TRUE(CountryGetFlagsTexture()->IsOk());
  Rgb jp_mid = At(4 + 17, 4 + 12);
  EXPECT_GT(jp_mid.r, 150);
  EXPECT_LT(jp_mid.g, 60);

  CountryDestroyGraphics();
  TempDir empty;
  ASSERT_EQ(chdir(empty.path().c_str()), 0);
  LogReset();
  eng_main_device->PrepareFor2D(1);
  for (int i = 0; i < 3; i++) CountryDrawFlag(97, 4, 4, 34, 24);
  eng_main_device->RestoreAfter2D();
  EXPECT_EQ(LogCount("Flags texture file does not exist"), 1);
  EXPECT_TRUE(CountryGetFlagsTexture() == nullptr || !CountryGetFlagsTexture()->IsOk());
  ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  EXPECT_TRUE(CountryCreateGraphics());
}

TEST_F(CountryDrawTest, WindowCornerGripInWindowedMode) {
  ASSERT_TRUE(CommonCreateMacWindowCornerTex());
  Clear(0.5f, 0.5f, 0.5f);
  CommonRenderMacWindowCorner();
  // The grip's light and dark lines show in the last 14 pixels only.
  int changed = 0;
  for (int y = kH - 14; y < kH; y++) {
    for (int x = kW - 14; x < kW; x++) changed += At(x, y).r != 127 && At(x, y).r != 128;
  }
  EXPECT_GT(changed, 15);
  EXPECT_NEAR(At(kW - 20, kH - 20).r, 128, 1);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
