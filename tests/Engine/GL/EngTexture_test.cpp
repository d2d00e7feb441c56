#include "EngTexture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../ALL/EngImageTestSupport.h"
#include "EngGLTestWindow.h"
#include "EngJpeg.h"
#include "EngTextureGL.h"
#include "EngTga.h"

namespace {

// A picture of four 2 x 2 blocks: red top left, green top right, blue bottom
// left, white bottom right, all opaque.
void MakeQuadrants(EngTga* tga) {
  ASSERT_TRUE(tga->Create(4, 4, 32));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      EngUInt32 word = y < 2 ? (x < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
      tga->GetData()[y * 4 + x] = word;
    }
}

void LoadQuadrants(EngTexture* tex) {
  EngTga tga;
  MakeQuadrants(&tga);
  ASSERT_TRUE(tex->LoadFromTgaData(&tga, 1, 2));
}

void LoadWhite(EngTexture* tex, int size = 4) {
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(size, size, 32, 1, 1, 1, 1));
  ASSERT_TRUE(tex->LoadFromTgaData(&tga, 1, 2));
}

// Pure units as window pixels (y down) for the 640 x 480 test window.
void PixelUnits() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(-1, 1, 0);
  glScalef(1.0f / 320, 1.0f / 240, 1);
}

}  // namespace

class EngTextureGLTest : public EngGLTestWindow {
 protected:
  void SetUp() override {
    EngGLTestWindow::SetUp();
    eng_main_device->DisableBlending();
    eng_main_device->PrepareFor2D(1);
  }
  void TearDown() override { eng_main_device->RestoreAfter2D(); }
};

TEST_F(EngTextureGLTest, FullCoordinatesAreInsetAndTopRowIsT0) {
  EngTexture tex;
  LoadQuadrants(&tex);
  EXPECT_EQ(tex.GetWidth(), 4);
  EXPECT_EQ(tex.GetNumChannels(), 4);
  float s0, t0, s1, t1;
  ASSERT_TRUE(tex.GetTCs(&s0, &t0, &s1, &t1));
  EXPECT_FLOAT_EQ(s0, 0.25f);
  EXPECT_FLOAT_EQ(t0, 0.25f);
  EXPECT_FLOAT_EQ(s1, 0.75f);
  EXPECT_FLOAT_EQ(t1, 0.75f);
  EXPECT_TRUE(tex.AreFullTexCoordinatesSet());

  // Ratioed (320, 240, 320, 240): the bottom-right quarter of the window.
  tex.PositionRatioedAndDraw(320, 240, 320, 240);
  EXPECT_TRUE(Near(Pixel(330, 250), 255, 0, 0)) << Pixel(330, 250);
  EXPECT_TRUE(Near(Pixel(630, 250), 0, 255, 0)) << Pixel(630, 250);
  EXPECT_TRUE(Near(Pixel(330, 470), 0, 0, 255)) << Pixel(330, 470);
  EXPECT_TRUE(Near(Pixel(630, 470), 255, 255, 255)) << Pixel(630, 470);
  EXPECT_TRUE(Near(Pixel(300, 100), 0, 0, 0));
}

TEST_F(EngTextureGLTest, PurePlacementAnd3dQuad) {
  EngTexture tex;
  LoadWhite(&tex);
  PixelUnits();
  tex.PositionPureAndDraw(10, 20, 100, 50);
  EXPECT_TRUE(Near(Pixel(12, 22), 255, 255, 255));
  EXPECT_TRUE(Near(Pixel(108, 68), 255, 255, 255));
  EXPECT_TRUE(Near(Pixel(112, 22), 0, 0, 0));
  EXPECT_TRUE(Near(Pixel(12, 72), 0, 0, 0));
  DebugClearLog(0);
  tex.PositionPure(0, 0, 0, 5);
  EXPECT_TRUE(EngImageLogHas("Invalid sizes"));

  glLoadIdentity();
  Vector3d a = {-1, -1, 0}, b = {0, 0, 0};
  tex.Position3dVec3(ENG_TEXTURE_AXIS_XY, &a, &b);
  eng_main_device->ShowTwoSidedPolygons(1);  // this corner order winds clockwise
  tex.DrawWithColour(1, 0, 0, 1);
  eng_main_device->ShowTwoSidedPolygons(0);
  EXPECT_TRUE(Near(Pixel(400, 400), 0, 0, 0));
  DebugClearLog(0);
  tex.Position3dVec3(ENG_TEXTURE_AXIS_1, &a, &b);
  tex.Draw();
  EXPECT_TRUE(EngImageLogHas("Not implemented yet for axis 1"));
}

TEST_F(EngTextureGLTest, ColourAndCoordinatesPersistUntilRestored) {
  EngTexture tex;
  LoadQuadrants(&tex);
  tex.PositionRatioed(0, 0, 640, 480);
  tex.DrawWithColour(0.5f, 0.5f, 0.5f, 1);
  EXPECT_TRUE(Near(Pixel(600, 450), 128, 128, 128)) << Pixel(600, 450);
  glClear(GL_COLOR_BUFFER_BIT);
  tex.Draw();  // still the colour
  EXPECT_TRUE(Near(Pixel(600, 450), 128, 128, 128)) << Pixel(600, 450);
  tex.RestoreColour();

  // Only the top-left block.
  tex.DrawPart(0, 0, 0.5f, 0.5f);
  EXPECT_TRUE(Near(Pixel(240, 180), 255, 0, 0)) << Pixel(240, 180);
  EXPECT_FALSE(tex.AreFullTexCoordinatesSet());
  glClear(GL_COLOR_BUFFER_BIT);
  tex.Draw();
  EXPECT_TRUE(Near(Pixel(240, 180), 255, 0, 0));
  tex.RestoreTexCoordinates();
  EXPECT_TRUE(tex.AreFullTexCoordinatesSet());
  tex.Draw();
  EXPECT_TRUE(Near(Pixel(600, 450), 255, 255, 255));

  tex.SetAlphaLevel(0.5f);
  const ColourRGBA& c = tex.GetBackEnd_GL()->m_colour;
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.a, 0.5f);
}

TEST_F(EngTextureGLTest, CornerColours) {
  EngTexture tex;
  LoadWhite(&tex);
  tex.SetCornerColour(0, 1, 0, 0, 1);
  tex.SetCornerColour(1, 0, 1, 0, 1);
  tex.SetCornerColour(2, 0, 0, 1, 1);
  tex.SetCornerColour(3, 1, 1, 1, 1);
  tex.PositionRatioedAndDraw(0, 0, 640, 480);
  EXPECT_TRUE(Near(Pixel(0, 0), 255, 0, 0, 8)) << Pixel(0, 0);
  EXPECT_TRUE(Near(Pixel(639, 0), 0, 255, 0, 8)) << Pixel(639, 0);
  EXPECT_TRUE(Near(Pixel(639, 479), 0, 0, 255, 8)) << Pixel(639, 479);
  EXPECT_TRUE(Near(Pixel(0, 479), 255, 255, 255, 8)) << Pixel(0, 479);
}

TEST_F(EngTextureGLTest, NineSliceLeavesTheCentreAndRestoresState) {
  EngTexture tex;
  LoadWhite(&tex, 8);
  tex.PositionRatioed(100, 100, 200, 100);
  TexCoords before = *tex.GetTCs();
  tex.DrawInParts(20, 20, 0.1f, 0.1f, 0);
  // In a 640 x 480 window ratioed units are pixels.
  EXPECT_TRUE(Near(Pixel(105, 105), 255, 255, 255));  // top-left corner piece
  EXPECT_TRUE(Near(Pixel(200, 105), 255, 255, 255));  // top edge
  EXPECT_TRUE(Near(Pixel(295, 195), 255, 255, 255));  // bottom-right corner
  EXPECT_TRUE(Near(Pixel(200, 150), 0, 0, 0));        // centre left out
  EXPECT_EQ(tex.GetDrawWidth(), 200.0f);
  EXPECT_EQ(tex.GetDrawHeight(), 100.0f);
  EXPECT_TRUE(tex.AreFullTexCoordinatesSet());
  EXPECT_EQ(tex.GetTCs()->s0, before.s0);

  tex.SetTextureCoordinates(0.1f, 0.2f, 0.9f, 0.8f);
  tex.DrawInParts(20, 20, 0.1f, 0.1f, 1);
  EXPECT_TRUE(Near(Pixel(200, 150), 255, 255, 255));
  EXPECT_FALSE(tex.AreFullTexCoordinatesSet());
  EXPECT_FLOAT_EQ(tex.GetTCs()->t0, 0.2f);
  EXPECT_FLOAT_EQ(tex.GetTCs()->s1, 0.9f);
}

TEST_F(EngTextureGLTest, ThreeSlices) {
  EngTexture tex;
  LoadWhite(&tex, 8);
  tex.PositionRatioed(100, 100, 200, 50);
  tex.DrawInPartsHorz(30, 0.1f, 0);
  EXPECT_TRUE(Near(Pixel(110, 120), 255, 255, 255));
  EXPECT_TRUE(Near(Pixel(290, 120), 255, 255, 255));
  EXPECT_TRUE(Near(Pixel(200, 120), 0, 0, 0));
  EXPECT_EQ(tex.GetDrawWidth(), 200.0f);

  // Pure, with twice the end at least the width: the whole texture once.
  glClear(GL_COLOR_BUFFER_BIT);
  PixelUnits();
  tex.PositionPure(100, 100, 50, 50);
  tex.DrawInPartsHorzPure(30, 0.1f, 0);
  EXPECT_TRUE(Near(Pixel(125, 125), 255, 255, 255));
  glLoadIdentity();
}

TEST_F(EngTextureGLTest, EmptyTextureDrawsNothing) {
  EngTexture tex;
  EXPECT_FALSE(tex.IsOk());
  EXPECT_EQ(tex.GetWidth(), 0);
  tex.PositionRatioedAndDraw(0, 0, 640, 480);
  EXPECT_TRUE(Near(Pixel(320, 240), 0, 0, 0));
}

TEST_F(EngTextureGLTest, LoadingFilesAlphaAndSizes) {
  EngImageTempDir dir;
  // A 600 x 300 white file with JPEG content under a PNG name: the content
  // decides, so the JPEG reader loads it and its colours are not premultiplied
  // (the general reader would turn 255 into 254).
  std::vector<unsigned char> rgb(600 * 300 * 3, 255);
  std::string jpg = dir.File("photo.png");
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(jpg.c_str(), 95, 0, 600, 300, rgb.data()));
  EngTexture tex;
  ASSERT_TRUE(tex.LoadFromFile(jpg.c_str(), 1, 2));
  // Sizes are kept once the device has read the GL version.
  EXPECT_EQ(tex.GetWidth(), 600);
  EXPECT_EQ(tex.GetHeight(), 300);
  EXPECT_EQ(tex.GetNumChannels(), 4);
  EngTextureGetPixelDataInfo info;
  ASSERT_TRUE(tex.PrepareToGetPixelData(&info));
  EngUInt8 r = 0, a = 0;
  ASSERT_TRUE(tex.GetPixelData(&info, 10, 10, &r, nullptr, nullptr, &a));
  EXPECT_EQ(r, 255);
  EXPECT_EQ(a, 255);  // alpha type 2 gives a JPEG opaque alpha
  EXPECT_FALSE(tex.GetPixelData(&info, 600, 0, &r, nullptr, nullptr, &a));
  EXPECT_FALSE(tex.GetPixelData(&info, 0, -1, &r, nullptr, nullptr, &a));
  tex.RestoreAfterGettingPixelData(&info);
  EngTexture white_alpha;
  ASSERT_TRUE(white_alpha.LoadFromFile(jpg.c_str(), 1, 8));
  ASSERT_TRUE(white_alpha.PrepareToGetPixelData(&info));
  ASSERT_TRUE(white_alpha.GetPixelData(&info, 10, 10, &r, nullptr, nullptr, &a));
  EXPECT_EQ(a, 0);  // type 8: white is transparent
  white_alpha.RestoreAfterGettingPixelData(&info);

  // A second load into the same texture fails and keeps the picture.
  DebugClearLog(0);
  EXPECT_FALSE(tex.LoadFromFile(jpg.c_str(), 1, 2));
  EXPECT_TRUE(EngImageLogHas("Texture already created [filename:"));
  EXPECT_TRUE(tex.IsOk());

  EngTexture missing;
  DebugClearLog(0);
  EXPECT_FALSE(missing.LoadFromFile(dir.File("none.png").c_str(), 1, 2));
  EXPECT_TRUE(EngImageLogHas("File does not exist <"));
  EXPECT_FALSE(missing.IsOk());

  // Halving a 5 x 3 picture gives 2 x 1.
  std::string small = dir.File("small.jpg");
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(small.c_str(), 95, 0, 5, 3, rgb.data()));
  EngTexture half;
  ASSERT_TRUE(half.LoadFromFileAndShrinkToHalfSize(small.c_str(), 0, 0));
  EXPECT_EQ(half.GetWidth(), 2);
  EXPECT_EQ(half.GetHeight(), 1);
  EXPECT_EQ(half.GetNumChannels(), 3);
}

TEST_F(EngTextureGLTest, PowerOfTwoBeforeTheVersionIsRead) {
  EngImageTempDir dir;
  std::vector<unsigned char> rgb(600 * 300 * 3, 90);
  std::string big = dir.File("big.jpg");
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(big.c_str(), 90, 0, 600, 300, rgb.data()));
  std::string small = dir.File("small.jpg");
  ASSERT_TRUE(EngJpegWriteFileFromBuffer(small.c_str(), 90, 0, 100, 60, rgb.data()));

  // A device object that has not read the GL version yet: limit 256, sizes
  // brought to powers of two when decoded.
  EngDeviceGL* real = eng_main_device_gl;
  EngDeviceGL* fresh = new EngDeviceGL(eng_main_device);
  eng_main_device_gl = fresh;
  EngTexture a, b;
  EXPECT_TRUE(a.LoadFromFileToMemory(big.c_str(), 0, 0, 1, nullptr));
  EXPECT_TRUE(b.LoadFromFileToMemory(small.c_str(), 0, 0, 1, nullptr));
  eint w = 0, h = 0, iw = 0, ih = 0;
  ASSERT_TRUE(a.GetTexInMemoryInfo(&w, &h, &iw, &ih, nullptr));
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 256);
  EXPECT_EQ(iw, 600);
  ASSERT_TRUE(b.GetTexInMemoryInfo(&w, &h, nullptr, nullptr, nullptr));
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  // Without the force flag the picture waits for extension at upload.
  EngTexture c;
  EXPECT_TRUE(c.LoadFromFileToMemory(small.c_str(), 0, 0, 0, nullptr));
  EXPECT_FALSE(c.IsTextureLoadedToMemoryAndReadyToBeLoaded());
  eng_main_device_gl = real;
  // The stand-in never had a context; keep its destructor away from the real one.
  eng_gl_3d_setup = 0;
  delete fresh;
  eng_gl_3d_setup = 1;

  DebugClearLog(0);
  EXPECT_FALSE(c.LoadFromTextureInMemory(nullptr));
  EXPECT_TRUE(EngImageLogHas("Image was not converted to power of two"));
  TexCoords used;
  ASSERT_TRUE(c.LoadFromTextureInMemory(&used));
  EXPECT_EQ(c.GetWidth(), 128);
  EXPECT_EQ(c.GetHeight(), 64);
  EXPECT_FLOAT_EQ(used.s1, 100.0f / 128);
  EXPECT_FLOAT_EQ(used.t1, 60.0f / 64);
  EXPECT_EQ(c.GetOrigWidth(), 100);

  eint pw = 0, ph = 0;
  EngTextureGetClosestPowerOf2_GL(724, 725, &pw, &ph);
  EXPECT_EQ(pw, 512);
  EXPECT_EQ(ph, 1024);
  EngTextureGetClosestPowerOf2_GL(3, 6, &pw, &ph);
  EXPECT_EQ(pw, 4);
  EXPECT_EQ(ph, 8);
}

TEST_F(EngTextureGLTest, GeneralReaderPremultipliesThenAppliesTheAlphaType) {
  EngImageTempDir dir;
  // White at alpha 128 and transparent white, read by the general reader.
  EngTga tga;
  ASSERT_TRUE(tga.Create(2, 1, 32));
  tga.GetData()[0] = 0x80FFFFFF;
  tga.GetData()[1] = 0x00FFFFFF;
  std::string path = dir.File("alpha.tga");
  ASSERT_TRUE(tga.SaveToFile(path.c_str()));
  struct Case {
    EngUInt8 type;
    int r0, a0, r1, a1;
  };
  // Type 2 keeps the file's alpha with premultiplied colours; type 0 makes the
  // picture opaque after the premultiplication, so transparent areas turn black.
  const Case cases[] = {{2, 128, 128, 0, 0}, {0, 128, 255, 0, 255}, {3, 128, 128, 0, 0}};
  for (const Case& c : cases) {
    EngTexture tex;
    ASSERT_TRUE(tex.LoadFromFile(path.c_str(), 1, c.type));
    EngTextureGetPixelDataInfo info;
    ASSERT_TRUE(tex.PrepareToGetPixelData(&info));
    EngUInt8 r, a;
    ASSERT_TRUE(tex.GetPixelData(&info, 0, 0, &r, nullptr, nullptr, &a));
    EXPECT_EQ(r, c.r0) << int(c.type);
    EXPECT_EQ(a, c.a0) << int(c.type);
    ASSERT_TRUE(tex.GetPixelData(&info, 1, 0, &r, nullptr, nullptr, &a));
    EXPECT_EQ(r, c.r1) << int(c.type);
    EXPECT_EQ(a, c.a1) << int(c.type);
    tex.RestoreAfterGettingPixelData(&info);
  }
}

TEST_F(EngTextureGLTest, PixelEditing) {
  EngTexture rgb;
  EngTga grey;
  ASSERT_TRUE(grey.Create(4, 4, 32));
  for (int i = 0; i < 16; i++) grey.GetData()[i] = 0xFF808080u;
  ASSERT_TRUE(rgb.CreateEmptyTexture(4, 4, 0));
  EngTextureGetPixelDataInfo info;
  ASSERT_TRUE(rgb.PrepareToGetPixelData(&info));
  EXPECT_EQ(info.pitch, 12);
  EngUInt8 r, g, b, a;
  ASSERT_TRUE(rgb.GetPixelData(&info, 3, 3, &r, &g, &b, &a));
  EXPECT_EQ(a, 255);  // RGB textures report opaque
  ASSERT_TRUE(rgb.SetPixelData(&info, 1, 1, 10, 20, 30, 0));
  ASSERT_TRUE(rgb.UpdateTextureFromModifiedPixelDataBuffer(&info));
  rgb.RestoreAfterGettingPixelData(&info);
  ASSERT_TRUE(rgb.PrepareToGetPixelData(&info));
  ASSERT_TRUE(rgb.GetPixelData(&info, 1, 1, &r, &g, &b, &a));
  EXPECT_EQ(r, 10);
  EXPECT_EQ(b, 30);
  rgb.RestoreAfterGettingPixelData(&info);
  DebugClearLog(0);
  std::vector<EngUInt8> buffer(4 * 4 * 4, 0);
  EXPECT_FALSE(rgb.SetTextureFromExternalPixelDataBuffer(buffer.data(), 1));
  EXPECT_TRUE(EngImageLogHas("Num channels inconsistency (3,1)"));

  EngTexture tex;
  ASSERT_TRUE(tex.LoadFromTgaData(&grey, 1, 2));
  auto pixel = [&](int x, int y, EngUInt8* out) {
    EngTextureGetPixelDataInfo i;
    ASSERT_TRUE(tex.PrepareToGetPixelData(&i));
    ASSERT_TRUE(tex.GetPixelData(&i, x, y, &out[0], &out[1], &out[2], &out[3]));
    tex.RestoreAfterGettingPixelData(&i);
  };
  EngUInt8 p[4];
  ASSERT_TRUE(tex.SetPartColour(0, 0, 1, 1, 1, -1, 0, -1));
  pixel(0, 0, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 128);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 255);
  ASSERT_TRUE(tex.InvertTexturePart(1, 0, 1, 1, 1, 0.5f, 1, 0));
  pixel(1, 0, p);
  EXPECT_EQ(p[0], 127);
  EXPECT_EQ(p[1], 128);
  EXPECT_EQ(p[2], 127);
  EXPECT_EQ(p[3], 255);
  ASSERT_TRUE(tex.PowerTextPartColour(2, 0, -1, 1, 2, 2, 2, -1));
  pixel(3, 0, p);
  EXPECT_EQ(p[0], 64);
  ASSERT_TRUE(tex.MultiplyTextPartColour(0, 1, -1, -1, 3, 0.5f, 1, 1));
  pixel(0, 3, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 64);
  ASSERT_TRUE(tex.ClearTexturePart(0, 3, 1, 1));
  pixel(0, 3, p);
  EXPECT_EQ(p[3], 0);
  DebugClearLog(0);
  EXPECT_FALSE(tex.SetPartColour(3, 3, 2, 1, 1, 1, 1, 1));
  EXPECT_TRUE(EngImageLogHas("Invalid sizes"));

  // Copying with alpha blending: a transparent source pixel leaves the destination.
  EngTga src_pixels;
  ASSERT_TRUE(src_pixels.Create(2, 1, 32));
  src_pixels.GetData()[0] = 0x00FF0000;
  src_pixels.GetData()[1] = 0xFF00FF00;
  EngTexture src;
  ASSERT_TRUE(src.LoadFromTgaData(&src_pixels, 1, 2));
  ASSERT_TRUE(tex.CopyPartFromAnotherTexture(&src, 0, 0, 2, 1, 2, 2, 2, 1, 1));
  pixel(2, 2, p);
  EXPECT_EQ(p[0], 255);  // as the multiply above left it
  EXPECT_EQ(p[1], 64);
  pixel(3, 2, p);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
}

TEST_F(EngTextureGLTest, TgaAndTextureTransfers) {
  EngImageTempDir dir;
  EngTga quadrants;
  MakeQuadrants(&quadrants);
  EngTexture tex;
  ASSERT_TRUE(tex.LoadFromTgaData(&quadrants, 1, 2));
  EngTga back;
  ASSERT_TRUE(back.CreateFromTexture(&tex));
  for (int i = 0; i < 16; i++) EXPECT_EQ(back.GetData()[i], quadrants.GetData()[i]) << i;

  // Mirror-y reads the texture upside down.
  EngTga flipped;
  ASSERT_TRUE(flipped.Create(4, 4, 32));
  ASSERT_TRUE(flipped.FillFromTexture(0, 0, -1, -1, &tex, 0, 0, -1, -1, 0, 1, 2, 1));
  EXPECT_EQ(flipped.GetPixel(0, 0), 0xFF0000FFu);

  back.SetDataPartColour(0, 0, 1, 1, 0, 0, 0, 1);  // bottom-left pixel black
  ASSERT_TRUE(back.FillTexture(&tex));
  EngTga again;
  ASSERT_TRUE(again.CreateFromTexture(&tex));
  EXPECT_EQ(again.GetPixel(0, 3), 0xFF000000u);

  std::string path = dir.File("tex.tga");
  EngTga writer;
  ASSERT_TRUE(writer.SaveToFileFromTexture(path.c_str(), &tex));
  EngTga loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path.c_str(), 1));
  EXPECT_EQ(loaded.GetPixel(3, 0), 0xFF00FF00u);
  EXPECT_EQ(loaded.GetPixel(0, 3), 0xFF000000u);

  EngTexture rgb;
  ASSERT_TRUE(rgb.CreateEmptyTexture(8, 8, 0));
  std::string jpg = dir.File("tex.jpg");
  ASSERT_TRUE(EngJpegSaveToFileFromTexture(jpg.c_str(), &rgb, 90, 300));
  DebugClearLog(0);
  EXPECT_FALSE(EngJpegSaveToFileFromTexture(jpg.c_str(), &tex, 90, 300));
  EXPECT_TRUE(EngImageLogHas("Invalid Texture (channels: 4)"));
}

TEST(EngTgaTextureData, AlphaTypesOfTheTextureFamily) {
  struct Case {
    const char* what;
    EngTgaAlphaType type;
    float factor;
    int bits;
    EngUInt8 src[4];
    EngUInt32 dst, expected;
  };
  const Case cases[] = {
      {"type 2 from RGB gives 255", 2, 1, 24, {1, 2, 3, 0}, 0x00000000, 0xFF010203},
      {"type 3 from RGB gives 0", 3, 1, 24, {1, 2, 3, 0}, 0xFFFFFFFF, 0x00010203},
      {"type 0 keeps the destination alpha", 0, 1, 32, {1, 2, 3, 9}, 0x40FFFFFF, 0x40010203},
      {"blend onto alpha 0 stays 0", 4, 1, 32, {255, 255, 255, 255}, 0x00000000, 0x00FFFFFF},
      {"blend weight 255 onto 128 gives 255", 4, 1, 32, {255, 0, 0, 255}, 0x80000000, 0xFFFF0000},
      {"transparent source leaves", 4, 1, 32, {255, 0, 0, 0}, 0x80123456, 0x80123456},
      // weight round(255 * 0.5) = 128: 200 * 128 / 255 + 0 = 100; alpha 255 * min(1, 1 * 1.5).
      {"factor below 1", 4, 0.5f, 32, {200, 200, 200, 255}, 0xFF000000, 0xFF646464},
      {"factor -1 inverts", 4, -1, 32, {200, 200, 200, 255}, 0xFF000000, 0xFF000000},
      // weight trunc(M * sA / 255) = 100: 255 * 100 / 255 = 100.
      {"type 10 by the largest", 10, 1, 32, {100, 0, 0, 255}, 0xFF000000, 0xFF270000},
  };
  for (const Case& c : cases) {
    EngTga d;
    ASSERT_TRUE(d.Create(1, 1, 32));
    d.GetData()[0] = c.dst;
    ASSERT_TRUE(d.FillFromTextureData_GL(0, 0, 1, 1, 0, 0, 1, 1, 0, 0, c.type, c.factor, 1, 1, c.bits, c.src));
    EXPECT_EQ(d.GetData()[0], c.expected) << c.what;
  }
  EngTga d;
  ASSERT_TRUE(d.Create(2, 2, 32));
  const EngUInt8 src[4] = {1, 2, 3, 4};
  DebugClearLog(0);
  EXPECT_FALSE(d.FillFromTextureData_GL(0, 0, 2, 1, 0, 0, 1, 1, 0, 0, 2, 1, 1, 1, 32, src));
  EXPECT_TRUE(EngImageLogHas("Invalid sizes"));
  EXPECT_FALSE(d.FillFromTextureData_GL(0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 1, 1, 1, 16, src));
  EXPECT_TRUE(EngImageLogHas("Unsupported bpp: 16"));
}

TEST_F(EngTextureGLTest, CopiesAndScreenCapture) {
  EngTga quadrants;
  MakeQuadrants(&quadrants);
  EngTexture tex;
  ASSERT_TRUE(tex.LoadFromTgaData(&quadrants, 1, 2));
  EngTexture copy;
  ASSERT_TRUE(copy.CopyFromTexture(&tex));
  EngTga back;
  ASSERT_TRUE(back.CreateFromTexture(&copy));
  for (int i = 0; i < 16; i++) EXPECT_EQ(back.GetData()[i], quadrants.GetData()[i]) << i;
  EXPECT_TRUE(copy.AreFullTexCoordinatesSet());

  // Alpha: each destination pixel keeps the larger of its own and the source's.
  EngTga mask_pixels;
  ASSERT_TRUE(mask_pixels.Create(2, 2, 32));
  mask_pixels.GetData()[0] = 0x10000000;
  mask_pixels.GetData()[1] = 0x20000000;
  mask_pixels.GetData()[2] = 0x30000000;
  mask_pixels.GetData()[3] = 0xF0000000;
  EngTexture mask;
  ASSERT_TRUE(mask.LoadFromTgaData(&mask_pixels, 1, 2));
  EngTga clear;
  ASSERT_TRUE(clear.CreateWithColour(4, 4, 32, 1, 1, 1, 0));
  clear.GetData()[0] = 0x80FFFFFF;
  EngTexture target;
  ASSERT_TRUE(target.LoadFromTgaData(&clear, 1, 2));
  ASSERT_TRUE(target.CopyAlphaChannelFromAnotherTexture(&mask, 0, 0, -1, -1, 0, 0, -1, -1));
  EngTga result;
  ASSERT_TRUE(result.CreateFromTexture(&target));
  EXPECT_EQ(result.GetPixel(0, 0), 0x80FFFFFFu);  // its own alpha was larger
  EXPECT_EQ(result.GetPixel(3, 0), 0x20FFFFFFu);
  EXPECT_EQ(result.GetPixel(3, 3), 0xF0FFFFFFu);
  DebugClearLog(0);
  EXPECT_FALSE(target.CopyAlphaChannelFromAnotherTexture(&mask, 1, 0, 2, 2, 0, 0, -1, -1));
  EXPECT_TRUE(EngImageLogHas("Invalid from sizes"));

  // The screen: a red square in the window's top-left corner.
  glClear(GL_COLOR_BUFFER_BIT);
  EngTexture white;
  LoadWhite(&white);
  white.SetColour(1, 0, 0, 1);
  white.PositionRatioedAndDraw(0, 0, 64, 48);
  EngTexture screen;
  TexCoords tc;
  ASSERT_TRUE(screen.CreateFromScreen(&tc));
  EXPECT_EQ(screen.GetWidth(), 1024);
  EXPECT_EQ(screen.GetHeight(), 512);
  EXPECT_FLOAT_EQ(tc.t0, 1.0f - 480.0f / 512.0f);
  EXPECT_FLOAT_EQ(tc.s1, 640.0f / 1024.0f);
  EngTga shot;
  ASSERT_TRUE(shot.CreateFromTexture(&screen));
  EXPECT_EQ(shot.GetPixel(5, 32 + 5) & 0x00FFFFFFu, 0x00FF0000u);  // the window's top-left
  EXPECT_EQ(shot.GetPixel(100, 32 + 100) & 0x00FFFFFFu, 0u);
  // Drawn with the coordinates it set, the capture shows the window upright.
  glClear(GL_COLOR_BUFFER_BIT);
  screen.PositionRatioedAndDraw(0, 0, 640, 480);
  EXPECT_TRUE(Near(Pixel(10, 10), 255, 0, 0)) << Pixel(10, 10);
  EXPECT_TRUE(Near(Pixel(10, 300), 0, 0, 0)) << Pixel(10, 300);
}

// A batch of a mipmapped texture whose quads read only its first level is
// drawn with the plain filter (and the texture keeps its own filter); one
// that shows the texture smaller reads the level the mipmaps choose.
TEST_F(EngTextureGLTest, BatchReadsTheMipmapLevelItsSizeChooses) {
  EngTexture tex;
  ASSERT_TRUE(tex.CreateMipmappedTexture(64, 64));
  std::vector<EngUInt8> red(64 * 64 * 4);
  for (size_t i = 0; i < red.size(); i += 4) {
    red[i] = 255;
    red[i + 3] = 255;
  }
  ASSERT_TRUE(tex.SetTexturePart(0, 0, 64, 64, red.data(), 64 * 4));
  ASSERT_TRUE(tex.GenerateMipmaps());
  // The second level blue, so a read of it shows.
  std::vector<EngUInt8> blue(32 * 32 * 4);
  for (size_t i = 0; i < blue.size(); i += 4) {
    blue[i + 2] = 255;
    blue[i + 3] = 255;
  }
  ASSERT_TRUE(tex.BindTexture_GL());
  glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
  PixelUnits();
  // The batch draws in the caller's state.
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  eng_main_device->ShowTwoSidedPolygons(1);
  // Quads of the width in pixels of the 64 texels: magnified, one to one,
  // 1.3 texels a pixel (the first level is still the nearest), 1.6 and 2
  // (the second is).
  const struct {
    float width;
    bool first_level;
  } kCases[] = {{128, true}, {64, true}, {49, true}, {40, false}, {32, false}};
  float x = 10;
  for (const auto& c : kCases) {
    // Pixel units with y up from the window's top (y down is -y).
    const float xyz[12] = {x, -200, 0, x + c.width, -200, 0, x, c.width - 200, 0, x + c.width, c.width - 200, 0};
    const float st[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    tex.DrawQuadBatch(xyz, st, 1);
    const EngGLTestWindow::Rgba p = Pixel(static_cast<int>(x + c.width / 2), static_cast<int>(200 - c.width / 2));
    if (c.first_level) {
      EXPECT_TRUE(Near(p, 255, 0, 0)) << c.width << ": " << p;
    } else {
      EXPECT_TRUE(Near(p, 0, 0, 255)) << c.width << ": " << p;
    }
    x += c.width + 10;
  }
  ASSERT_TRUE(tex.BindTexture_GL());
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);
  tex.UnbindTexture_GL();
  // Given a filter that blends the levels, the batch keeps it: a quad whose
  // nearest level would be the first shows both.
  ASSERT_TRUE(tex.SetFilters_GL(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR));
  const float xyz[12] = {x, -200, 0, x + 49, -200, 0, x, 49 - 200, 0, x + 49, 49 - 200, 0};
  const float st[8] = {0, 1, 1, 1, 0, 0, 1, 0};
  tex.DrawQuadBatch(xyz, st, 1);
  const EngGLTestWindow::Rgba p = Pixel(static_cast<int>(x + 49 / 2), 200 - 49 / 2);
  EXPECT_GT(p.r, 40) << p;
  EXPECT_GT(p.b, 40) << p;
  eng_main_device->ShowTwoSidedPolygons(0);
  ASSERT_TRUE(tex.BindTexture_GL());
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
  tex.UnbindTexture_GL();
}
