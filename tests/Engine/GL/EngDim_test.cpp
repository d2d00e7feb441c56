/*
 * Checks screen darkening by reading pixels back from a window cleared to white. The tests cover a
 * direct opacity, a stored level that can be switched off, and the device and OpenGL state left
 * afterwards. On white, the expected grey is 255 x (1 - opacity).
 */
#include "EngDim.h"

#include <gtest/gtest.h>

#include "EngGLTestWindow.h"

class EngDimTest : public EngGLTestWindow {
 protected:
  void SetUp() override {
    EngGLTestWindow::SetUp();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

TEST_F(EngDimTest, DarkeningAtZeroAndOne) {
  EngDimDarkenScreen(0);
  EXPECT_TRUE(Near(Pixel(320, 240), 255, 255, 255));
  // No clear is needed before this, since opacity 0 left the frame white.
  EngDimDarkenScreen(1);
  EXPECT_TRUE(Near(Pixel(0, 0), 0, 0, 0));
  EXPECT_TRUE(Near(Pixel(639, 479), 0, 0, 0));
}

TEST_F(EngDimTest, StoredLevel) {
  EngDimSetLevel(0.25f);
  EXPECT_TRUE(EngDimIsOn());
  EXPECT_EQ(EngDimGetLevel(), 0.25f);
  EngDimDo();  // opacity 0.75
  // The level is the share of light kept: 255 x 0.25 = 63.75, so about 64.
  EXPECT_TRUE(Near(Pixel(320, 240), 64, 64, 64, 2)) << Pixel(320, 240);
  // Without this clear the pixel would still be grey and the turned-off check below would fail.
  glClear(GL_COLOR_BUFFER_BIT);
  EngDimTurnOff();
  EngDimDo();
  EXPECT_TRUE(Near(Pixel(320, 240), 255, 255, 255));
  EXPECT_FALSE(EngDimIsOn());
  EXPECT_EQ(EngDimGetLevel(), 0.25f);
}

TEST_F(EngDimTest, StateIsRestored) {
  // From 3D: back to 3D with lighting and depth test as before, blending off.
  eng_main_device->DisableBlending();
  eng_main_device->TurnOnLighting();
  EngDimDarkenScreen(0.5f);
  EXPECT_FALSE(eng_main_device->Is2dPrepared());
  EXPECT_TRUE(eng_main_device->IsLightingOn());
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(eng_main_device->IsBlendingEnabled());

  // A custom blend pair is restored exactly; a caller in 2D stays in 2D.
  eng_main_device->EnableSpecificBlending(GL_ONE, GL_ONE);
  eng_main_device->PrepareFor2D(1);
  EngDimDarkenScreen(0.5f);
  EXPECT_TRUE(eng_main_device->Is2dPrepared());
  char on = 0;
  int source = 0, destination = 0;
  // The device's record and OpenGL's own state are read separately, as one could be stale while
  // the other is right.
  eng_main_device->GetBlendingState(&on, &source, &destination);
  EXPECT_TRUE(on);
  EXPECT_EQ(source, GL_ONE);
  EXPECT_EQ(destination, GL_ONE);
  GLint gl_source = 0;
  glGetIntegerv(GL_BLEND_SRC, &gl_source);
  EXPECT_EQ(gl_source, GL_ONE);
  eng_main_device->RestoreAfter2D();
  eng_main_device->DisableBlending();
}
