/*
 * Checks how EngTga draws one image onto another: per-pixel blending, nearest-neighbour scaling,
 * mirroring, rectangle checks and source formats. The blend table goes through FillOne, which
 * pushes one word through FillFromData on a one-pixel image, so an expected value depends on the
 * rule alone and not on sampling. The other tests fill from another EngTga, from raw 24-bit bytes
 * or from a JPEG file written for the purpose. A width or height of -1 stands for the full size
 * throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngImageTestSupport.h"
#include "EngJpeg.h"
#include "EngTga.h"

namespace {

// Alpha is the top byte, then red, green and blue. Nothing is masked, so an argument above 255
// would spill into the channel above it.
EngUInt32 Word(EngUInt32 a, EngUInt32 r, EngUInt32 g, EngUInt32 b) { return a << 24 | r << 16 | g << 8 | b; }

// Fills one destination pixel from one source pixel with the given rule.
EngUInt32 FillOne(EngUInt32 src, EngUInt32 dst, EngTgaAlphaType type, float factor, char invert_fade = 0,
                  char alpha_only = 0) {
  EngTga d;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns one.
  EXPECT_TRUE(d.Create(1, 1, 32));
  d.GetData()[0] = dst;
  EXPECT_TRUE(d.FillFromData(1, 1, 32, 0, 0, -1, -1, &src, 0, 0, -1, -1, 0, 0, type, alpha_only, factor, invert_fade));
  return d.GetData()[0];
}

}  // namespace

TEST(EngTgaCompose, AlphaTypesOfTheWordFamily) {
  const EngUInt32 dst = Word(0x80, 100, 100, 100);
  struct Case {
    const char* what;
    EngUInt32 src;
    EngTgaAlphaType type;
    float factor;
    char invert_fade;
    EngUInt32 expected;
  };
  // In the notes below m is the smallest of the source's three colour channels: 190 for (190, 200,
  // 200), 51 for (51, 255, 255). Types 7 and 8 weigh by m and 255 - m and not by the source alpha,
  // which is why white with alpha 0 still replaces under 7, and black with alpha 0 under 8.
  const Case cases[] = {
      {"0 copies the word and its alpha even with a factor", Word(0x40, 1, 2, 3), 0, 0.5f, 0, Word(0x40, 1, 2, 3)},
      {"2 copies", Word(0x40, 1, 2, 3), 2, 1, 0, Word(0x40, 1, 2, 3)},
      {"13 and above copy", Word(0x40, 1, 2, 3), 13, 1, 0, Word(0x40, 1, 2, 3)},
      {"1 keeps the destination alpha", Word(0x40, 1, 2, 3), 1, 1, 0, Word(0x80, 1, 2, 3)},
      // 200 * 128 / 255 + 100 * 127 / 255 = 100 + 49.
      {"4 blends by alpha with two divisions", Word(128, 200, 200, 200), 4, 1, 0, Word(0x80, 149, 149, 149)},
      {"5 below 191 leaves", Word(255, 190, 200, 200), 5, 1, 0, dst},
      // (200 * 191 + 100 * 64) / 255 = 174.9.
      {"5 from 191 blends by m", Word(255, 200, 191, 255), 5, 1, 0, Word(0x80, 174, 168, 216)},
      {"6 with 255 - m above 64 replaces", Word(255, 50, 60, 70), 6, 1, 0, Word(0x80, 50, 60, 70)},
      // m = 200: weight 55: (255 * 55 + 100 * 200) / 255 = 133.4.
      {"6 otherwise blends by 255 - m", Word(255, 255, 200, 255), 6, 1, 0, Word(0x80, 133, 121, 133)},
      {"7 with white replaces", Word(0, 255, 255, 255), 7, 1, 0, Word(0x80, 255, 255, 255)},
      {"7 with black leaves", Word(255, 0, 0, 0), 7, 1, 0, dst},
      {"8 with black replaces", Word(0, 0, 0, 0), 8, 1, 0, Word(0x80, 0, 0, 0)},
      // Factor 0.5 on weight 255: 127; (0 * 127 + 100 * 128) / 255 = 50.2.
      {"8 weight takes the factor", Word(0, 0, 0, 0), 8, 0.5f, 0, Word(0x80, 50, 50, 50)},
      // Invert-fade: 255 - trunc((255 - 0) * 0.5) = 128: 100 * 127 / 255 = 49.8.
      {"7 weight with invert-fade", Word(0, 0, 0, 0), 7, 0.5f, 1, Word(0x80, 49, 49, 49)},
      {"9 opaque copies", Word(255, 1, 2, 3), 9, 1, 0, Word(255, 1, 2, 3)},
      {"9 transparent leaves", Word(0, 1, 2, 3), 9, 1, 0, dst},
      // Factor 0.5: a = 127: 200 * 127 / 255 + 100 * 128 / 255 = 99 + 50.
      {"9 with factor blends half", Word(255, 200, 200, 200), 9, 0.5f, 0, Word(0x80, 149, 149, 149)},
      {"12 with white keeps the colour", Word(0x30, 255, 255, 255), 12, 1, 0, Word(0x30, 100, 100, 100)},
      // m = 51: 100 * 51 / 255 = 20.
      {"12 multiplies by m", Word(0x30, 51, 255, 255), 12, 1, 0, Word(0x30, 20, 20, 20)},
  };
  // The comparison is exact, so the order of truncation matters: for type 4 the two divisions give
  // 100 + 49 = 149, while a single one, 38300 / 255, would give 150.
  for (const Case& c : cases) {
    EXPECT_EQ(FillOne(c.src, dst, c.type, c.factor, c.invert_fade), c.expected) << c.what;
  }
  // Alpha only: the destination's colour stays, alpha becomes the source's.
  EXPECT_EQ(FillOne(Word(0x33, 1, 2, 3), dst, 0, 1, 0, 1), Word(0x33, 100, 100, 100));
  EXPECT_EQ(FillOne(Word(0xFF, 1, 2, 3), dst, 0, 0.5f, 0, 1), Word(0x7F, 100, 100, 100));
  // Invert-fade scales the distance from opaque instead of the alpha: 255 - trunc(255 * 0.5) =
  // 128, so even a fully transparent source yields 0x80.
  EXPECT_EQ(FillOne(Word(0x00, 1, 2, 3), dst, 0, 0.5f, 1, 1), Word(0x80, 100, 100, 100));
}

TEST(EngTgaCompose, ScalingByNearestSamplingAndMirroring) {
  EngTga src;
  ASSERT_TRUE(src.Create(2, 2, 32));
  const EngUInt32 colours[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  for (int i = 0; i < 4; i++) src.GetData()[i] = colours[i];
  EngTga dst;
  ASSERT_TRUE(dst.CreateWithColour(10, 10, 32, 0, 0, 0, 0));
  ASSERT_TRUE(dst.FillFromOtherTga(0, 0, -1, -1, &src, 1, 1, 8, 8, 0, 0, 0, 0, 1, 0));
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 10; x++) {
      EngUInt32 expected = 0;
      // Each source pixel covers a 4 by 4 block, counted from offset 1: x = 5 gives (5 - 1) / 4 =
      // 1, the second column. The one-pixel border lies outside the rectangle and stays 0.
      if (x >= 1 && x < 9 && y >= 1 && y < 9) expected = colours[((y - 1) / 4) * 2 + (x - 1) / 4];
      EXPECT_EQ(dst.GetPixel(x, y), expected) << x << "," << y;
    }
  }
  // Mirroring reflects the source rectangle in place.
  ASSERT_TRUE(dst.FillFromOtherTga(0, 0, 2, 2, &src, 0, 0, 2, 2, 1, 1, 0, 0, 1, 0));
  EXPECT_EQ(dst.GetPixel(0, 0), colours[3]);
  EXPECT_EQ(dst.GetPixel(1, 0), colours[2]);
  EXPECT_EQ(dst.GetPixel(0, 1), colours[1]);

  // Mirror-x of the rectangle (10, 0, 20, 1) of a 100-wide source reads columns 29 down to 10.
  EngTga wide;
  ASSERT_TRUE(wide.Create(100, 1, 32));
  for (int x = 0; x < 100; x++) wide.GetData()[x] = static_cast<EngUInt32>(x);
  EngTga strip;
  ASSERT_TRUE(strip.Create(20, 1, 32));
  ASSERT_TRUE(strip.FillFromOtherTga(10, 0, 20, 1, &wide, 0, 0, -1, -1, 1, 0, 0, 0, 1, 0));
  // The reflection is about the rectangle, not the whole source: column 0 reads 10 + 19 = 29 and
  // column 19 reads 10. Reflecting the full width would begin at 89.
  for (int x = 0; x < 20; x++) EXPECT_EQ(strip.GetPixel(x, 0), static_cast<EngUInt32>(29 - x));
}

TEST(EngTgaCompose, BadRectanglesChangeNothing) {
  EngTga src;
  ASSERT_TRUE(src.CreateWithColour(4, 4, 32, 1, 1, 1, 1));
  EngTga dst;
  ASSERT_TRUE(dst.CreateWithColour(4, 4, 32, 0, 0, 0, 0));
  struct Case {
    eint sx, sy, sw, sh, dx, dy, dw, dh;
    const char* message;
  };
  // A size of -1 means the whole source and not what is left after the offset, so start 1 with
  // width -1 asks for columns 1 to 4 of a 4-wide image and is refused. In 32 bits 2147483640 + 100
  // would wrap to -2147483556 and pass a plain upper-limit test.
  const Case cases[] = {
      {2, 0, 3, 4, 0, 0, 4, 4, "Invalid from sizes"},
      {-1, 0, 2, 2, 0, 0, 4, 4, "Invalid from sizes"},
      {1, 0, -1, 4, 0, 0, 4, 4, "Invalid from sizes"},
      {0, 0, 0, 4, 0, 0, 4, 4, "Invalid parameters"},
      {0, 0, 4, 4, 1, 1, 4, 1, "Invalid to sizes"},
      // Sums that would pass 32 bits must not wrap into range.
      {0, 0, 4, 4, 2147483640, 0, 100, 4, "Invalid to sizes"},
      {0, 0, 4, 4, 0, 2147483647, 4, 1, "Invalid to sizes"},
      {2147483647, 0, 4, 4, 0, 0, 4, 4, "Invalid from sizes"},
      {1, 1, 2147483647, 2, 0, 0, 4, 4, "Invalid from sizes"},
  };
  for (const Case& c : cases) {
    DebugClearLog(0);
    EXPECT_FALSE(dst.FillFromOtherTga(c.sx, c.sy, c.sw, c.sh, &src, c.dx, c.dy, c.dw, c.dh, 0, 0, 0, 0, 1, 0));
    EXPECT_TRUE(EngImageLogHas(c.message)) << c.message;
  }
  // Sixteen untouched zeros show that the rectangles are checked before a pixel is written.
  for (int i = 0; i < 16; i++) EXPECT_EQ(dst.GetData()[i], 0u);
  DebugClearLog(0);
  EXPECT_FALSE(dst.FillFromOtherTga(0, 0, -1, -1, nullptr, 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  EXPECT_TRUE(EngImageLogHas("No other tga"));
  EngTga empty;
  EXPECT_FALSE(dst.FillFromOtherTga(0, 0, -1, -1, &empty, 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  EXPECT_TRUE(EngImageLogHas("Invalid other tga"));
  EXPECT_FALSE(empty.FillFromOtherTga(0, 0, -1, -1, &src, 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  EXPECT_TRUE(EngImageLogHas("Invalid dest"));
}

TEST(EngTgaCompose, TwentyFourBitSourcesAreBlueGreenRed) {
  const unsigned char bgr[6] = {10, 20, 30, 40, 50, 60};
  EngTga dst;
  ASSERT_TRUE(dst.CreateWithColour(2, 1, 32, 0, 0, 0, 0));
  ASSERT_TRUE(dst.FillFromData(2, 1, 24, 0, 0, -1, -1, bgr, 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  // Bytes come in as blue, green, red, so 10, 20, 30 turns into red 30, green 20, blue 10; alpha
  // becomes 255 because the format carries none.
  EXPECT_EQ(dst.GetPixel(0, 0), Word(255, 30, 20, 10));
  EXPECT_EQ(dst.GetPixel(1, 0), Word(255, 60, 50, 40));
}

TEST(EngTgaCompose, FillFromJpegFile) {
  EngImageTempDir dir;
  std::string path = dir.File("two.jpg");
  // Two flat halves survive JPEG coding within a small tolerance.
  std::vector<unsigned char> rgb(16 * 8 * 3);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++) {
      unsigned char* p = &rgb[(y * 16 + x) * 3];
      // This buffer is in red, green, blue order, unlike the 24-bit data given to FillFromData
      // above: the left half is red, the right half blue.
      p[0] = x < 8 ? 250 : 0;
      p[1] = 0;
      p[2] = x < 8 ? 0 : 250;
    }
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(path.c_str(), 100, 0, 16, 8, rgb.data()));
  EngTga dst;
  ASSERT_TRUE(dst.CreateWithColour(4, 1, 32, 0, 0, 0, 0));
  ASSERT_TRUE(dst.FillFromJpeg(0, 0, -1, -1, path.c_str(), 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  // Columns 0 and 12 of the source, away from the edge that JPEG coding blurs.
  EngUInt32 left = dst.GetPixel(0, 0), right = dst.GetPixel(3, 0);
  EXPECT_EQ(left >> 24, 255u);
  EXPECT_GT((left >> 16) & 0xFF, 240u);
  EXPECT_LT(left & 0xFF, 15u);
  EXPECT_GT(right & 0xFF, 240u);
  EXPECT_LT((right >> 16) & 0xFF, 15u);

  DebugClearLog(0);
  EXPECT_FALSE(dst.FillFromJpeg(0, 0, -1, -1, "", 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  EXPECT_TRUE(EngImageLogHas("No filename."));
  EXPECT_FALSE(dst.FillFromJpeg(0, 0, -1, -1, dir.File("no.jpg").c_str(), 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  EXPECT_TRUE(EngImageLogHas("File does not exist <"));
}
