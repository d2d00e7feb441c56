#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "FakePlatform.h"
#include "EngTestFiles.h"

namespace {

// The main font's creation effects: border 2, shadow (7, 6), blur 3 and 2.
EngFontCreationEffects MainFontEffects() {
  EngFontCreationEffects e{};
  e.border = 2;
  e.shadow_x = 7;
  e.shadow_y = 6;
  e.shadow_strength_first = 0.0f;
  e.shadow_strength_second = 0.766549f;
  e.blur_passes_first = 3;
  e.blur_passes_second = 2;
  return e;
}

char CreateMainFont(EngFont* f, const EngFontCreationEffects& e, int first = 32, int last = 254, int size = 32,
                    const EngUInt8* wanted = nullptr, int wanted_length = 0) {
  f->SetCreationEffects(&e);
  return f->CreateFromFontFile((TestResourceDir() + "/VeraBd.ttf").c_str(), 1, 0, size, first, last, wanted, wanted_length,
                               0.160404f, 0.204889f, 1.000135f, 6.747f);
}

std::vector<EngUInt8> ReadSheet(const EngFont& f, GLuint texture, int bytes_per_pixel) {
  std::vector<EngUInt8> out(512u * 512u * bytes_per_pixel);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, bytes_per_pixel == 2 ? GL_LUMINANCE_ALPHA : GL_ALPHA, GL_UNSIGNED_BYTE,
                out.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  (void)f;
  return out;
}

// The pixel rectangle of a letter's cell, from its texture rectangle.
struct Cell {
  int x, y, w, h;
};
Cell CellOf(const EngFontLetter* l, int border) {
  const float B = border / 1024.0f;
  const int x0 = static_cast<int>((l->tex_left + B) * 512.0f + 0.5f);
  const int y0 = static_cast<int>((l->tex_top + B) * 512.0f + 0.5f);
  const int x1 = static_cast<int>((l->tex_right - B) * 512.0f + 0.5f);
  const int y1 = static_cast<int>((l->tex_bottom - B) * 512.0f + 0.5f);
  return Cell{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

TEST(EngFontBlur, OnePassOnOneLitPixel) {
  std::vector<EngUInt8> img(7 * 7, 0);
  img[3 * 7 + 3] = 255;
  ASSERT_EQ(BinomColor(1, 0, 1, 7, 7, img.data()), 1);
  EXPECT_EQ(img[3 * 7 + 3], 63);
  for (int d : {-7, 7, -1, 1}) EXPECT_EQ(img[3 * 7 + 3 + d], 31);
  for (int d : {-8, -6, 6, 8}) EXPECT_EQ(img[3 * 7 + 3 + d], 15);
  EXPECT_EQ(img[1 * 7 + 1], 0);
}

TEST(EngFontBlur, EdgesCopyTheirInwardNeighbour) {
  // A lit pixel next to the edge: the edge takes the inner value from before
  // the pass, the corners come from the rows.
  std::vector<EngUInt8> img(5 * 5, 0);
  img[1 * 5 + 1] = 160;
  ASSERT_EQ(BinomColor(1, 0, 1, 5, 5, img.data()), 1);
  EXPECT_EQ(img[1 * 5 + 1], 40);     // 4 * 160 / 16
  EXPECT_EQ(img[1 * 5 + 0], 160);    // left column copies column 1 before the pass
  EXPECT_EQ(img[0 * 5 + 1], 160);    // top row copies row 1 before the pass
  EXPECT_EQ(img[0 * 5 + 0], 0);      // corner: row 1, column 0 before the pass
  EXPECT_EQ(img[2 * 5 + 2], 10);     // diagonal 160 / 16
}

TEST(EngFontBlur, ChannelsAndPassCounts) {
  // Two channels: only the channels with passes change.
  std::vector<EngUInt8> img(5 * 5 * 2, 0);
  img[(2 * 5 + 2) * 2 + 0] = 255;
  img[(2 * 5 + 2) * 2 + 1] = 255;
  std::vector<EngUInt8> before = img;
  ASSERT_EQ(BinomColor(2, 0, 0, 5, 5, img.data()), 1);
  EXPECT_EQ(img, before);
  ASSERT_EQ(BinomColor(2, 1, 0, 5, 5, img.data()), 1);
  EXPECT_EQ(img[(2 * 5 + 2) * 2 + 0], 255);
  EXPECT_EQ(img[(2 * 5 + 2) * 2 + 1], 63);
  // Two passes spread a lit pixel further than one.
  std::vector<EngUInt8> one(9 * 9, 0), two(9 * 9, 0);
  one[4 * 9 + 4] = two[4 * 9 + 4] = 255;
  BinomColor(1, 0, 1, 9, 9, one.data());
  BinomColor(1, 0, 2, 9, 9, two.data());
  EXPECT_EQ(one[4 * 9 + 2], 0);
  EXPECT_GT(two[4 * 9 + 2], 0);
}

// Every pixel, wide pictures included (their rows are summed in blocks), is
// the kernel's weighted sum over 16 of the pass before, the edges copying
// their inward neighbour; the channels and their pass counts stay apart.
TEST(EngFontBlur, EveryPixelIsTheKernelOverThePassBefore) {
  // The blur as its definition reads, one pixel at a time.
  auto reference = [](int passes, int w, int h, std::vector<int> a) {
    for (int pass = 0; pass < passes; ++pass) {
      std::vector<int> b(a.size());
      auto at = [&](int x, int y) { return a[static_cast<size_t>(y) * w + x]; };
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int v;
          if (y == 0) {
            v = at(x, 1);
          } else if (y == h - 1) {
            v = at(x, h - 2);
          } else if (x == 0) {
            v = at(1, y);
          } else if (x == w - 1) {
            v = at(w - 2, y);
          } else {
            v = (4 * at(x, y) + 2 * (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) + at(x - 1, y - 1) +
                 at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1)) /
                16;
          }
          b[static_cast<size_t>(y) * w + x] = v;
        }
      }
      a = b;
    }
    return a;
  };
  struct Case {
    int channels, passes_first, passes_second, w, h;
  };
  const Case kCases[] = {{1, 1, 0, 18, 3}, {1, 3, 0, 37, 23}, {2, 3, 2, 512, 40}, {2, 0, 2, 33, 17}, {2, 1, 0, 2, 2}};
  unsigned r = 99;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.w);
    std::vector<EngUInt8> img(static_cast<size_t>(c.w) * c.h * c.channels);
    for (EngUInt8& v : img) {
      r = r * 1103515245u + 12345u;
      v = (r >> 16) % 3 == 0 ? static_cast<EngUInt8>(r >> 24) : 0;
    }
    std::vector<EngUInt8> blurred = img;
    ASSERT_EQ(BinomColor(c.channels, c.passes_second, c.passes_first, c.w, c.h, blurred.data()), 1);
    for (int ch = 0; ch < c.channels; ++ch) {
      std::vector<int> plane;
      for (size_t i = ch; i < img.size(); i += c.channels) plane.push_back(img[i]);
      const std::vector<int> want = reference(ch == 0 ? c.passes_first : c.passes_second, c.w, c.h, plane);
      for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(blurred[i * c.channels + ch], want[i]) << "pixel " << i;
    }
  }
}

TEST(EngFontCell, BorderShadowAndSolidPixels) {
  std::vector<EngUInt8> bitmap(10 * 12, 200);
  bitmap[0] = 127;  // top-left glyph pixel below the solid threshold
  bitmap[1] = 128;
  EngFontCreationEffects plain{};
  plain.border = 2;
  int w = 0, h = 0;
  EngUInt8* cell = EngFont::MakeLetterCell(bitmap.data(), 10, 12, 10, &plain, 0, &w, &h);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(w, 14);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(cell[0], 0);
  EXPECT_EQ(cell[2 * 14 + 2], 127);  // without a shadow every glyph pixel is copied
  EXPECT_EQ(cell[2 * 14 + 4], 200);
  EngFree(cell, 1, "test");

  EngFontCreationEffects shadowed = MainFontEffects();
  shadowed.shadow_strength_first = 0.5f;
  cell = EngFont::MakeLetterCell(bitmap.data(), 10, 12, 10, &shadowed, 1, &w, &h);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(w, 21);
  EXPECT_EQ(h, 22);
  auto px = [&](int x, int y, int ch) { return cell[(y * w + x) * 2 + ch]; };
  // The glyph sits at the cell's top-left corner; a value of 127 leaves the
  // cell as it was there, 128 overwrites both channels.
  EXPECT_EQ(px(0, 0, 0), 0);
  EXPECT_EQ(px(1, 0, 0), 128);
  EXPECT_EQ(px(1, 0, 1), 128);
  EXPECT_EQ(px(5, 5, 0), 200);
  // The shadow lies 7 right and 6 down, scaled per channel and truncated.
  EXPECT_EQ(px(16, 17, 0), 100);
  EXPECT_EQ(px(16, 17, 1), static_cast<int>(200 * 0.766549f));
  EngFree(cell, 1, "test");

  // An empty bitmap (a space) is a clear 2 x 2 cell.
  cell = EngFont::MakeLetterCell(nullptr, 0, 0, 0, &shadowed, 1, &w, &h);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EngFree(cell, 1, "test");
}

TEST(EngFontCreate, RejectsBadParameters) {
  struct Case {
    const char* path;
    char two;
    int size, first, last;
    const char* message;
  };
  const std::string vera = (TestResourceDir() + "/VeraBd.ttf");
  const Case cases[] = {
      {"", 1, 32, 32, 126, "No font file name specified"},
      {vera.c_str(), 1, 32, 32, 31, "Bad min_char_needed [32]"},
      {vera.c_str(), 1, 32, -1, 126, "Bad min_char_needed [-1]"},
      {vera.c_str(), 1, 32, 32, 256, "Bad max_char_needed [256]"},
      {vera.c_str(), 1, 7, 32, 126, "Bad max bitmap size [7]"},
      {vera.c_str(), 1, 513, 32, 126, "Bad max bitmap size [513]"},
      {vera.c_str(), 2, 32, 32, 126, "Bad has_two_channels [2]"},
      {"/nonexistent/Font.ttf", 1, 32, 32, 126, "Could not find file </nonexistent/Font.ttf>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DebugClearLog(0);
    EngFont f;
    EXPECT_EQ(f.CreateFromFontFile(c.path, c.two, 0, c.size, c.first, c.last, nullptr, 0, 1, 1, 0, 0), 0);
    EXPECT_EQ(f.IsCreated(), 0);
    EXPECT_TRUE(LogContains(c.message));
  }
}

TEST(EngFontCreate, FontFileDetails) {
  char family[64], style[64];
  int coverage = -1;
  ASSERT_EQ(EngFontGetFontFileDetails((TestResourceDir() + "/VeraBd.ttf").c_str(), family, 64, style, 64, &coverage), 1);
  EXPECT_STREQ(family, "Bitstream Vera Sans");
  EXPECT_STREQ(style, "Bold");
  EXPECT_EQ(coverage, 3);
  EXPECT_EQ(EngFontGetFontFileDetails("/nonexistent.ttf", family, 64, style, 64, &coverage), 0);
}

// Sheets are OpenGL textures: these tests run with the graphics device.
class EngFontGLTest : public testing::Test {
 protected:
  void SetUp() override {
    program = new RecordingProgram();
    EngCreateWindowParms parms = TestWindowParms(640, 480);
    ASSERT_EQ(program->CreateMainWindow("Font sheets", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  }
  void TearDown() override {
    program->Exit(1);
    delete program;
  }
  RecordingProgram* program = nullptr;
};

TEST_F(EngFontGLTest, MainFontPacksLatin1IntoSheets) {
  EngFont f;
  EngFontShowCharWarnings(0);
  ASSERT_EQ(CreateMainFont(&f, MainFontEffects()), 1);
  EngFontShowCharWarnings(1);
  // 67-pixel letters with their shadows: 223 codes need four sheets.
  EXPECT_EQ(f.GetNumSheets(), 4);
  EXPECT_EQ(f.GetNumCharCodes(), 255);
  EXPECT_FLOAT_EQ(f.GetLineHeight(), 32 * 0.204889f + 6.747f);
  // Codes 128 to 159 have no glyphs: no letter, no width.
  EXPECT_EQ(f.GetLetter(130)->present, 0);
  EXPECT_FLOAT_EQ(f.GetCharWidth(static_cast<char>(130)), 0.0f);
  EXPECT_EQ(f.GetCharSheet(130), -1);
  ASSERT_EQ(f.GetLetter('A')->present, 1);
  EXPECT_GT(f.GetCharWidth('A'), 0.0f);
  EXPECT_FLOAT_EQ(f.GetLetter('A')->advance, f.GetCharWidth('A'));
  // The space is an empty 2 x 2 cell, the first cell of the sheet, at (G, G).
  const int G = 4;
  Cell space = CellOf(f.GetLetter(' '), 2);
  EXPECT_EQ(space.x, G);
  EXPECT_EQ(space.y, G);
  EXPECT_EQ(space.w, 2);
  EXPECT_EQ(space.h, 2);

  // Cells follow the packing rule in code order: the next cell starts G after
  // the previous one's right edge, or a new row starts G below the tallest
  // cell of the row, or a new sheet starts at (G, G).
  int prev_right = -1, row_y = -1, row_bottom = 0, checked = 0, sheet = 0;
  for (int c = 32; c <= 254; ++c) {
    const EngFontLetter* l = f.GetLetter(c);
    if (!l->present) continue;
    Cell cell = CellOf(l, 2);
    EXPECT_EQ(f.GetCharSheet(c), l->sheet);
    if (l->sheet != sheet) {
      EXPECT_EQ(l->sheet, sheet + 1) << "code " << c;
      EXPECT_EQ(cell.x, G) << "code " << c;
      EXPECT_EQ(cell.y, G) << "code " << c;
      sheet = l->sheet;
      row_bottom = 0;
    } else if (prev_right >= 0) {
      if (cell.y == row_y) {
        EXPECT_EQ(cell.x, prev_right + G) << "code " << c;
      } else {
        EXPECT_EQ(cell.x, G) << "code " << c;
        EXPECT_EQ(cell.y, row_bottom + G) << "code " << c;
        row_bottom = 0;
      }
    }
    row_y = cell.y;
    prev_right = cell.x + cell.w;
    if (cell.y + cell.h > row_bottom) row_bottom = cell.y + cell.h;
    EXPECT_LE(cell.x + cell.w, 512);
    EXPECT_LE(cell.y + cell.h, 512);
    ++checked;
  }
  EXPECT_GT(checked, 180);
}

TEST_F(EngFontGLTest, SheetIsBlurredWithTheBinomialFilter) {
  // The same font without blur, read back and blurred on the CPU, equals the
  // sheet that creation blurred.
  EngFontCreationEffects sharp = MainFontEffects();
  sharp.blur_passes_first = 0;
  sharp.blur_passes_second = 0;
  EngFont plain, blurred;
  EngFontShowCharWarnings(0);
  ASSERT_EQ(CreateMainFont(&plain, sharp, 32, 126), 1);
  ASSERT_EQ(CreateMainFont(&blurred, MainFontEffects(), 32, 126), 1);
  EngFontShowCharWarnings(1);
  ASSERT_EQ(plain.GetNumSheets(), blurred.GetNumSheets());
  for (int n = 0; n < plain.GetNumSheets(); ++n) {
    SCOPED_TRACE(n);
    std::vector<EngUInt8> a = ReadSheet(plain, plain.GetSheetTexture(n), 2);
    std::vector<EngUInt8> b = ReadSheet(blurred, blurred.GetSheetTexture(n), 2);
    // Unblurred, solid glyph pixels keep their full values.
    bool has_full = false;
    for (size_t i = 0; i < a.size(); i += 2) has_full |= a[i] >= 250;
    EXPECT_TRUE(has_full);
    EXPECT_NE(a, b);
    ASSERT_EQ(BinomColor(2, 2, 3, 512, 512, a.data()), 1);
    EXPECT_EQ(a, b);
  }
}

TEST_F(EngFontGLTest, WantedCodesMissingCharsAndSecondCreation) {
  EngUInt8 wanted[100];
  memset(wanted, 1, sizeof(wanted));
  wanted[static_cast<int>('A')] = 0;
  EngFont f;
  ASSERT_EQ(CreateMainFont(&f, MainFontEffects(), 32, 126, 32, wanted, 100), 1);
  EXPECT_EQ(f.GetLetter('A')->present, 0);
  EXPECT_FLOAT_EQ(f.GetCharWidth('A'), 0.0f);
  EXPECT_EQ(f.GetLetter('B')->present, 1);
  EXPECT_EQ(f.GetLetter('z')->present, 1);  // beyond the table: wanted

  DebugClearLog(0);
  EXPECT_EQ(CreateMainFont(&f, MainFontEffects()), 0);
  EXPECT_TRUE(LogContains("FD already setup"));
  EXPECT_EQ(f.GetNumCharCodes(), 127);
  EXPECT_EQ(f.GetLetter('B')->present, 1);

  // A code the file lacks is noted once when warnings are on.
  EngFont g;
  DebugClearLog(0);
  ASSERT_EQ(CreateMainFont(&g, MainFontEffects(), 32, 129), 1);
  EXPECT_TRUE(LogContains("EngFont::ParseLetter - No char at 128"));
  EXPECT_TRUE(LogContains("EngFont::ParseLetter - No char at 129"));

  // The space alone is one 2 x 2 cell on one sheet.
  EngFont space;
  ASSERT_EQ(CreateMainFont(&space, MainFontEffects(), 32, 32), 1);
  EXPECT_EQ(space.GetNumSheets(), 1);
  Cell c = CellOf(space.GetLetter(' '), 2);
  EXPECT_EQ(c.w, 2);
  EXPECT_EQ(c.h, 2);

  f.Destroy();
  EXPECT_EQ(f.IsCreated(), 0);
  EXPECT_EQ(CreateMainFont(&f, MainFontEffects(), 32, 126), 1);
}

TEST_F(EngFontGLTest, GuiFontIsOneChannelAndHugeSizesStayInTheSheet) {
  EngFontCreationEffects e{};
  e.border = 2;
  e.shadow_strength_first = 0.5f;
  e.shadow_strength_second = 0.5f;
  e.blur_passes_first = 2;
  EngFont gui;
  gui.SetCreationEffects(&e);
  ASSERT_EQ(gui.CreateFromFontFile((TestResourceDir() + "/MWinDefaultFont.ttf").c_str(), 0, 0, 32, 32, 126, nullptr, 0, 0.11f,
                                   0.15f, -2.0f, 0.0f),
            1);
  EXPECT_FLOAT_EQ(gui.GetLineHeight(), 32 * 0.15f);
  EXPECT_EQ(gui.GetNumSheets(), 2);
  // One channel: alpha only.
  std::vector<EngUInt8> sheet = ReadSheet(gui, gui.GetSheetTexture(0), 1);
  bool lit = false;
  for (EngUInt8 v : sheet) lit |= v > 200;
  EXPECT_TRUE(lit);

  // Size 512 is accepted; letters bigger than a sheet are refused one by one.
  EngFont huge;
  huge.SetCreationEffects(&e);
  DebugClearLog(0);
  ASSERT_EQ(huge.CreateFromFontFile((TestResourceDir() + "/VeraBd.ttf").c_str(), 0, 0, 512, 32, 90, nullptr, 0, 0.01f, 0.01f,
                                    0.0f, 0.0f),
            1);
  EXPECT_TRUE(LogContains("Letter too big for sheet"));
  EXPECT_EQ(huge.GetLetter('W')->present, 0);
  EXPECT_EQ(huge.GetLetter(' ')->present, 1);
}
