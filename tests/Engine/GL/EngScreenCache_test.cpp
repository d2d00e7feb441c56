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
