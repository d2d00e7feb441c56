// The OpenGL device on a real context (Mesa under Xvfb): default state read
// back with glGet, blending, viewports, crops, 2D and triangle lists drawn
// and read back.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngProgram.h"
#include "EngPlatform_MAC.h"
#include "EngTexture.h"
#include "EngTga.h"
#include "EngTriangleList.h"
#include "FakePlatform.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"

namespace {

const int kWidth = 800, kHeight = 600;

using Pixel = TestPixel;
Pixel ReadPixel(int x, int y) { return ReadFramebufferPixel(x, y, kHeight); }

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = new RecordingProgram();
    program->log = &callbacks;
    EngCreateWindowParms parms = TestWindowParms(kWidth, kHeight);
    ASSERT_EQ(program->CreateMainWindow("Device", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
    ASSERT_NE(eng_main_device, nullptr);
    ASSERT_TRUE(eng_main_device->IsReady());
    device = eng_main_device;
    gl = eng_main_device_gl;
    glReadBuffer(GL_BACK);
    DebugClearLog(0);
  }
  void TearDown() override {
    program->Exit(1);
    delete program;
  }
  void Fill2D(float r, float g, float b) {
    glColor4f(r, g, b, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glColor4f(1, 1, 1, 1);
  }
  std::vector<std::string> callbacks;
  RecordingProgram* program = nullptr;
  EngDevice* device = nullptr;
  EngDeviceGL* gl = nullptr;
};

GLint GetInt(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

TEST_F(DeviceTest, DefaultStateIsAppliedToTheContext) {
  struct Flag {
    GLenum cap;
    GLboolean on;
    const char* name;
  } flags[] = {{GL_LIGHTING, GL_TRUE, "lighting"},   {GL_BLEND, GL_FALSE, "blend"},
               {GL_TEXTURE_2D, GL_TRUE, "texture"},  {GL_CULL_FACE, GL_TRUE, "culling"},
               {GL_DEPTH_TEST, GL_TRUE, "depth"},    {GL_SCISSOR_TEST, GL_FALSE, "scissor"},
               {GL_MULTISAMPLE, GL_FALSE, "multisample"}, {GL_VERTEX_ARRAY, GL_FALSE, "vertex array"},
               {GL_COLOR_ARRAY, GL_FALSE, "colour array"}, {GL_TEXTURE_COORD_ARRAY, GL_FALSE, "tc array"}};
  for (const Flag& f : flags) EXPECT_EQ(glIsEnabled(f.cap), f.on) << f.name;
  struct Value {
    GLenum name;
    GLint value;
  } values[] = {{GL_SHADE_MODEL, GL_SMOOTH},         {GL_FRONT_FACE, GL_CCW},
                {GL_DEPTH_FUNC, GL_LEQUAL},          {GL_UNPACK_ALIGNMENT, 1},
                {GL_PACK_ALIGNMENT, 1},              {GL_BLEND_SRC, GL_SRC_ALPHA},
                {GL_BLEND_DST, GL_ONE},              {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                {GL_LINE_SMOOTH_HINT, GL_NICEST},    {GL_POLYGON_SMOOTH_HINT, GL_NICEST}};
  for (const Value& v : values) EXPECT_EQ(GetInt(v.name), v.value) << std::hex << v.name;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
  GLfloat depth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1.0f);
  EXPECT_EQ(gl->GetMaxTextureSize(), GetInt(GL_MAX_TEXTURE_SIZE));
  EXPECT_GE(gl->GetGLVersion(), 1.1f);
  EXPECT_FALSE(gl->ArePowerOfTwoTexturesNeeded());
  // Blending starts off with no pair issued by the engine.
  int source = 0, destination = 0;
  EXPECT_EQ(device->GetBlendingState(nullptr, &source, &destination), 0);
  EXPECT_EQ(source, -1);
  EXPECT_EQ(destination, -1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceTest, BlendTypesIssueTheirFactorPairs) {
  const GLenum table[19][2] = {
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_SRC_ALPHA, GL_SRC_ALPHA},
      {GL_SRC_ALPHA, GL_DST_COLOR},           {GL_ONE, GL_SRC_ALPHA},
      {GL_SRC_COLOR, GL_SRC_ALPHA},           {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
      {GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      {GL_SRC_ALPHA, GL_ONE},                 {GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA},
      {GL_ONE, GL_ONE},                       {GL_ONE_MINUS_SRC_ALPHA, GL_ONE},
      {GL_ONE_MINUS_SRC_COLOR, GL_ONE},       {GL_DST_COLOR, GL_ZERO},
      {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},      {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
      {GL_SRC_COLOR, GL_ONE},                 {GL_ONE, GL_ONE_MINUS_SRC_COLOR},
      {GL_DST_COLOR, GL_ONE}};
  for (int type = 0; type < 19; type++) {
    device->EnableBlendingType(type);
    EXPECT_EQ(GetInt(GL_BLEND_SRC), static_cast<GLint>(table[type][0])) << type;
    EXPECT_EQ(GetInt(GL_BLEND_DST), static_cast<GLint>(table[type][1])) << type;
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << type;
  }
  // Invalid types change nothing.
  for (int type : {19, -1}) {
    DebugClearLog(0);
    device->EnableBlendingType(type);
    EXPECT_TRUE(LogContains(("Invalid Type " + std::to_string(type)).c_str()));
    EXPECT_EQ(GetInt(GL_BLEND_SRC), static_cast<GLint>(GL_DST_COLOR));
  }
  // A pair changed behind the shadow's back is not re-issued: the shadow skips equal pairs.
  glBlendFunc(GL_ZERO, GL_ZERO);
  device->EnableBlendingType(18);
  EXPECT_EQ(GetInt(GL_BLEND_SRC), static_cast<GLint>(GL_ZERO));
  device->DisableBlending();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // One save slot: a second save is refused and keeps the first record.
  device->EnableBlendingType(0);
  EXPECT_EQ(device->SaveOrRestoreBlendingState(1), 1);
  EXPECT_EQ(device->SaveOrRestoreBlendingState(1), 0);
  device->DisableBlending();
  EXPECT_EQ(device->SaveOrRestoreBlendingState(0), 1);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(device->SaveOrRestoreBlendingState(0), 0);
  EXPECT_TRUE(LogContains("Not saved"));
}

TEST_F(DeviceTest, ViewportsAreGivenFromTheTopLeft) {
  GLint v[4];
  device->SetViewportToSize(10, 20, 100, 50);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ((std::vector<GLint>{v[0], v[1], v[2], v[3]}), (std::vector<GLint>{10, 530, 100, 50}));
  EXPECT_FALSE(device->IsViewportFullScreen());
  device->SetViewportToSizeRatioed(320, 240, 320, 240);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ((std::vector<GLint>{v[0], v[1], v[2], v[3]}), (std::vector<GLint>{400, 0, 400, 300}));

  // Drawn: a viewport in the top-left corner fills only the top-left corner.
  device->SetViewportFullScreen();
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->SetViewportToSize(0, 0, 200, 100);
  device->PrepareFor2D(1);
  Fill2D(0, 1, 0);
  device->RestoreAfter2D();
  Pixel top_left = ReadPixel(5, 5), bottom_left = ReadPixel(5, kHeight - 5), inside = ReadPixel(190, 90);
  EXPECT_EQ(top_left.g, 255);
  EXPECT_EQ(inside.g, 255);
  EXPECT_EQ(bottom_left.g, 0);
  EXPECT_EQ(ReadPixel(5, 105).g, 0);

  // The full-screen record follows the window while a partial viewport stays in force.
  device->SetFullViewportSize();
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], 200);
  EXPECT_EQ(device->GetFullScreenViewport()->width, kWidth);
}

TEST_F(DeviceTest, CropsInRatioedUnitsOfTheViewportInForce) {
  GLint box[4];
  device->CropToAreaRatioed(0, 0, 640, 480);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}), (std::vector<GLint>{0, 0, kWidth, kHeight}));
  EXPECT_TRUE(device->IsCropOn());
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

  device->SetViewportToSize(100, 100, 320, 240);
  device->CropToAreaRatioed(0, 0, 640, 480);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}), (std::vector<GLint>{100, 260, 320, 240}));
  device->CropToArea(10, 20, 30, 40);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ((std::vector<GLint>{box[0], box[1], box[2], box[3]}), (std::vector<GLint>{10, 540, 30, 40}));

  // Drawn: a crop of the top-left quarter clears only that quarter.
  device->TurnOffCrop();
  device->SetViewportFullScreen();
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->CropToAreaRatioed(0, 0, 320, 240);
  device->SetClearColour(1, 0, 0);
  device->ClearScreenBuffer();
  device->TurnOffCrop();
  EXPECT_EQ(ReadPixel(10, 10).r, 255);
  EXPECT_EQ(ReadPixel(10, kHeight - 10).r, 0);
  EXPECT_EQ(ReadPixel(kWidth - 10, 10).r, 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(DeviceTest, TwoDimensionalSetUpRestoresOnlyWhatItChanged) {
  device->PrepareFor2D(1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_EQ(projection[0], 1.0f);
  EXPECT_EQ(projection[12], 0.0f);
  device->PrepareFor2D(1);
  EXPECT_TRUE(LogContains("Already prepared"));
  device->RestoreAfter2D();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  // Lighting off before: it stays off after.
  device->TurnOffLighting();
  device->UseDepthBuffer(0);
  device->PrepareFor2D(1);
  device->RestoreAfter2D();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  device->TurnOnDepthBuffer();
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "a depth buffer not in use stays off";
  DebugClearLog(0);
  device->RestoreAfter2D();
  EXPECT_TRUE(LogContains("Not prepared"));
  EXPECT_FALSE(device->Is2dPrepared());
}

TEST_F(DeviceTest, FrameFlags) {
  EXPECT_EQ(device->BeginRendering(), 1);
  EXPECT_EQ(device->BeginRendering(), 1);
  EXPECT_EQ(device->BeginRenderingIfNeeded(), 0);
  device->EndRendering();
  EXPECT_FALSE(device->IsRenderingOn());
  device->EndRendering();
  EXPECT_TRUE(LogContains("Not rendering"));
  EngDeviceViewport v;
  EngDeviceResetViewportStruct(&v);
  EXPECT_EQ(v.width, 99);
  EXPECT_EQ(v.height, 99);
}

TEST_F(DeviceTest, TriangleListsDrawAndReadBack) {
  EngTriangleList list;
  ASSERT_EQ(list.Create(7, nullptr, 4), 1);
  // Slots: the given vertices A, B, C are stored A, C, B; normals (none here) z negated.
  list.SetPositions(0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  const float* p = list.GetPositions();
  EXPECT_EQ((std::vector<float>(p, p + 9)), (std::vector<float>{1, 2, 3, 7, 8, 9, 4, 5, 6}));
  list.SetColour(0, 1, 0, 0, -1);
  EXPECT_TRUE(LogContains("Invalid values"));
  EXPECT_EQ(list.GetColours()[3], 1.0f) << "the old colour stays";
  list.SetColour(4, 1, 0, 0, 1);
  EXPECT_TRUE(LogContains("Invalid Triangle 4 (num=4)"));

  // Two triangles in each half of the ratioed screen: left red, right blue.
  list.SetPositionsRatioed(0, 0, 0, 0, 320, 0, 0, 0, 480, 0);
  list.SetPositionsRatioed(1, 320, 0, 0, 320, 480, 0, 0, 480, 0);
  list.SetPositionsRatioed(2, 320, 0, 0, 640, 0, 0, 320, 480, 0);
  list.SetPositionsRatioed(3, 640, 0, 0, 640, 480, 0, 320, 480, 0);
  list.SetColour(0, 1, 0, 0, 1);
  list.SetColour(1, 1, 0, 0, 1);
  list.SetColour(2, 0, 0, 1, 1);
  list.SetColour(3, 0, 0, 1, 1);
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->PrepareFor2D(1);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  // Only the run of triangles 2 and 3 is drawn.
  list.SetupAndDrawPart(2, 2);
  EXPECT_EQ(ReadPixel(100, 300).r, 0);
  EXPECT_EQ(ReadPixel(700, 300).b, 255);
  list.SetupAndDraw();
  device->RestoreAfter2D();
  EXPECT_EQ(ReadPixel(100, 300).r, 255);
  EXPECT_EQ(ReadPixel(700, 300).b, 255);
  EXPECT_EQ(ReadPixel(700, 300).r, 0);

  EngTriangleList not_drawn;
  ASSERT_EQ(not_drawn.Create(2, nullptr, 1), 1);
  DebugClearLog(0);
  not_drawn.SetupAndDraw();
  EXPECT_TRUE(LogContains("Type 2 not implemented yet"));
  EXPECT_EQ(not_drawn.Create(2, nullptr, 0), 0);
}

TEST_F(DeviceTest, TexturedTriangleListBindsItsTexture) {
  EngTga tga;
  ASSERT_EQ(tga.CreateWithColour(8, 8, 32, 1.0f, 1.0f, 0.0f, 1.0f), 1);
  EngTexture texture;
  texture.Create();
  ASSERT_EQ(texture.LoadFromTgaData(&tga, 1, 2), 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  EngTriangleList list;
  ASSERT_EQ(list.Create(5, &texture, 2), 1);
  // A full-screen quad, coloured white so that the texture shows as it is.
  list.SetPositionsRatioed(0, 0, 0, 0, 640, 0, 0, 0, 480, 0);
  list.SetPositionsRatioed(1, 640, 0, 0, 640, 480, 0, 0, 480, 0);
  list.SetTextureCoordinates(0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
  list.SetTextureCoordinates(1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->PrepareFor2D(1);
  glDisable(GL_CULL_FACE);
  list.SetupAndDraw();
  device->RestoreAfter2D();
  Pixel p = ReadPixel(kWidth / 2, kHeight / 2);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.b, 0);
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0) << "cleaned up after drawing";
}

TEST_F(DeviceTest, OpenGLErrorsAreReportedAtMostAHundredTimes) {
  EngUtilsGL_ResetErrorBudget(100);
  int reported = 0;
  for (int i = 0; i < 101; i++) {
    DebugClearLog(0);
    glEnable(0x1234);
    EXPECT_EQ(EngUtilsGL_ErrorCheck("Test", "Step", 1), 0);
    if (LogContains("OpenGL error")) reported++;
    if (i == 99) {
      EXPECT_TRUE(LogContains("Step : OpenGL error: invalid enumerant (no more errors)"));
    }
  }
  EXPECT_EQ(reported, 100);
  EXPECT_EQ(EngUtilsGL_ErrorCheck("Test", "Clean", 1), 1);
  EngUtilsGL_ResetErrorBudget(100);
}

}  // namespace

namespace {

// Green in the engine's top-left quarter on black, drawn and presented for a
// few frames so that the window system has placed and sized the window.
void DrawGreenTopLeftQuarter(EngDevice* device) {
  for (int frame = 0; frame < 5; frame++) {
    eng_main_window->EventsRunLoop_MAC();
    device->SetViewportFullScreen();
    device->SetClearColour(0, 0, 0);
    device->ClearScreen();
    device->SetViewportToSize(0, 0, eng_main_window_width / 2, eng_main_window_height / 2);
    device->PrepareFor2D(1);
    glColor4f(0, 1, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glColor4f(1, 1, 1, 1);
    device->RestoreAfter2D();
    device->SwapBuffers();
    SDL_Delay(20);
  }
}

// The presented picture of a window of w x h shows green exactly in its
// top-left quarter (Mesa keeps the presented picture in the back buffer
// after the swap).
void ExpectGreenTopLeftQuarterOnScreen(int w, int h) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  auto green = [&](int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return static_cast<int>(p[1]);
  };
  EXPECT_EQ(green(w / 2 - 20, 20), 255) << "inside the scaled quarter";
  EXPECT_EQ(green(w / 2 + 20, 20), 0) << "the window's right half is the engine's right half";
  EXPECT_EQ(green(20, h / 2 + 20), 0);
}

TEST(FullScreenDevice, DrawsAtTheEngineSizeScaledToTheScreen) {
  std::vector<std::string> callbacks;
  RecordingProgram* program = new RecordingProgram();
  program->log = &callbacks;
  EngCreateWindowParms parms = TestWindowParms(640, 480, 0);
  ASSERT_EQ(program->CreateMainWindow("Full screen", nullptr, &parms), 1);
  ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  EngDevice* device = eng_main_device;
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(eng_main_window_width, 640);
  EXPECT_EQ(eng_main_window_height, 480);
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], 640);
  EXPECT_EQ(v[3], 480);

  // Green in the engine's top-left quarter.
  DrawGreenTopLeftQuarter(device);

  // The screen shows the quarter scaled: the screen's top-left quarter is green.
  int sw = 0, sh = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &sw, &sh);
  ASSERT_GT(sw, 640) << "the screen is larger than the engine's size";
  ExpectGreenTopLeftQuarterOnScreen(sw, sh);
  program->Exit(1);
  delete program;
}

// Keeps the loaded OpenGL driver (Mesa's "*_dri.so") in memory until the
// process ends. The driver holds a few small blocks of a resized window in
// its own data; unloaded with the video system, it would leave them without
// any reference, and the leak check at exit would report them with no name
// to suppress them by.
void KeepGLDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && strstr(name, "_dri.so")) dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// Full screen at the screen's own size draws straight onto the window; when
// the window system then gives the window another size the picture is scaled
// onto it, not cut at the window's edge.
TEST(FullScreenDevice, AResizedWindowShowsTheWholeScaledPicture) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  std::vector<std::string> callbacks;
  RecordingProgram* program = new RecordingProgram();
  program->log = &callbacks;
  EngCreateWindowParms parms = TestWindowParms(screen.w, screen.h, 0);
  ASSERT_EQ(program->CreateMainWindow("Full screen resized", nullptr, &parms), 1);
  ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  KeepGLDriverLoaded();
  EXPECT_EQ(eng_main_device_gl->scale_framebuffer, 0u) << "the screen's size needs no scaling";

  SDL_Window* window = static_cast<SDL_Window*>(eng_main_window->platform_window);
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowSize(window, screen.w / 2, screen.h / 2);
  int dw = 0, dh = 0;
  for (int i = 0; i < 500; i++) {  // the window system's events, at most 5 s on a busy machine
    eng_main_window->EventsRunLoop_MAC();
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (dw == screen.w / 2 && eng_main_device_gl->scale_framebuffer) break;
    SDL_Delay(10);
  }
  ASSERT_EQ(dw, screen.w / 2);
  EXPECT_EQ(eng_main_window_width, screen.w) << "full screen keeps the engine's size";
  EXPECT_NE(eng_main_device_gl->scale_framebuffer, 0u);

  // The engine's top-left quarter shows in the window's top-left quarter.
  DrawGreenTopLeftQuarter(eng_main_device);
  ExpectGreenTopLeftQuarterOnScreen(dw, dh);
  program->Exit(1);
  delete program;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

namespace {

std::vector<std::string> shown_popups;
void RecordPopup(int type, const char* title, const char* text) {
  shown_popups.push_back(std::to_string(type) + "|" + title + "|" + text);
}

// An anti-aliasing level needs a window made for it; where the display has no
// such visual (64 samples here) the player is told to turn anti-aliasing off.
TEST(AntiAliasedDevice, GetsAMultisampledContextOrTheAdvice) {
  EngPlatform platform = *EngPlatformGetSDL();
  platform.show_popup = RecordPopup;
  EngPlatformSet(&platform);
  int made = 0, refused = 0;
  for (int aa : {4, 64}) {
    shown_popups.clear();
    std::vector<std::string> callbacks;
    RecordingProgram* program = new RecordingProgram();
    program->log = &callbacks;
    EngCreateWindowParms parms = TestWindowParms(320, 240);
    parms.aa = aa;
    ASSERT_EQ(program->CreateMainWindow("Anti-aliased", nullptr, &parms), 1);
    if (program->CreateMainGraphicsDevice()) {
      made++;
      EXPECT_TRUE(shown_popups.empty()) << aa;
      EXPECT_EQ(eng_main_window->platform_aa, aa);
      EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE)) << aa;
      EXPECT_EQ(GetInt(GL_SAMPLES), aa);
    } else {
      refused++;
      EXPECT_EQ(shown_popups, (std::vector<std::string>{"3|Error setting up display context|"
                                                        "Try turning off anti-aliasing and restarting."}))
          << aa;
      EXPECT_EQ(eng_main_device, nullptr);
    }
    program->Exit(1);
    delete program;
  }
  EXPECT_EQ(made + refused, 2);
  EngPlatformSet(nullptr);
}

}  // namespace

namespace {

// The window system resizes the window; once the size settles the device is
// made again at the new size.
TEST(ResizedDevice, FollowsTheWindowOnceTheSizeSettles) {
  std::vector<std::string> callbacks;
  RecordingProgram* program = new RecordingProgram();
  program->log = &callbacks;
  EngCreateWindowParms parms = TestWindowParms(640, 480);
  ASSERT_EQ(program->CreateMainWindow("Resized", nullptr, &parms), 1);
  ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  // The window system's own start-up events (shown, focus) first.
  for (int i = 0; i < 20; i++) {
    eng_main_window->EventsRunLoop_MAC();
    SDL_Delay(5);
  }
  callbacks.clear();
  SDL_SetWindowSize(static_cast<SDL_Window*>(eng_main_window->platform_window), 800, 600);
  for (int i = 0; i < 100 && eng_main_window_width != 800; i++) {
    eng_main_window->EventsRunLoop_MAC();
    SDL_Delay(10);
  }
  EXPECT_EQ(eng_main_window_width, 800);
  EXPECT_EQ(eng_main_window_height, 600);
  ASSERT_NE(eng_main_device, nullptr);
  EXPECT_TRUE(eng_main_device->IsReady());
  std::vector<std::string> device_calls;
  for (const std::string& c : callbacks) {
    if (c.find("Activated") == std::string::npos && c.find("Minimized") == std::string::npos) {
      device_calls.push_back(c);
    }
  }
  EXPECT_EQ(device_calls, (std::vector<std::string>{"PreDestroyGraphicsDeviceCB", "DestroyGraphicsObjectsCB",
                                                 "PostDestroyGraphicsObjectsCB", "PreCreateGraphicsObjectsCB",
                                                 "CreateGraphicsObjectsCB", "PostCreateGraphicsObjectsCB",
                                                 "WindowResizedCB", "WindowResizedCB"}));
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], 800);
  EXPECT_EQ(v[3], 600);
  program->Exit(1);
  delete program;
}

}  // namespace
