// Fonts drawn on a real context (Mesa under Xvfb): texts in two fonts, sizes,
// colours and alignments and a word-wrapped box, read back and saved as a PNG
// (build/screenshots/fonts.png); the preparation rules and the pen results;
// texts copied into a texture's pixels.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <sys/stat.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "FakePlatform.h"
#include "EngTestFiles.h"

namespace {

const int kWidth = 640, kHeight = 480;

struct Image {
  std::vector<unsigned char> rgba;  // top row first
  int Bright(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
    return p[0] + p[1] + p[2];
  }
  // Pixels in a rectangle (top-left origin) brighter than the background.
  int Lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Bright(x, y) > 150 ? 1 : 0;
    }
    return n;
  }
};

Image ReadScreen() {
  Image img;
  img.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
  std::vector<unsigned char> raw(img.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  for (int y = 0; y < kHeight; ++y) {
    memcpy(&img.rgba[static_cast<size_t>(y) * kWidth * 4], &raw[static_cast<size_t>(kHeight - 1 - y) * kWidth * 4],
           static_cast<size_t>(kWidth) * 4);
  }
  return img;
}

// build/screenshots, beside the test programs' folder.
std::string ScreenshotDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
  dir = dir.substr(0, dir.rfind('/'));
  dir = dir.substr(0, dir.rfind('/')) + "/screenshots";
  mkdir(dir.c_str(), 0755);
  return dir;
}

void SavePng(const Image& img, const char* name) {
  stbi_write_png((ScreenshotDir() + "/" + name).c_str(), kWidth, kHeight, 4, img.rgba.data(), kWidth * 4);
}

class FontDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = new RecordingProgram();
    EngCreateWindowParms parms = TestWindowParms(kWidth, kHeight);
    ASSERT_EQ(program->CreateMainWindow("Fonts", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
    ASSERT_TRUE(eng_main_device->IsReady());
    glReadBuffer(GL_BACK);

    EngFontCreationEffects main_fx{};
    main_fx.border = 2;
    main_fx.shadow_x = 7;
    main_fx.shadow_y = 6;
    main_fx.shadow_strength_second = 0.766549f;
    main_fx.blur_passes_first = 3;
    main_fx.blur_passes_second = 2;
    main_font.SetCreationEffects(&main_fx);
    EngFontShowCharWarnings(0);
    ASSERT_EQ(main_font.CreateFromFontFile((TestResourceDir() + "/VeraBd.ttf").c_str(), 1, 0, 32, 32, 254, nullptr, 0,
                                           0.160404f, 0.204889f, 1.000135f, 6.747f),
              1);
    EngFontShowCharWarnings(1);
    EngFontCreationEffects gui_fx{};
    gui_fx.border = 2;
    gui_fx.shadow_strength_first = gui_fx.shadow_strength_second = 0.5f;
    gui_fx.blur_passes_first = 2;
    gui_font.SetCreationEffects(&gui_fx);
    ASSERT_EQ(gui_font.CreateFromFontFile((TestResourceDir() + "/MWinDefaultFont.ttf").c_str(), 0, 0, 32, 32, 126, nullptr, 0,
                                          0.11f, 0.15f, -2.0f, 0.0f),
              1);
    DebugClearLog(0);
  }
  void TearDown() override {
    EngFontRestoreAfterDrawingIfNeeded();
    main_font.Destroy();
    gui_font.Destroy();
    program->Exit(1);
    delete program;
  }
  void Clear() {
    glClearColor(0.05f, 0.15f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  RecordingProgram* program = nullptr;
  EngFont main_font, gui_font;
};

}  // namespace

TEST_F(FontDrawTest, ScreenOfTextsInFontsSizesAlignmentsAndABox) {
  Clear();
  EngFontPrepareForDrawing(1);
  ASSERT_EQ(EngFontIsReadyForDrawing(), 1);
  main_font.SetColour(1.0f, 0.85f, 0.3f, 1.0f);
  main_font.DrawStringAlign(20, 20, 0, 0, "Fernhollow Hearts", 0);
  main_font.SetScale(0.6f, 0.6f);
  main_font.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  main_font.DrawStringAlign(320, 90, 1, 0, "Centred: Queen of Spades", 0);
  main_font.DrawStringAlign(620, 130, 2, 0, "Right aligned \xc9t\xe9", 0);
  main_font.SetScale(nullptr);
  gui_font.SetColour(0.7f, 0.9f, 1.0f, 1.0f);
  gui_font.SetScale(2.0f, 2.0f);
  gui_font.DrawStringAlign(20, 180, 0, 0, "GUI font: the quick brown fox jumps.", 0);
  gui_font.SetScale(3.0f, 3.0f);
  gui_font.DrawStringAlign(20, 205, 0, 0, "Scaled 3", 0);
  gui_font.SetScale(nullptr);

  // A word-wrapped box, framed so that it shows in the picture.
  const float bx = 330, by = 250, bw = 280, bh = 200;
  float widest = 0, height = 0;
  int lines = 0;
  char complete = 0;
  main_font.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  main_font.DrawMultilineText(bx, by, bw, bh, 0, 0,
                             "Pass three cards to the left. Hearts cannot be led until a heart or the Queen of Spades "
                             "has been played.\nShoot the moon to give everyone else 26 points!",
                             1, 0, &widest, &height, &lines, &complete);
  EngFontRestoreAfterDrawing();
  EXPECT_GE(lines, 5);
  EXPECT_EQ(complete, 1);
  EXPECT_LE(widest, bw);

  Image img = ReadScreen();
  SavePng(img, "fonts.png");
  // Ratioed units are pixels in a 640 x 480 window.
  EXPECT_GT(img.Lit(20, 20, 300, 45), 300) << "title";
  EXPECT_EQ(img.Lit(0, 0, 15, 480), 0) << "nothing left of the left-aligned texts";
  // The centred line lies around x = 320, the right-aligned one ends at 620.
  EXPECT_GT(img.Lit(200, 90, 320, 120), 100);
  EXPECT_GT(img.Lit(320, 90, 440, 120), 100);
  EXPECT_GT(img.Lit(500, 130, 620, 160), 100);
  EXPECT_EQ(img.Lit(622, 125, 640, 170), 0) << "right-aligned text ends at its x";
  EXPECT_GT(img.Lit(20, 180, 300, 200), 100) << "GUI font";
  EXPECT_GT(img.Lit(20, 205, 120, 235), 100) << "GUI font scaled";
  // The box: text inside it, nothing right of it or below its lines.
  EXPECT_GT(img.Lit(330, 250, 610, 250 + static_cast<int>(height)), 1000);
  EXPECT_EQ(img.Lit(612, 240, 640, 480), 0);
  EXPECT_EQ(img.Lit(330, 256 + static_cast<int>(height), 640, 480), 0);
}

TEST_F(FontDrawTest, PenPositionsEdgesAndRecording) {
  Clear();
  EngFontPrepareForDrawing(1);
  const float w_a = main_font.GetCharWidth('A'), w_i = main_font.GetCharWidth('i');
  ASSERT_GT(w_a, w_i);
  // The pen ends at x plus the advances.
  EXPECT_FLOAT_EQ(main_font.DrawString(10, 100, "AiA"), 10 + 2 * w_a + w_i);
  // Recording index 2 gives where the third letter begins; the text length gives the end.
  main_font.RecordNextTextXPos(2);
  main_font.DrawString(10, 100, "AiAi");
  EXPECT_FLOAT_EQ(main_font.RecordNextTextXPos(4), 10 + w_a + w_i);
  main_font.DrawString(10, 100, "AiAi");
  EXPECT_FLOAT_EQ(main_font.RecordNextTextXPos(-1), 10 + 2 * w_a + 2 * w_i);
  // A right edge skips a letter that would reach it and still draws a
  // narrower one after it where the skipped one would have stood.
  const float edge = 10 + w_a + w_i + 0.5f;
  EXPECT_FLOAT_EQ(main_font.DrawStringPart(10, 200, "AAi", 0, edge), 10 + w_a + w_i);
  // Partial drawing: the first n characters.
  EXPECT_FLOAT_EQ(main_font.DrawStringPart(10, 300, "AiAi", 2, 0), 10 + w_a + w_i);
  // A code above the font's last built code draws nothing and does not move the pen.
  EXPECT_FLOAT_EQ(gui_font.DrawString(10, 300, "\xe9\xe9"), 10.0f);
  EngFontRestoreAfterDrawing();
}

TEST_F(FontDrawTest, PreparationRules) {
  // Drawing needs a preparation.
  EXPECT_EQ(main_font.DrawString(10, 10, "A"), 0.0f);
  EXPECT_TRUE(LogContains("2D Not setup"));
  eng_main_device->PrepareFor2D(1);
  DebugClearLog(0);
  EXPECT_EQ(main_font.DrawString(10, 10, "A"), 0.0f);
  EXPECT_TRUE(LogContains("Not ready for drawings"));
  eng_main_device->RestoreAfter2D();
  EngFontRestoreAfterDrawing();
  EXPECT_TRUE(LogContains("Not setup."));

  // Preparing switches the device into 2D and back.
  EXPECT_EQ(eng_main_device->Is2dPrepared(), 0);
  char prepared = 0;
  EXPECT_EQ(EngFontPrepareForDrawingIfNeeded(1, &prepared), 0);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(eng_main_device->Is2dPrepared(), 1);
  // A suitable preparation stays.
  EXPECT_EQ(EngFontPrepareForDrawingIfNeeded(1, &prepared), 1);
  EXPECT_EQ(prepared, 0);
  // A pixel request over a ratioed preparation is a mix: restore and prepare again.
  DebugClearLog(0);
  EXPECT_EQ(EngFontPrepareForDrawingIfNeeded(0, &prepared), 0);
  EXPECT_EQ(prepared, 1);
  EXPECT_TRUE(LogContains("Ratio mix problem"));
  EXPECT_EQ(eng_font_using_ratio, 0);

  // Save and restore the preparation.
  EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(1);
  EXPECT_EQ(EngFontIsReadyForDrawing(), 0);
  EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(1);
  EXPECT_TRUE(LogContains("Already saved"));
  EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(0);
  EXPECT_EQ(EngFontIsReadyForDrawing(), 1);
  EXPECT_EQ(eng_font_using_ratio, 0);
  EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(0);
  EXPECT_TRUE(LogContains("Not saved"));
  EXPECT_EQ(EngFontRestoreAfterDrawingIfNeeded(), 1);
  EXPECT_EQ(EngFontRestoreAfterDrawingIfNeeded(), 0);
  EXPECT_EQ(eng_main_device->Is2dPrepared(), 0);

  // Pure mode touches no matrix and needs no 2D.
  DebugClearLog(0);
  EngFontPrepareForDrawingWithOrientation(2);
  EXPECT_TRUE(LogContains("Call EngFontPrepareForDrawingPure2() instead"));
  EXPECT_EQ(eng_font_using_ratio, 2);
  EXPECT_EQ(eng_main_device->Is2dPrepared(), 0);
  EXPECT_GT(main_font.DrawString(0, 0, "A"), 0.0f);
  EngFontRestoreAfterDrawing();
}

TEST_F(FontDrawTest, NullScaleResetsEvenAnUncreatedFont) {
  EngFont f;
  Vector2d half{0.5f, 1.0f};
  f.SetScale(&half);  // ignored: not created
  float x = 0, y = 0;
  f.GetScale(&x, &y);
  EXPECT_FLOAT_EQ(x, 1.0f);
  main_font.SetScale(&half);
  EXPECT_FLOAT_EQ(main_font.GetStringWidth("A"), main_font.GetCharWidth('A') * 0.5f);
  main_font.SetScale(nullptr);
  EXPECT_FLOAT_EQ(main_font.GetStringWidth("A"), main_font.GetCharWidth('A'));
  // The widescreen form multiplies x by the window's widescreen ratio.
  main_font.SetScaleIncWidescreen(0.5f, 0.5f);
  Vector2d s{};
  main_font.GetScale(&s);
  EXPECT_FLOAT_EQ(s.x, 0.5f * eng_main_window_x_widescreen_ratio);
  EXPECT_FLOAT_EQ(s.y, 0.5f);
}

namespace {

// A texture's pixels, top row first, RGBA.
std::vector<unsigned char> TexturePixels(EngTexture* tex) {
  EngTextureGetPixelDataInfo info{};
  std::vector<unsigned char> out;
  if (!tex->PrepareToGetPixelData(&info)) return out;
  const int w = tex->GetWidth(), h = tex->GetHeight();
  out.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &out[(static_cast<size_t>(y) * w + x) * 4];
      tex->GetPixelData(&info, x, y, &p[0], &p[1], &p[2], &p[3]);
    }
  }
  tex->RestoreAfterGettingPixelData(&info);
  return out;
}

// A 256 x 128 opaque blue texture.
void MakeBlueTarget(EngTexture* tex) {
  ASSERT_EQ(tex->CreateEmptyTexture(256, 128, 1), 1);
  ASSERT_EQ(tex->SetPartColour(0, 0, -1, -1, 0.0f, 0.0f, 0.8f, 1.0f), 1);
}

}  // namespace

TEST_F(FontDrawTest, DrawToTextureCentresTheLettersAndLeavesTheRestAlone) {
  struct Case {
    const char* name;
    EngFont* font;
    float x, y, sx, sy;
  };
  const Case cases[] = {
      {"two-channel font", &main_font, 128, 64, 3.0f, 3.0f},
      {"one-channel font, off centre", &gui_font, 100, 50, 4.0f, 3.0f},
  };
  const char* word = "HEART";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngTexture target;
    MakeBlueTarget(&target);
    const std::vector<unsigned char> before = TexturePixels(&target);
    ASSERT_EQ(before.size(), 256u * 128u * 4u);
    EXPECT_EQ(before[2], 204);

    DebugClearLog(0);
    ASSERT_EQ(c.font->DrawToTexture(&target, word, c.x, c.y, c.sx, c.sy, 0), 1);
    EXPECT_EQ(DebugGetNumMessages(), 0);
    const std::vector<unsigned char> after = TexturePixels(&target);
    ASSERT_EQ(after.size(), before.size());
    stbi_write_png((ScreenshotDir() + "/font_to_texture_" + std::to_string(&c - cases) + ".png").c_str(), 256, 128,
                   4, after.data(), 256 * 4);

    // The text's box: its advance across, its tallest letter down, with a
    // small allowance for a last cell wider than its advance.
    float tallest = 0;
    for (const char* p = word; *p; ++p) tallest = std::max(tallest, c.font->GetLetter(*p)->height);
    const float W = c.font->GetStringWidth(word) * c.sx, T = tallest * c.sy;
    const float margin = 4.0f * c.sx;
    int changed = 0, bright = 0, min_x = 1 << 20, max_x = -1, min_y = 1 << 20, max_y = -1;
    int outside = 0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 256; ++x) {
        const size_t at = (static_cast<size_t>(y) * 256 + x) * 4;
        if (memcmp(&before[at], &after[at], 4) == 0) continue;
        ++changed;
        // Letters are white or grey: red and green come only from them.
        if (after[at] > 128 && after[at + 1] > 128) ++bright;
        if (c.font == &gui_font) {
          // One-channel cells are copied as opaque grey.
          EXPECT_TRUE(after[at] == after[at + 1] && after[at] == after[at + 2] && after[at + 3] == 255)
              << x << "," << y;
        }
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
        if (x < c.x - W / 2 - margin || x > c.x + W / 2 + margin || y < c.y - T / 2 - margin ||
            y > c.y + T / 2 + margin) {
          ++outside;
        }
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(bright, static_cast<int>(W * T / 20));
    // Centred on (x, y) and as large as the text.
    EXPECT_NEAR((min_x + max_x) / 2.0f, c.x, 0.08f * W);
    EXPECT_NEAR((min_y + max_y) / 2.0f, c.y, 0.15f * T);
    EXPECT_GT(max_x - min_x, 0.8f * W);
    EXPECT_GT(max_y - min_y, 0.5f * T);
    EXPECT_GT(changed, bright);
  }
}

TEST_F(FontDrawTest, DrawToTextureFailures) {
  EngTexture target;
  MakeBlueTarget(&target);
  EngFont uncreated;
  struct Case {
    EngFont* font;
    EngTexture* texture;
    const char* text;
    float scale;
    const char* message;
  };
  const Case cases[] = {
      {&main_font, &target, nullptr, 1.0f, "No string"},
      {&main_font, &target, "", 1.0f, "No string"},
      {&main_font, nullptr, "A", 1.0f, "No texture"},
      {&main_font, &target, "A", 0.0f, "Bad parameters"},
      {&main_font, &target, "A", -2.0f, "Bad parameters"},
      {&uncreated, &target, "A", 1.0f, "No sheets."},
  };
  const std::vector<unsigned char> before = TexturePixels(&target);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DebugClearLog(0);
    EXPECT_EQ(c.font->DrawToTexture(c.texture, c.text, 50, 50, c.scale, c.scale, 0), 0);
    EXPECT_TRUE(LogContains(c.message));
  }
  // A text of no advance (a code the font lacks) succeeds without drawing.
  DebugClearLog(0);
  EXPECT_EQ(gui_font.DrawToTexture(&target, "\xf0\xf1", 50, 50, 2, 2, 0), 1);
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_EQ(TexturePixels(&target), before);
}

TEST_F(FontDrawTest, DrawToTextureKeepsLettersUpright) {
  // A "T": its bar (top) is lit far wider than its stem (bottom).
  EngTexture target;
  MakeBlueTarget(&target);
  ASSERT_EQ(gui_font.DrawToTexture(&target, "T", 128, 64, 6.0f, 6.0f, 0), 1);
  const std::vector<unsigned char> px = TexturePixels(&target);
  ASSERT_FALSE(px.empty());
  int first = -1, last = -1;
  std::vector<int> lit(128, 0);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 256; ++x) lit[y] += px[(static_cast<size_t>(y) * 256 + x) * 4] > 128 ? 1 : 0;
    if (lit[y] > 0) {
      if (first < 0) first = y;
      last = y;
    }
  }
  ASSERT_GT(last - first, 10);
  EXPECT_GT(lit[first + 1], 3 * lit[last - 1]);
}
