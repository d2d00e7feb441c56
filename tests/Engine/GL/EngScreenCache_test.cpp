// The screen cache on a real context (Mesa under Xvfb): a background drawn
// once is copied onto the following frames pixel for pixel, and drawn again
// when its key or the device state that shapes it changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngGLTestWindow.h"
#include "EngScreenCache.h"

namespace {

class EngScreenCacheTest : public EngGLTestWindow {
 protected:
  // As at the table: no depth buffer in use.
  void SetUp() override {
    EngGLTestWindow::SetUp();
    eng_main_device->UseDepthBuffer(0);
  }
  void TearDown() override {
    cache_.Release();
    glDisable(GL_DEPTH_TEST);
  }
  // A background: the clear colour with a quad of the key's colour over
  // the middle of the screen. Answers whether it was drawn (not copied).
  bool Background(const float* colour) {
    if (cache_.DrawIfCurrent(colour, 3 * sizeof(float))) return false;
    const char keep = cache_.BeginCapture();
    eng_main_device->ClearScreen();
    eng_main_device->PrepareFor2D(1);
    glDisable(GL_TEXTURE_2D);
    glColor4f(colour[0], colour[1], colour[2], 1);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    eng_main_device->RestoreAfter2D();
    if (keep) cache_.EndCapture();
    return true;
  }
  // Scribbles over the whole frame, as the cards and plates do.
  static void Scribble() {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static std::vector<unsigned char> Frame() {
    std::vector<unsigned char> p(static_cast<size_t>(eng_main_window_width) * eng_main_window_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, eng_main_window_width, eng_main_window_height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  void EveryPixelComesBackAndTheDeviceIsAsItWas();
  EngScreenCache cache_;
};

TEST_F(EngScreenCacheTest, ABackgroundIsCopiedUntilItsKeyOrTheViewChanges) {
  const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
  eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
  ASSERT_TRUE(Background(red));
  const std::vector<unsigned char> drawn = Frame();
  EXPECT_TRUE(Near(Pixel(320, 240), 255, 0, 0));
  EXPECT_TRUE(Near(Pixel(10, 10), 51, 51, 51));
  if (!cache_.IsValid()) GTEST_SKIP() << "the device cannot keep a picture (no frame buffer objects)";
  // The next frames copy it, over whatever the last frame left.
  for (int i = 0; i < 3; i++) {
    Scribble();
    eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
    EXPECT_FALSE(Background(red)) << "frame " << i;
    EXPECT_TRUE(Frame() == drawn) << "frame " << i << ": the copy is the drawn picture, pixel for pixel";
  }
  EXPECT_EQ(cache_.GetCaptures(), 1);
  EXPECT_EQ(cache_.GetCopies(), 3);
  // What the background is drawn from, the clear colour and the projection
  // each make it drawn again; then it is copied again.
  struct Change {
    const char* what;
    void (*apply)();
    const float* key;
  };
  const Change kChanges[] = {
      {"the key", [] {}, green},
      {"the clear colour", [] { eng_main_device->SetClearColour(0.3f, 0.3f, 0.3f); }, green},
      {"the camera's view", [] { eng_main_device->SetPerspectiveFOV(eng_main_device->GetPerspectiveFOV() + 10, 1); },
       green},
  };
  for (const Change& c : kChanges) {
    c.apply();
    EXPECT_TRUE(Background(c.key)) << c.what;
    EXPECT_FALSE(Background(c.key)) << c.what;
  }
  EXPECT_TRUE(Near(Pixel(320, 240), 0, 255, 0));
  EXPECT_TRUE(Near(Pixel(10, 10), 77, 77, 77));
  eng_main_device->SetPerspectiveFOV(eng_main_device->GetPerspectiveFOV() - 10, 1);
  // Forgotten or released, it is drawn again.
  cache_.Invalidate();
  EXPECT_TRUE(Background(green));
  cache_.Release();
  EXPECT_TRUE(Background(green));
  EXPECT_FALSE(Background(green));
}

// The copy holds every pixel the picture drew, wherever it lies, copied as a
// textured rectangle or by a blit: the drawn part is found by reading strips
// from the frame's edges inwards.
TEST_F(EngScreenCacheTest, TheCopyHoldsEveryDrawnPixelWhereverItLies) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> rects;  // x, y, w, h in pixels from the bottom left
  };
  const int w = eng_main_window_width, h = eng_main_window_height;
  const Case kCases[] = {
      {"nothing", {}},
      {"a pixel in each corner", {{0, 0, 1, 1}, {w - 1, 0, 1, 1}, {0, h - 1, 1, 1}, {w - 1, h - 1, 1, 1}}},
      {"one pixel in the middle", {{w / 2 + 3, h / 2 - 5, 1, 1}}},
      {"a line down the last column", {{w - 1, 20, 1, h - 40}}},
      {"a line along the first row", {{17, 0, w - 50, 1}}},
      {"a block across strips", {{15, 15, 34, 19}, {w - 33, h - 18, 2, 3}}},
  };
  eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
  int key = 0;
  for (int blit = 0; blit < 2; blit++) {
    cache_.SetCopyByBlit(static_cast<char>(blit));
    for (const Case& c : kCases) {
      SCOPED_TRACE(blit ? "by a blit" : "as a rectangle");
      key++;
      auto paint = [&] {
        eng_main_device->ClearScreen();
        // In pixels: the projection is put back before the next frame compares it.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, w, 0, h, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor4f(1, 0.5f, 0, 1);
        for (const std::vector<int>& r : c.rects) glRecti(r[0], r[1], r[0] + r[2], r[1] + r[3]);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
      };
      auto draw = [&] {
        if (cache_.DrawIfCurrent(&key, sizeof(key))) return false;
        const char keep = cache_.BeginCapture();
        paint();
        if (keep) cache_.EndCapture();
        return true;
      };
      paint();
      const std::vector<unsigned char> painted = Frame();
      Scribble();
      eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
      ASSERT_TRUE(draw()) << c.what;
      if (!cache_.IsValid()) GTEST_SKIP() << "the device cannot keep a picture (no frame buffer objects)";
      EXPECT_TRUE(Frame() == painted) << c.what << ": the captured picture is what was drawn, pixel for pixel";
      Scribble();
      eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
      EXPECT_FALSE(draw()) << c.what;
      EXPECT_TRUE(Frame() == painted) << c.what << ": the copy is what was drawn, pixel for pixel";
    }
  }
}

// Every pixel of a picture whose pixels all differ (alpha too) comes back
// where it was, copied as a rectangle or by a blit (from a picture kept upside
// down), and the copy leaves the device as it found it: what the next
// drawings of the frame take from it (texture, blending, matrices, viewport,
// colour, vertex arrays) is unchanged.
TEST_F(EngScreenCacheTest, TheCopyIsEveryPixelOfThePictureAndLeavesTheDeviceAsItWas) {
  for (int blit = 0; blit < 2; blit++) {
    SCOPED_TRACE(blit ? "by a blit" : "as a rectangle");
    cache_.Release();
    cache_.SetCopyByBlit(static_cast<char>(blit));
    EveryPixelComesBackAndTheDeviceIsAsItWas();
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

void EngScreenCacheTest::EveryPixelComesBackAndTheDeviceIsAsItWas() {
  const int w = eng_main_window_width, h = eng_main_window_height;
  std::vector<unsigned char> noise(static_cast<size_t>(w) * h * 4);
  unsigned r = 12345;
  for (unsigned char& c : noise) {
    r = r * 1103515245u + 12345u;
    c = static_cast<unsigned char>(r >> 23);
  }
  eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
  const int key = 7;
  auto draw = [&] {
    if (cache_.DrawIfCurrent(&key, sizeof(key))) return false;
    const char keep = cache_.BeginCapture();
    eng_main_device->ClearScreen();
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
    if (keep) cache_.EndCapture();
    return true;
  };
  ASSERT_TRUE(draw());
  if (!cache_.IsValid()) GTEST_SKIP() << "the device cannot keep a picture (no frame buffer objects)";
  EXPECT_TRUE(Frame() == noise) << "the captured picture";

  // The state a frame's drawing may have left before the background: the
  // viewport and projection (part of the picture's key: it is drawn again
  // under them once), then blending, which the copy must not use.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glViewport(10, 20, 300, 200);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glOrtho(-3, 5, -2, 7, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(0.25f, 0.5f, 0);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glScalef(2, 3, 1);
  static const float kVertices[6] = {0, 0, 1, 0, 0, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, kVertices);
  Scribble();
  eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
  ASSERT_TRUE(draw());
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  struct State {
    GLint texture, env, viewport[4], matrix_mode, vertex_size;
    GLboolean blend, texturing, vertex_array, texcoord_array;
    GLfloat projection[16], modelview[16], texture_matrix[16], colour[4];
    void* vertex_pointer;
  };
  auto read_state = [] {
    State s;
    memset(&s, 0, sizeof(s));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.env);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &s.vertex_size);
    s.blend = glIsEnabled(GL_BLEND);
    s.texturing = glIsEnabled(GL_TEXTURE_2D);
    s.vertex_array = glIsEnabled(GL_VERTEX_ARRAY);
    s.texcoord_array = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_TEXTURE_MATRIX, s.texture_matrix);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &s.vertex_pointer);
    return s;
  };
  Scribble();
  eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
  // The copy follows the picture's checks, which make the colour white.
  glColor4f(1, 1, 1, 1);
  const State before = read_state();
  ASSERT_FALSE(draw());
  const State after = read_state();
  EXPECT_EQ(memcmp(&before, &after, sizeof(State)), 0) << "the device state after the copy";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(Frame() == noise) << "the copied picture, under another viewport and projection, with blending on";

  // A part of the frame: the picture there, the rest left as it was.
  Scribble();
  eng_main_device->SetClearColour(0.2f, 0.2f, 0.2f);
  glColor4f(1, 1, 1, 1);
  const int part[4] = {w / 4 + 1, h / 3, w / 2, h / 5 + 3};
  ASSERT_TRUE(cache_.DrawPartIfCurrent(&key, sizeof(key), part));
  std::vector<unsigned char> expected(noise.size());
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 4;
      const bool in = x >= part[0] && x < part[0] + part[2] && y >= part[1] && y < part[1] + part[3];
      const unsigned char scribble[4] = {0, 0, 255, 255};
      for (int c = 0; c < 4; c++) expected[i + c] = in ? noise[i + c] : scribble[c];
    }
  }
  EXPECT_TRUE(Frame() == expected) << "a part of the picture copied onto the frame";

  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  eng_main_device->SetViewportFullScreen();
}

TEST_F(EngScreenCacheTest, WithTheDepthTestOnEveryFrameIsDrawn) {
  const float red[3] = {1, 0, 0};
  eng_main_device->SetClearColour(0, 0, 0);
  glEnable(GL_DEPTH_TEST);
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(Background(red)) << "frame " << i;
    EXPECT_EQ(cache_.BeginCapture(), 0);
  }
  glDisable(GL_DEPTH_TEST);
  EXPECT_EQ(cache_.GetCopies(), 0);
  EXPECT_TRUE(Near(Pixel(320, 240), 255, 0, 0));
}

}  // namespace
