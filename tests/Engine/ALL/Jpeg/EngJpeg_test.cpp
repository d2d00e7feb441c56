/*
 * Writes small JPEG files into a temporary folder and reads them back through the plain, RGB,
 * alpha and texture readers, checking sizes, channel counts and pixels. Since the format is lossy,
 * colours are mostly compared through Near. The readers return null on failure and otherwise a
 * buffer that the caller releases with free. Damaged files and unsupported conversions must end in
 * null or false, and several of those cases also look for a message in the log.
 */
#include "EngJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "../EngImageTestSupport.h"
#include "EngImageLoad.h"
#include "EngTga.h"

namespace {

// A width x height RGB picture: left half (r, g, b), right half white.
std::vector<unsigned char> TwoTone(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  // Widening to size_t before multiplying keeps large pictures from overflowing int, here and in
  // the pixel index below.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // For a width of 16, columns 0 to 7 are coloured. The tests sample the first and last
      // pixels, well away from the edge where lossy coding blurs.
      bool left = x < width / 2;
      p[0] = left ? r : 255;
      p[1] = left ? g : 255;
      p[2] = left ? b : 255;
    }
  return rgb;
}

// A greyscale JPEG written straight through the library.
void WriteGreyJpeg(const std::string& path, int width, int height, unsigned char value) {
  FILE* f = fopen(path.c_str(), "wb");
  // In a helper, a failed ASSERT leaves just the helper; the calling test goes on.
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The error handler has to be in place before the compressor is created, because creation
  // already reports problems through it.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first. They also reset the quality, so
  // jpeg_set_quality has to follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(width, value);
  // The library advances next_scanline with each row written, which is what ends the loop. The
  // same row buffer serves for the whole picture.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  // Finishing flushes the remaining data to the file, so it must come before fclose.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  fclose(f);
}

// Allows for lossy coding: for an expected 90, values from 86 to 94 pass.
bool Near(int a, int b) { return abs(a - b) <= 4; }

}  // namespace

TEST(EngJpeg, WritesDensityAndReadsBack) {
  EngImageTempDir dir;
  std::string path = dir.File("dpi.jpg");
  std::vector<unsigned char> rgb = TwoTone(16, 8, 200, 40, 10);
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(path.c_str(), 100, 300, 16, 8, rgb.data()));
  std::vector<unsigned char> bytes = EngImageReadWholeFile(path);
  // Guards the fixed offsets below, the highest of which is 17.
  ASSERT_GT(bytes.size(), 20u);
  // SOI, then the JFIF segment: units 1 (dots per inch), X and Y density 300.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[6]), 4), "JFIF");
  EXPECT_EQ(bytes[13], 1);
  // Density is stored high byte first: 300 is 01 2C, or 1 * 256 + 44.
  EXPECT_EQ(bytes[14] << 8 | bytes[15], 300);
  EXPECT_EQ(bytes[16] << 8 | bytes[17], 300);

  int w = 0, h = 0, c = 0;
  ASSERT_TRUE(EngJpegGetFileInfo(path.c_str(), &w, &h, &c));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(c, 3);
  unsigned char* pixels = EngJpegReadFileToBuffer(path.c_str(), &w, &h);
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(Near(pixels[0], 200) && Near(pixels[1], 40) && Near(pixels[2], 10));
  // Row 7, column 15 is the last pixel, on the white side.
  EXPECT_TRUE(Near(pixels[(7 * 16 + 15) * 3], 255));
  free(pixels);

  std::string plain = dir.File("plain.jpg");
  // A density of 0 leaves the JFIF fields untouched.
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(plain.c_str(), 90, 0, 16, 8, rgb.data()));
  std::vector<unsigned char> plain_bytes = EngImageReadWholeFile(plain);
  EXPECT_EQ(plain_bytes[13], 0);  // the library's default: aspect ratio only
  EXPECT_EQ(plain_bytes[14] << 8 | plain_bytes[15], 1);
}

TEST(EngJpeg, AlphaTypesOnReading) {
  EngImageTempDir dir;
  std::string path = dir.File("alpha.jpg");
  // Left half light grey 230, right half white.
  std::vector<unsigned char> rgb = TwoTone(16, 8, 230, 230, 230);
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(path.c_str(), 100, 0, 16, 8, rgb.data()));
  struct Case {
    EngUInt8 type;
    int left_alpha, right_alpha;
  };
  // Types 0, 2 and 9 give an opaque picture and type 1 a fully transparent one. Type 3 follows the
  // grey level, so 230 stays 230 and white is opaque. Type 8 runs the other way: white vanishes
  // and the light grey gets 200.
  const Case cases[] = {{0, 255, 255}, {1, 0, 0}, {2, 255, 255}, {9, 255, 255}, {8, 200, 0}, {3, 230, 255}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    unsigned char* p = EngJpegReadFileToBufferWithAlpha(path.c_str(), c.type, &w, &h);
    ASSERT_NE(p, nullptr);
    // The left side gets a tolerance because its alpha can depend on a decoded grey; the white
    // side must match exactly. The casts make the bytes print as numbers.
    EXPECT_TRUE(Near(p[3], c.left_alpha)) << int(c.type) << " " << int(p[3]);
    EXPECT_EQ(p[(16 * 8 - 1) * 4 + 3], c.right_alpha) << int(c.type);
    free(p);
  }
  // The texture reader: 3 components to 4 take the alpha type, others refused.
  int w = 0, h = 0, ch = 0;
  unsigned char* p = EngTextureGL_JpegLoadTextureToData(path.c_str(), 4, 2, &w, &h, &ch);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ch, 4);
  EXPECT_EQ(p[3], 255);
  free(p);
  // A forced count of 0 keeps the channels the file has.
  p = EngTextureGL_JpegLoadTextureToData(path.c_str(), 0, 0, &w, &h, &ch);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ch, 3);
  free(p);
  DebugClearLog(0);
  // Two channels are refused as a request, whatever the file holds; one channel is a known count,
  // but there is no conversion to it from three.
  EXPECT_EQ(EngTextureGL_JpegLoadTextureToData(path.c_str(), 2, 0, &w, &h, &ch), nullptr);
  EXPECT_TRUE(EngImageLogHas("Force channels 2 not supported <"));
  EXPECT_EQ(EngTextureGL_JpegLoadTextureToData(path.c_str(), 1, 0, &w, &h, &ch), nullptr);
  EXPECT_TRUE(EngImageLogHas("Converting channels not supported for [ 3 to 1 ]"));
}

TEST(EngJpeg, GreyscaleFiles) {
  EngImageTempDir dir;
  std::string path = dir.File("grey.jpg");
  WriteGreyJpeg(path, 8, 4, 90);
  int w = 0, h = 0, c = 0;
  ASSERT_TRUE(EngJpegGetFileInfo(path.c_str(), &w, &h, &c));
  EXPECT_EQ(c, 1);
  unsigned char* p = EngJpegReadFileToBuffer(path.c_str(), &w, &h);
  ASSERT_NE(p, nullptr);
  // The plain reader keeps the file's own layout, so a caller needs the component count from
  // EngJpegGetFileInfo before indexing the buffer.
  EXPECT_TRUE(Near(p[31], 90));  // one byte a pixel: the last of 32
  free(p);
  DebugClearLog(0);
  EXPECT_EQ(EngJpegReadFileToBufferWithAlpha(path.c_str(), 0, &w, &h), nullptr);
  EXPECT_TRUE(EngImageLogHas("Not supported (yet) for jpegs with 1 components <"));
  // This reader repeats the grey value in all three channels, so its result has three bytes a
  // pixel whichever kind of file it reads.
  p = EngJpegReadFileToRGBBuffer(path.c_str(), &w, &h);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Near(p[31 * 3], 90) && Near(p[31 * 3 + 1], 90) && Near(p[31 * 3 + 2], 90));
  free(p);
  DebugClearLog(0);
  EXPECT_EQ(EngTextureGL_JpegLoadTextureToData(path.c_str(), 3, 0, &w, &h, &c), nullptr);
  EXPECT_TRUE(EngImageLogHas("Converting channels not supported for [ 1 to 3 ]"));

  // Composing from a greyscale file reads three bytes a pixel that exist.
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(8, 4, 32, 0, 0, 0, 0));
  ASSERT_TRUE(tga.FillFromJpeg(0, 0, -1, -1, path.c_str(), 0, 0, -1, -1, 0, 0, 0, 0, 1, 0));
  // Pixel (7, 3) is the last one, where a wrong stride would show. Grey has equal channels, so it
  // does not matter which of the two bytes is red.
  EngUInt32 px = tga.GetPixel(7, 3);
  EXPECT_TRUE(Near((px >> 16) & 0xFF, 90) && Near(px & 0xFF, 90));
}

// The standard libjpeg error handler exits the process, so getting past these calls is itself part
// of the test.
TEST(EngJpeg, DamagedFilesAreRefusedWithoutEndingTheProgram) {
  EngImageTempDir dir;
  std::string good = dir.File("good.jpg");
  std::vector<unsigned char> rgb = TwoTone(64, 64, 10, 120, 240);
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(good.c_str(), 80, 0, 64, 64, rgb.data()));
  std::vector<unsigned char> bytes = EngImageReadWholeFile(good);

  std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
  // The start marker and JFIF segment take 20 bytes, so 40 bytes end well before any picture data.
  std::vector<unsigned char> header_only(bytes.begin(), bytes.begin() + 40);
  std::vector<unsigned char> garbage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
  for (int i = 0; i < 200; i++) garbage.push_back(static_cast<unsigned char>(i * 37 + 11));
  std::vector<unsigned char> scrambled = bytes;
  // The first 200 bytes and the two-byte end marker stay as they were, so the damage falls in
  // between.
  for (size_t i = 200; i < scrambled.size() - 2; i += 3) scrambled[i] = 0xFF;
  // A frame header claiming 65000 x 65000 pixels.
  std::vector<unsigned char> huge = bytes;
  // In a baseline frame header, height begins 5 bytes after the marker and width 7. FDE8 is 65000,
  // still below libjpeg's own limit of 65500, and at three bytes a pixel it would need
  // 12,675,000,000 bytes.
  for (size_t i = 2; i + 8 < huge.size(); i++) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xFD;
      huge[i + 6] = 0xE8;
      huge[i + 7] = 0xFD;
      huge[i + 8] = 0xE8;
      break;
    }
  }
  const std::vector<unsigned char>* files[] = {&truncated, &header_only, &garbage, &scrambled, &huge};
  int n = 0;
  for (const std::vector<unsigned char>* f : files) {
    // Taken before n is increased, so the trace number matches the file name.
    SCOPED_TRACE(n);
    std::string path = dir.File("bad" + std::to_string(n++) + ".jpg");
    EngImageWriteWholeFile(path, *f);
    int w = -1, h = -1;
    EXPECT_EQ(EngJpegReadFileToBuffer(path.c_str(), &w, &h), nullptr);
    EXPECT_EQ(EngJpegReadFileToBufferWithAlpha(path.c_str(), 3, &w, &h), nullptr);
    EXPECT_EQ(EngJpegReadFileToRGBBuffer(path.c_str(), &w, &h), nullptr);
    int c = 0;
    EXPECT_EQ(EngTextureGL_JpegLoadTextureToData(path.c_str(), 4, 3, &w, &h, &c), nullptr);
  }
  std::string empty = dir.File("empty.jpg");
  EngImageWriteWholeFile(empty, {});
  int w = 0, h = 0, c = 0;
  EXPECT_FALSE(EngJpegGetFileInfo(empty.c_str(), &w, &h, &c));
  DebugClearLog(0);
  EXPECT_FALSE(EngJpegGetFileInfo(dir.File("missing.jpg").c_str(), &w, &h, &c));
  EXPECT_TRUE(EngImageLogHas("Cannot open file "));
}

TEST(EngJpeg, TgaIsWrittenWithoutItsAlpha) {
  EngImageTempDir dir;
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(8, 8, 32, 0.0f, 0.0f, 1.0f, 0.0f));  // transparent blue
  std::string path = dir.File("tga.jpg");
  ASSERT_TRUE(EngJpegSaveToFileFromTga(path.c_str(), &tga, 100, 300));
  int w = 0, h = 0;
  unsigned char* p = EngJpegReadFileToBuffer(path.c_str(), &w, &h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(w, 8);
  // Full blue shows that the alpha was dropped and not multiplied in, which would have given
  // black.
  EXPECT_TRUE(Near(p[0], 0) && Near(p[1], 0) && Near(p[2], 255));
  free(p);
  DebugClearLog(0);
  EngTga empty;
  // A picture that was never created has nothing to save.
  EXPECT_FALSE(EngJpegSaveToFileFromTga(path.c_str(), &empty, 100, 0));
  EXPECT_TRUE(EngImageLogHas("Invalid Parameters"));
  EXPECT_FALSE(EngJpegWriteFileFromBuffer("/nonexistent-folder/a.jpg", 90, 0, 1, 1, p));
  EXPECT_TRUE(EngImageLogHas("Cannot open file /nonexistent-folder/a.jpg"));
}

TEST(EngJpeg, ExtensionTest) {
  struct Case {
    const char* name;
    char expected;
  };
  // Case is ignored, but a dot with a name before it is required, so ".jpg" and "jpeg" both fail.
  const Case cases[] = {{"PHOTO.JPEG", 1}, {"a.jpg", 1}, {".jpg", 0}, {"x.JpG", 1}, {"a.png", 0}, {"jpeg", 0}};
  for (const Case& c : cases) EXPECT_EQ(EngJpegDoesFileHaveJpegExtension(c.name), c.expected) << c.name;
  EXPECT_FALSE(EngJpegIsFilled());
}
