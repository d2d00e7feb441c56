/*
 * Checks how picture files turn into pixel buffers and how those buffers are then reshaped: alpha
 * taken from brightness, premultiplied alpha, refusal of damaged or unsupported files, halving,
 * extending, resampling and flipping. The input files are built in memory, either by
 * stb_image_write through AppendBytes or by hand as header bytes, then written to a temporary
 * folder and read back by path. Expected pixels are exact, so a change in rounding shows up as a
 * failure. Pixel buffers handed back by the loader and the reshaping calls are released here with
 * free.
 */
#include "EngImageLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "EngImageTestSupport.h"
#include "EngJpeg.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Callback for stb_image_write, which may deliver one picture in several pieces. Each piece is
// therefore appended at the end of the vector passed as context and earlier ones are kept.
void AppendBytes(void* context, void* data, int size) {
  std::vector<unsigned char>* out = static_cast<std::vector<unsigned char>*>(context);
  const unsigned char* p = static_cast<const unsigned char*>(data);
  out->insert(out->end(), p, p + size);
}

// Writes a PNG of the given channels (rows from the top).
void WritePng(const std::string& path, int width, int height, int channels, const std::vector<unsigned char>& pixels) {
  std::vector<unsigned char> bytes;
  // The last argument is the distance between rows in bytes, here with no padding. A failed ASSERT
  // leaves just this helper, so the calling test runs on and meets a missing file.
  ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &bytes, width, height, channels, pixels.data(), width * channels));
  EngImageWriteWholeFile(path, bytes);
}

}  // namespace

// Each row gives an alpha type, a colour and the alpha expected for it, mostly on either side of a
// threshold. Type 4 rises from 32: 40 gives (40 - 32) * 8 = 64, 63 gives 248 and 64 gives 255.
// Type 5 gives 31 * 8 = 248, then 255 from 32 on. Type 7 falls: 192 gives (223 - 192) * 8 = 248
// and 223 gives 0. Type 8 gives (255 - 230) * 8 = 200.
TEST(EngImageLoad, AlphaTypeTable) {
  struct Case {
    EngUInt8 type, r, g, b, alpha;
  };
  const Case cases[] = {
      {0, 1, 2, 3, 255},     {1, 200, 200, 200, 0}, {3, 10, 200, 200, 200}, {4, 31, 0, 0, 0},
      {4, 40, 10, 10, 64},   {4, 63, 0, 0, 248},    {4, 64, 0, 0, 255},     {5, 31, 0, 0, 248},
      {5, 32, 0, 0, 255},    {6, 255, 100, 200, 155}, {7, 191, 250, 250, 255}, {7, 192, 250, 250, 248},
      {7, 223, 250, 250, 0}, {7, 224, 250, 250, 0}, {8, 223, 250, 250, 255}, {8, 230, 240, 250, 200},
      {8, 255, 255, 255, 0},
  };
  // The casts to int make a failure print numbers, since an 8-bit value would be streamed as a
  // character.
  for (const Case& c : cases)
    EXPECT_EQ(EngTexture_GetPixelAlphaFromBrightness(c.type, c.r, c.g, c.b), c.alpha)
        << int(c.type) << " " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  // Types 2 and 10 both yield 0, so the log message is what tells them apart. The log is cleared
  // first so that a match must come from these calls.
  DebugClearLog(0);
  EXPECT_EQ(EngTexture_GetPixelAlphaFromBrightness(2, 9, 9, 9), 0);
  EXPECT_TRUE(EngImageLogHas("Alpha from file specified"));
  EXPECT_EQ(EngTexture_GetPixelAlphaFromBrightness(10, 9, 9, 9), 0);
  EXPECT_TRUE(EngImageLogHas("Unknown alpha type 10"));

  // Both pixels start with alpha 7, which neither type produces, so a pixel that was passed over
  // would show. Type 3 takes the brightest channel, 200 for the first pixel, and type 1 then
  // overwrites that with 0.
  std::vector<unsigned char> px = {10, 200, 200, 7, 255, 255, 255, 7};
  EngImageApplyAlphaType(px.data(), 2, 1, 3);
  EXPECT_EQ(px[3], 200);
  EXPECT_EQ(px[7], 255);
  EngImageApplyAlphaType(px.data(), 2, 1, 1);
  EXPECT_EQ(px[3], 0);
}

// Premultiplying computes (colour * alpha + 128) >> 8. White at alpha 128 gives (32640 + 128) >> 8
// = 128, and opaque white gives (65025 + 128) >> 8 = 254, not 255. Alpha itself is left as it was.
TEST(EngImageLoad, GeneralReaderPremultipliesAlpha) {
  EngImageTempDir dir;
  std::string rgba = dir.File("rgba.png");
  // White at alpha 128, white opaque, red transparent.
  WritePng(rgba, 3, 1, 4, {255, 255, 255, 128, 255, 255, 255, 255, 255, 0, 0, 0});
  int w = 0, h = 0, c = 0;
  unsigned char* p = SOIL_load_OGL_texture_to_memory(rgba.c_str(), 4, SOIL_FLAG_MULTIPLY_ALPHA, &w, &h, &c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(c, 4);
  const unsigned char expected[12] = {128, 128, 128, 128, 254, 254, 254, 255, 0, 0, 0, 0};
  for (int i = 0; i < 12; i++) EXPECT_EQ(p[i], expected[i]) << i;
  free(p);
  // Without the flag the colours come back as stored, so the first byte stays 255 even though its
  // alpha is 128. Asking for 0 channels keeps the four of the file.
  p = SOIL_load_OGL_texture_to_memory(rgba.c_str(), 0, 0, &w, &h, &c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(p[0], 255);
  free(p);

  std::string grey_alpha = dir.File("la.png");
  WritePng(grey_alpha, 1, 1, 2, {200, 100});
  p = SOIL_load_OGL_texture_to_memory(grey_alpha.c_str(), 0, SOIL_FLAG_MULTIPLY_ALPHA, &w, &h, &c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(c, 2);
  // Grey with alpha is multiplied in the same way within its two channels: 20128 >> 8 = 78.
  EXPECT_EQ(p[0], (200 * 100 + 128) >> 8);
  free(p);

  // An RGB file forced to four channels is opaque, so white becomes 254.
  std::string rgb = dir.File("rgb.bmp");
  std::vector<unsigned char> bmp;
  std::vector<unsigned char> white = {255, 255, 255, 0, 0, 0};
  ASSERT_TRUE(stbi_write_bmp_to_func(AppendBytes, &bmp, 2, 1, 3, white.data()));
  EngImageWriteWholeFile(rgb, bmp);
  p = SOIL_load_OGL_texture_to_memory(rgb.c_str(), 4, SOIL_FLAG_MULTIPLY_ALPHA, &w, &h, &c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 254);
  EXPECT_EQ(p[3], 255);
  free(p);
}

// A PNG chunk is a four-byte length, a four-byte type, the data and a four-byte checksum. The test
// splices a chunk of length 0 into a good file and expects the same pixels as before.
TEST(EngImageLoad, AnEmptyPngDataChunkChangesNothing) {
  EngImageTempDir dir;
  const std::string plain = dir.File("plain.png");
  WritePng(plain, 2, 1, 4, {10, 20, 30, 255, 40, 50, 60, 255});
  std::vector<unsigned char> bytes = EngImageReadWholeFile(plain);
  // An IDAT chunk of no data before the first real one (the library used to
  // copy from a null buffer for it).
  const std::string text(bytes.begin(), bytes.end());
  // The search finds the chunk's type, and its length field starts four bytes earlier. The new
  // chunk has to go in at that point to keep the chunk sequence intact.
  const size_t at = text.find("IDAT") - 4;
  std::vector<unsigned char> empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
  // The checksum covers type and data but not the length, hence the start at offset 4 and a count
  // of 4.
  const uLong crc = crc32(0, empty.data() + 4, 4);
  // PNG stores numbers with the high byte first.
  for (int shift : {24, 16, 8, 0}) empty.push_back(static_cast<unsigned char>(crc >> shift));
  bytes.insert(bytes.begin() + static_cast<long>(at), empty.begin(), empty.end());
  const std::string padded = dir.File("padded.png");
  EngImageWriteWholeFile(padded, bytes);
  int w = 0, h = 0, c = 0;
  unsigned char* p = SOIL_load_OGL_texture_to_memory(padded.c_str(), 4, 0, &w, &h, &c);
  ASSERT_NE(p, nullptr) << SOIL_last_result();
  const unsigned char expected[8] = {10, 20, 30, 255, 40, 50, 60, 255};
  EXPECT_EQ(memcmp(p, expected, 8), 0);
  free(p);
  // The same cut short inside the empty chunk's checksum: refused.
  bytes.resize(at + 10);
  // Ten bytes past the insertion point are kept: four of length, four of type and two of the
  // checksum.
  EngImageWriteWholeFile(padded, bytes);
  EXPECT_EQ(SOIL_load_OGL_texture_to_memory(padded.c_str(), 4, 0, &w, &h, &c), nullptr);
}

TEST(EngImageLoad, GeneralReaderRefusals) {
  EngImageTempDir dir;
  std::string good = dir.File("good.png");
  std::vector<unsigned char> pixels(32 * 32 * 4, 90);
  WritePng(good, 32, 32, 4, pixels);
  std::vector<unsigned char> bytes = EngImageReadWholeFile(good);
  int w = 0, h = 0, c = 0;
  // The flag is refused even for a sound file, with a message of its own.
  EXPECT_EQ(SOIL_load_OGL_texture_to_memory(good.c_str(), 4, SOIL_FLAG_DDS_LOAD_DIRECT, &w, &h, &c), nullptr);
  EXPECT_STREQ(SOIL_last_result(),
               "SOIL_load_OGL_texture_to_memory(): SOIL_FLAG_DDS_LOAD_DIRECT not supported");

  // Half of the file keeps the header whole, so the size is readable but the pixel data ends
  // early.
  std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
  std::vector<unsigned char> huge = bytes;  // IHDR width and height at bytes 16 and 20
  // Big-endian 0x00010000 makes both sides 65536 pixels while the data still describes 32 x 32.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;
  huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x00, huge[23] = 0x00;
  std::vector<unsigned char> junk(300, 0x5A);
  // A seek past the end must still end the read (this one used to hang).
  std::vector<unsigned char> short_marker = {0xFF, 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  // Formats the game does not read through this reader (the library's readers
  // of them over-read or overwrite on damaged files): 16-bit PNM, JPEG.
  const std::string pnm_text = "P5\n2 2\n65535\n";
  // Eight bytes are exactly 2 x 2 samples of 16 bits, so this file is complete and is refused for
  // its format, not for missing data.
  std::vector<unsigned char> pnm16(pnm_text.begin(), pnm_text.end());
  pnm16.insert(pnm16.end(), 8, 0x12);
  // A start marker followed by a Huffman table whose sixteen code counts are all 255. They add up
  // to 4080 codes, far beyond the 256 symbols a table can hold.
  std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x15, 0x00};
  jpeg.insert(jpeg.end(), 16, 0xFF);
  // A header that claims 8000 x 8000 pixels with nothing after it.
  std::vector<unsigned char> tga_claim = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x1F, 0x40, 0x1F, 32, 8};
  const std::vector<unsigned char>* files[] = {&truncated, &huge, &junk, &short_marker, &pnm16, &jpeg, &tga_claim};
  int n = 0;
  for (const std::vector<unsigned char>* f : files) {
    // Every file gets the .png ending whatever it holds. n is already incremented when a failure
    // prints it, so a reported 1 means bad0.png.
    std::string path = dir.File("bad" + std::to_string(n++) + ".png");
    EngImageWriteWholeFile(path, *f);
    EXPECT_EQ(SOIL_load_OGL_texture_to_memory(path.c_str(), 4, SOIL_FLAG_MULTIPLY_ALPHA, &w, &h, &c), nullptr) << n;
    // The result text must not be left at its success value after a refusal.
    EXPECT_STRNE(SOIL_last_result(), "Image loaded");
  }
  EXPECT_EQ(SOIL_load_OGL_texture_to_memory(dir.File("missing.png").c_str(), 4, 0, &w, &h, &c), nullptr);
  // A data chunk that claims 2 GB in a small file is refused before the
  // library makes room for it.
  std::vector<unsigned char> claim = bytes;
  const size_t idat = std::string(claim.begin(), claim.end()).find("IDAT") - 4;
  // The length field becomes 0x7FFFFFF0, or 2147483632 bytes. The exact message checked below
  // shows that the length test refused the file, not a later decoding error.
  claim[idat] = 0x7F, claim[idat + 1] = 0xFF, claim[idat + 2] = 0xFF, claim[idat + 3] = 0xF0;
  const std::string claim_path = dir.File("claim.png");
  EngImageWriteWholeFile(claim_path, claim);
  EXPECT_EQ(SOIL_load_OGL_texture_to_memory(claim_path.c_str(), 4, 0, &w, &h, &c), nullptr);
  EXPECT_STREQ(SOIL_last_result(), "PNG data chunk longer than the file");
}

// The name check ignores case and needs something before the dot, so ".png" has no kind. "g.dat"
// comes back as PNG, the kind passed as second argument, while ".tiff" and a name with no ending
// give NONE. The second half crosses names and contents to show that EngImageIsJpegFile goes by
// the bytes.
TEST(EngImageLoad, FileKindsByNameAndByContent) {
  struct Case {
    const char* name;
    EngTextureFileExt kind;
  };
  const Case cases[] = {{"a.bmp", ENG_TEXTURE_FILE_EXT_BMP}, {"b.TGA", ENG_TEXTURE_FILE_EXT_TGA},
                        {"c.jpeg", ENG_TEXTURE_FILE_EXT_JPG}, {"d.JpG", ENG_TEXTURE_FILE_EXT_JPG},
                        {"e.png", ENG_TEXTURE_FILE_EXT_PNG}, {"f.gif", ENG_TEXTURE_FILE_EXT_GIF},
                        {"g.dat", ENG_TEXTURE_FILE_EXT_PNG}, {".png", ENG_TEXTURE_FILE_EXT_NONE},
                        {"h.tiff", ENG_TEXTURE_FILE_EXT_NONE}, {"noextension", ENG_TEXTURE_FILE_EXT_NONE}};
  for (const Case& c : cases) EXPECT_EQ(EngTexture_GetFileExt(c.name, ENG_TEXTURE_FILE_EXT_PNG), c.kind) << c.name;

  EngImageTempDir dir;
  std::string disguised = dir.File("photo.png");
  const unsigned char rgb[3] = {1, 2, 3};
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(disguised.c_str(), 90, 0, 1, 1, rgb));
  EXPECT_TRUE(EngImageIsJpegFile(disguised.c_str()));
  std::string png = dir.File("real.jpg");
  WritePng(png, 1, 1, 3, {1, 2, 3});
  EXPECT_FALSE(EngImageIsJpegFile(png.c_str()));
}

TEST(EngImageLoad, HalvingExtendingAndResampling) {
  // 5 x 3 RGB: the odd last column and row are dropped.
  std::vector<unsigned char> src(5 * 3 * 3);
  // The largest value is 44 * 5 = 220, so no byte wraps and all 45 differ. A mix-up of pixels
  // cannot pass unnoticed.
  for (size_t i = 0; i < src.size(); i++) src[i] = static_cast<unsigned char>(i * 5);
  unsigned char* half = EngImageHalve(src.data(), 5, 3, 3);
  ASSERT_NE(half, nullptr);
  for (int x = 0; x < 2; x++)
    for (int c = 0; c < 3; c++) {
      // Averaging rounds down twice, first within each row's pair and then between the rows. For x
      // = 0, c = 0 the inputs are 0, 15, 75 and 90: 7 and 82 give 44, where one division of the
      // sum by four would give 45.
      int p00 = src[(2 * x) * 3 + c], p01 = src[(2 * x + 1) * 3 + c];
      int p10 = src[(5 + 2 * x) * 3 + c], p11 = src[(5 + 2 * x + 1) * 3 + c];
      EXPECT_EQ(half[x * 3 + c], (((p00 + p01) >> 1) + ((p10 + p11) >> 1)) >> 1);
    }
  free(half);
  // A width of 1 would halve to 0, so there is no picture to return.
  EXPECT_EQ(EngImageHalve(src.data(), 1, 3, 3), nullptr);

  unsigned char* wide = EngImageExtend(src.data(), 5, 3, 3, 8, 4);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide[8 * 3 + 0], src[5 * 3]);  // row 1 starts at its new pitch
  // Column 5 of row 0 is the first added pixel, and the added area is filled with zeros.
  EXPECT_EQ(wide[5 * 3], 0);
  free(wide);

  std::vector<unsigned char> white(600 * 300 * 4, 255);
  unsigned char* scaled = EngImageResample(white.data(), 600, 300, 4, 256, 256, 0);
  ASSERT_NE(scaled, nullptr);
  // Plain white comes out as 253, at the first byte and at the last, which is an alpha byte.
  EXPECT_EQ(scaled[0], 253);
  EXPECT_EQ(scaled[256 * 256 * 4 - 1], 253);
  free(scaled);

  unsigned char* flipped = EngImageFlipRows(src.data(), 5, 3, 3);
  ASSERT_NE(flipped, nullptr);
  // A row is 5 * 3 = 15 bytes, so the first output byte is that of source row 2, at offset 30.
  EXPECT_EQ(flipped[0], src[2 * 15]);
  free(flipped);
}
