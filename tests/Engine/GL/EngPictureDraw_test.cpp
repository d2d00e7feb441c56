// Animated pictures and particles drawn on a real context and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngPicture.h"
#include "EngProgram.h"
#include "FakePlatform.h"
#include "Particles/EngParticles.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"

namespace {

// Draws pictures and a particle system on a real device and judges them by pixels read back, by
// the log and by GL's blending switch. Stage writes the JSON of one stage, LoadPicture wraps it in
// a file and loads it into the fixture's picture, and DrawPicture clears the frame and draws
// between PrepareFor2D and RestoreAfter2D. The tests share the window and device that SetUp makes,
// reached through eng_main_device.
const int kWidth = 640, kHeight = 480;

using Pixel = TestPixel;
Pixel ReadPixel(int x, int y) { return ReadFramebufferPixel(x, y, kHeight); }

// The area is pasted in as raw JSON, so it must be a complete array: left, top, width and height
// as fractions of the draw area.
std::string Stage(const char* area, float level, int blend) {
  char buf[1024];
  snprintf(buf, sizeof(buf),
           "{\"TexNum\":0,\"Locks\":[0,0,0,0],\"Main Area\":%s,\"Trans Type\":0,\"Trans Speeds\":[0,0],"
           "\"Trans End Area\":[0,0,1,1],\"RotFlags\":[0,0],\"RotValues\":[0,0,0,1],\"Show\":1,"
           "\"Alpha Level\":%g,\"Alpha Blend Type\":%d,\"Alpha Times\":[0,0,0,0],\"Alpha Throb On\":0,"
           "\"Alpha Throb Min Level\":0,\"Alpha Throb Speed\":0,\"Alpha Throb Mult\":1,\"TC Default\":1,"
           "\"TC TC\":[0,0,1,1],\"TC Tile\":[1,1],\"TC Move\":0,\"TC Speed\":[0,0]}",
           area, level, blend);
  return buf;
}

class PictureDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = new RecordingProgram();
    EngCreateWindowParms parms = TestWindowParms(kWidth, kHeight);
    ASSERT_EQ(program->CreateMainWindow("Pictures", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
    // The tests read a frame they never present, so it has to come from the back buffer.
    glReadBuffer(GL_BACK);
    folder = std::string(testing::TempDir());
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The process id keeps test processes that share the temporary folder from overwriting each
    // other's files.
    tex_name = std::to_string(getpid()) + "_red.tga";
    WriteSolidTga(folder + "/" + tex_name, 255, 0, 0);
    DebugClearLog(0);
  }
  void TearDown() override {
    // The picture is a fixture member and outlives TearDown, so its graphics are let go here while
    // the device still exists.
    picture.Destroy();
    program->Exit(1);
    delete program;
    remove((folder + "/" + tex_name).c_str());
  }
  // Answers 1 only if both the load and CreateGraphics succeed. The .ttx file is removed between
  // the two, while the texture file stays until TearDown.
  char LoadPicture(const std::string& stage) {
    const std::string text = "{\"Textures\":[{\"Path\":\"\",\"Filename\":\"" + tex_name +
                             "\"}],\"Sets\":[{\"Name\":\"A\",\"Stages\":[" + stage + "]}]}";
    const std::string name = std::to_string(getpid()) + "_pic";
    FILE* f = fopen((folder + "/" + name + ".ttx").c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    const char ok = picture.LoadFromFile(folder.c_str(), name.c_str(), 1, 0);
    remove((folder + "/" + name + ".ttx").c_str());
    return ok && picture.CreateGraphics();
  }
  void DrawPicture() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    eng_main_device->PrepareFor2D(1);
    picture.Draw();
    eng_main_device->RestoreAfter2D();
  }
  RecordingProgram* program = nullptr;
  EngPicture picture;
  std::string folder, tex_name;
};

}  // namespace

TEST_F(PictureDrawTest, StageDrawsIntoItsPartOfTheDrawArea) {
  // On 640 x 480 this area spans x 160 to 480 and y 120 to 360, so (170, 130) lies just inside its
  // corner and (150, 110) just outside.
  ASSERT_EQ(LoadPicture(Stage("[0.25,0.25,0.5,0.5]", 1.0f, 1)), 1);
  DrawPicture();
  // The middle half of the screen is red, the rest untouched.
  Pixel centre = ReadPixel(320, 240), corner = ReadPixel(20, 20), inside = ReadPixel(170, 130);
  EXPECT_GT(centre.r, 240);
  EXPECT_LT(centre.g, 10);
  EXPECT_GT(inside.r, 240);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(ReadPixel(150, 110).r, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is switched off after a blend type above 0";

  // A smaller draw area scales the picture with it.
  picture.SetDrawArea(0, 0, 320, 240);
  // The picture now spans x 80 to 240 and y 60 to 180, so the old centre (320, 240) must be black.
  DrawPicture();
  EXPECT_GT(ReadPixel(160, 120).r, 240);
  EXPECT_EQ(ReadPixel(320, 240).r, 0);
}

TEST_F(PictureDrawTest, AlphaLevelAndInvalidStages) {
  ASSERT_EQ(LoadPicture(Stage("[0,0,1,1]", 0.5f, 1)), 1);
  DrawPicture();
  // Red 255 at level 0.5 over black is 127.5; the tolerance allows for rounding.
  EXPECT_NEAR(ReadPixel(320, 240).r, 128, 3);
  // Blend type 20 draws with the blending in force and logs.
  ASSERT_EQ(LoadPicture(Stage("[0,0,1,1]", 1.0f, 20)), 1);
  // Cleared after loading, so the message can only come from the draw.
  DebugClearLog(0);
  DrawPicture();
  EXPECT_TRUE(LogContains("Invalid blend num"));
  // An area without width draws nothing and leaves blending alone.
  ASSERT_EQ(LoadPicture(Stage("[0,0,0,1]", 1.0f, 1)), 1);
  // Switched on beforehand because a stage that does draw with type 1 leaves blending off; finding
  // it still on shows the stage was skipped early.
  eng_main_device->EnableBlendingType(0);
  DebugClearLog(0);
  DrawPicture();
  EXPECT_TRUE(LogContains("No pos."));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(ReadPixel(320, 240).r, 0);
  eng_main_device->DisableBlending();
}

TEST_F(PictureDrawTest, ParticlesDrawAsSquaresAroundTheEmitter) {
  EngParticleSystemParms p{};
  p.emit_count_start = 1;
  p.tick_kind = 2;
  p.use_colours = 1;
  p.blend_mode = 4;
  // Equal limits fix the life at 10, so the single particle outlasts the 0.5 tick below.
  p.life_min = p.life_max = 10.0f;
  p.speed = 1.0f;
  p.spread_divisor = 1.0f;
  p.alpha_start = p.alpha_end = 1.0f;
  p.size_start = p.size_end = 0.5f;
  p.colour_start[1] = p.colour_end[1] = 1.0f;  // green
  p.depth_test = 0;
  EngParticles ps;
  ASSERT_EQ(ps.Create(4, &p, 0), 1);
  ASSERT_EQ(ps.TickUpdate(0.5f, 1), 1);
  ASSERT_EQ(ps.CountLiveParticles(), 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  eng_main_device->PrepareFor2D(1);
  EXPECT_EQ(ps.Render(), 1);
  eng_main_device->RestoreAfter2D();
  // A square of side 0.5 around the origin: a quarter of each axis.
  Pixel centre = ReadPixel(320, 240);
  EXPECT_GT(centre.g, 240);
  EXPECT_LT(centre.r, 10);
  // The axes run from -1 to 1, so 0.25 either side of the origin is 80 pixels across and 60 down:
  // (70, 50) is inside, 90 across is outside.
  EXPECT_GT(ReadPixel(320 + 70, 240 + 50).g, 240);
  EXPECT_EQ(ReadPixel(320 + 90, 240).g, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // A system on which Create was never called reports 0 from Render.
  EngParticles none;
  EXPECT_EQ(none.Render(), 0);
}
