// The avatar: a photo made into a PNG of at most 256 x 256, the frame's
// pixels, the upload decoded by the web service and the download, and the
// texture's blend types on a real OpenGL device.
#include "AccountAvatar.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "AccountRequests.h"
#include "AccountsTestService.h"
#include "EngGLTestWindow.h"
#include "EngJpeg.h"
#include "EngMemory.h"
#include "EngTexture.h"

namespace {

// A w x h picture of the channels, a gradient with an opaque or transparent border.
std::vector<unsigned char> Picture(int w, int h, int channels, int border_alpha) {
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * channels);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      unsigned char* q = &p[(static_cast<size_t>(y) * w + x) * channels];
      // x stays below w, so the quotient stays below 255 and fits the byte: column 299 of 300
      // gives 254.
      q[0] = static_cast<unsigned char>(x * 255 / w);
      q[1] = static_cast<unsigned char>(y * 255 / h);
      q[2] = 128;
      // Only the left and right columns take border_alpha; the top and bottom rows stay at 255
      // between them. With three channels there is no alpha byte and border_alpha has no effect.
      if (channels == 4) q[3] = (x == 0 || x == w - 1) ? static_cast<unsigned char>(border_alpha) : 255;
    }
  }
  return p;
}

// Width, height and colour type of a PNG file's header.
struct PngInfo {
  unsigned width, height;
  int colour_type;
};
// Reads fixed places of the IHDR chunk, which comes first in a PNG: width at byte 16, height at
// 20, colour type at 25, hence the minimum of 26 bytes. Anything else comes back with colour type
// -1, which matches none of the expected pictures.
PngInfo ReadPngHeader(const unsigned char* png, size_t size) {
  if (size < 26 || memcmp(png, "\x89PNG", 4) != 0) return {0, 0, -1};
  // PNG numbers are big-endian: 00 00 01 00 is 256. The cast to unsigned comes before the shift
  // because a byte of 128 or more shifted by 24 would not fit an int.
  auto be = [&](size_t at) {
    return (unsigned(png[at]) << 24) | (unsigned(png[at + 1]) << 16) | (unsigned(png[at + 2]) << 8) | png[at + 3];
  };
  return {be(16), be(20), png[25]};
}

class AccountAvatarFiles : public ModulesDataFolderTest {};

TEST_F(AccountAvatarFiles, PhotosBecomePngsOfAtMost256Pixels) {
  const std::string jpeg = home_ / "photo.jpg", big_png = home_ / "wide.png", square = home_ / "square.png";
  auto rgb = Picture(1024, 768, 3, 255);
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(jpeg.c_str(), 80, 0, 1024, 768, rgb.data()));
  auto rgba = Picture(300, 100, 4, 0);
  ASSERT_TRUE(stbi_write_png(big_png.c_str(), 300, 100, 4, rgba.data(), 300 * 4));
  auto sq = Picture(256, 256, 4, 255);
  ASSERT_TRUE(stbi_write_png(square.c_str(), 256, 256, 4, sq.data(), 256 * 4));
  WriteFileBytes(home_ / "note.txt", "not a picture");
  // lodepng writes an opaque picture as RGB (2), one with alpha as RGBA (6).
  struct Case {
    std::string path;
    unsigned width, height;
    int colour_type;
  } cases[] = {{jpeg, 256, 192, 2}, {big_png, 150, 50, 6}, {square, 256, 256, 2}, {home_ / "note.txt", 0, 0, 0},
               {home_ / "noextension", 0, 0, 0}};
  // The expected sizes are those of repeated halving, not of scaling to fit 256: 1024 x 768 goes
  // through 512 x 384 to 256 x 192, and 300 x 100 stops at 150 x 50 rather than 256 x 85. The
  // square already fits and keeps its size.
  for (const Case& c : cases) {
    EngUInt32 size = 0;
    unsigned char* png = Account_GetPngDataFromPhoto(c.path.c_str(), &size);
    // Width 0 marks the paths that must give no PNG: a text file, and a name under which no file
    // was written.
    if (!c.width) {
      EXPECT_EQ(png, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(png, nullptr) << c.path;
    PngInfo info = ReadPngHeader(png, size);
    EXPECT_EQ(info.width, c.width) << c.path;
    EXPECT_EQ(info.height, c.height) << c.path;
    EXPECT_EQ(info.colour_type, c.colour_type) << c.path;
    EngFree(png, 1, "test");
  }
  EXPECT_TRUE(LogContains("No extension in file."));
}

TEST(AccountAvatarFrame, OpaquePicturesGetAFrameAndCutOutsKeepTheirOutline) {
  auto opaque = Picture(100, 100, 4, 255);
  // The frame is drawn in place, so the middle can only be compared with a copy taken before.
  const auto before = opaque;
  ASSERT_TRUE(Account_AddFrameToPixels(opaque.data(), 100, 100));
  auto px = [&](int x, int y) { return &opaque[(static_cast<size_t>(y) * 100 + x) * 4]; };
  EXPECT_EQ(px(0, 0)[3], 0) << "the corner fades out";
  EXPECT_EQ(px(1, 50)[3], 85) << "column 1 of the middle row: one step of 255 / 3";
  // The picture had red 2 here (1 * 255 / 100), so 0 shows that the frame replaces the colour as
  // well as the alpha.
  EXPECT_EQ(px(1, 50)[0], 0);
  EXPECT_EQ(px(50, 0)[3], 0) << "one outer row at the top (bh = 1)";
  EXPECT_EQ(px(50, 1)[3], 255);
  // The inner band is tinted with the frame colour, the middle left alone.
  EXPECT_EQ(px(3, 50)[3], 255);
  // In integers 255 / 7 is 36 and 6 steps make 216; 0.3325 of that is 71.82, cut to 71. The
  // picture itself had 7 here.
  EXPECT_EQ(px(3, 50)[0], static_cast<unsigned char>(0.3325f * (6 * (255 / 7))));  // f = 6 steps of 255 / 7
  EXPECT_EQ(memcmp(px(50, 50), &before[(50 * 100 + 50) * 4], 4), 0);

  auto cut = Picture(100, 100, 4, 0);
  const auto cut_before = cut;
  // False here means that no frame was drawn: the transparent side columns make the picture a
  // cut-out, and its pixels must stay untouched.
  EXPECT_FALSE(Account_AddFrameToPixels(cut.data(), 100, 100));
  EXPECT_EQ(cut, cut_before);
}

class AccountAvatarService : public AccountServiceTest {};

TEST_F(AccountAvatarService, UploadedPicturesComeBackAndNeedTheSession) {
  char flag = 0;
  ASSERT_TRUE(Account_RegisterNewUser(1, "An", "secret1", nullptr, nullptr, "an@example.test", "GB", &flag, nullptr,
                                      0));
  const std::string photo = home_ / "photo.png";
  auto rgba = Picture(300, 100, 4, 255);
  ASSERT_TRUE(stbi_write_png(photo.c_str(), 300, 100, 4, rgba.data(), 300 * 4));
  ASSERT_TRUE(Account_UploadAvatarToServer("An", photo.c_str()));
  EngUInt32 size = 0;
  // The same photo is converted locally, so that the size the service holds and the bytes
  // downloaded later can be compared with what the upload should have sent.
  unsigned char* png = Account_GetPngDataFromPhoto(photo.c_str(), &size);
  ASSERT_NE(png, nullptr);
  const std::string converted(reinterpret_cast<char*>(png), size);
  EngFree(png, 1, "test");
  EXPECT_EQ(State()["avatars"], nlohmann::json({{"An.png", size}}));
  MakeDirs(Data("Users"));
  // This download has to come before the upload of raw.dat, which replaces An.png on the service.
  ASSERT_TRUE(Account_DownloadAvatarToFile("An.png", Users("An.png").c_str()));
  EXPECT_EQ(ReadFileBytes(Users("An.png")), converted);

  // A file that is not a picture goes as it is, under its own extension: the
  // service finds exactly its 100 bytes after the name, extension and session.
  WriteFileBytes(home_ / "raw.dat", std::string(100, 'r'));
  ASSERT_TRUE(Account_UploadAvatarToServer("An", (home_ / "raw.dat").c_str()));
  // The whole set is compared, so this also shows that An.png is gone: a user has one avatar,
  // whatever its extension.
  EXPECT_EQ(State()["avatars"], nlohmann::json({{"An.dat", 100}}));

  LogReset();
  EXPECT_FALSE(Account_DownloadAvatarToFile("An.p", Users("x.png").c_str()));
  EXPECT_TRUE(LogContains("No extension in filename2 [An.p]."));
  EXPECT_FALSE(Account_DownloadAvatarToFile("An.png", Users("x").c_str()));
  EXPECT_FALSE(Account_DownloadAvatarToFile("Nobody.png", Users("Nobody.png").c_str()));
  EXPECT_FALSE(FileExistsAt(Users("Nobody.png")));

  // Drops the session that the earlier uploads relied on. The next upload must be refused, and the
  // service must still hold the picture from before.
  AccountSessionForgetAllInMemory();
  LogReset();
  EXPECT_FALSE(Account_UploadAvatarToServer("An", photo.c_str()));
  EXPECT_TRUE(LogContains("Problem uploading avatar."));
  EXPECT_EQ(State()["avatars"], nlohmann::json({{"An.dat", 100}}));
}

class AccountAvatarTexture : public EngGLTestWindow {};

TEST_F(AccountAvatarTexture, BlendTypesSetTheAlphaAndOpaquePicturesAreFramed) {
  TempDir dir;
  // Dark pixels on the left half (brightest channel 16), bright on the right.
  std::vector<unsigned char> p(64 * 64 * 4);
  for (int i = 0; i < 64 * 64; i++) {
    const bool dark = (i % 64) < 32;
    p[i * 4 + 0] = dark ? 16 : 200;
    p[i * 4 + 1] = dark ? 8 : 200;
    p[i * 4 + 2] = dark ? 4 : 200;
    p[i * 4 + 3] = 255;
  }
  const std::string path = dir / "avatar.png";
  ASSERT_TRUE(stbi_write_png(path.c_str(), 64, 64, 4, p.data(), 64 * 4));
  // Reads one pixel's alpha back from the texture. The prepare and restore calls form a pair
  // around the read and share the zeroed info.
  auto alpha_at = [](EngTexture* t, int x, int y) {
    EngTextureGetPixelDataInfo info;
    memset(&info, 0, sizeof(info));
    EXPECT_TRUE(t->PrepareToGetPixelData(&info));
    EngUInt8 r, g, b, a = 0;
    t->GetPixelData(&info, x, y, &r, &g, &b, &a);
    t->RestoreAfterGettingPixelData(&info);
    return static_cast<int>(a);
  };
  EngTexture texture;
  ASSERT_TRUE(Account_LoadAvatarTextureToTexture(path.c_str(), 3, &texture));
  EXPECT_EQ(alpha_at(&texture, 10, 30), 16 * 8) << "Hide Black 3: 8 x the brightest channel";
  // 8 x 200 would be 1600, so the alpha is held at 255.
  EXPECT_EQ(alpha_at(&texture, 50, 30), 255);
  // The same texture object is loaded again on purpose: that logs a warning, but the new picture
  // still takes the place of the old one.
  ASSERT_TRUE(Account_LoadAvatarTextureToTexture(path.c_str(), 0, &texture));
  EXPECT_TRUE(LogContains("Warning: Texture was already created."));
  EXPECT_EQ(alpha_at(&texture, 0, 30), 0) << "an opaque picture is framed";
  EXPECT_EQ(alpha_at(&texture, 10, 30), 255);
  LogReset();
  ASSERT_TRUE(Account_LoadAvatarTextureToTexture(path.c_str(), 9, &texture));
  EXPECT_TRUE(LogContains("Warning: Bad blend type 9."));
  // Under type 3 this dark pixel had alpha 128, so 255 shows that the unknown type hides nothing.
  EXPECT_EQ(alpha_at(&texture, 10, 30), 255) << "treated as Show All";
}

}  // namespace
