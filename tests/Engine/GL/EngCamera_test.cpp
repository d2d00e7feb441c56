/*
 * Checks the device's camera against known geometry in a real OpenGL window. The fixture gives
 * every test the same perspective, and most tests then place the eye with SetupLookAtView or load
 * a transform before asking the device for matrices, projected points or picked points. Results
 * are compared with hand-worked values, with what OpenGL itself has loaded and, at the end, with a
 * drawn pixel. The device, its matrices and the window size globals are shared state, so the order
 * of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../ALL/EngImageTestSupport.h"
#include "EngGLTestWindow.h"

class EngCameraTest : public EngGLTestWindow {
 protected:
  void SetUp() override {
    // The base set-up runs first because the perspective calls go through eng_main_device.
    EngGLTestWindow::SetUp();
    eng_main_device->SetPerspectiveFOV(45, 0);
    eng_main_device->SetPerspectiveAspect(1, 0);
    eng_main_device->SetPerspectiveNearAndFarPlanes(0.01f, 100, 1);
  }
};

TEST_F(EngCameraTest, PerspectiveAndTheProjectionMatrix) {
  EngMatrix p;
  eng_main_device->GetGL()->GetPerspectiveMatrix(&p);
  // e[5] is the vertical scale, the cotangent of half the field of view: 45 degrees gives 1 /
  // tan(22.5) = 2.4142.
  EXPECT_NEAR(p.e[5], 1.0f / std::tan(22.5f * 3.14159265f / 180.0f), 1e-4);
  EXPECT_NEAR(p.e[5], 2.4142f, 1e-4);

  Vector3d eye = {0, -10, 10}, target = {0, 0, 0};
  eng_main_device->SetupLookAtView(&eye, &target);
  EngMatrix projection, view, expected;
  eng_main_device->GetProjectionMatrix(&projection);
  eng_main_device->GetViewMatrix(&view);
  // The projection matrix carries perspective and view combined, which leaves the modelview matrix
  // free for model transforms.
  EngMatrixMultiplyMatrixByMatrix(&p, &view, &expected);
  float loaded[16];
  glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  for (int i = 0; i < 16; i++) {
    EXPECT_NEAR(projection.e[i], expected.e[i], 1e-5) << i;
    EXPECT_NEAR(loaded[i], expected.e[i], 1e-5) << i;
  }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // Later transform calls and immediate-mode drawing rely on modelview being the current matrix.
  EXPECT_EQ(mode, GL_MODELVIEW);

  // The table centre projects to the window centre.
  Vector2d out;
  ASSERT_TRUE(eng_main_device->Convert3DPointTo2D(&target, &out, 0));
  EXPECT_NEAR(out.x, 320, 1e-3);
  EXPECT_NEAR(out.y, 240, 1e-3);
  ASSERT_TRUE(eng_main_device->Convert3DPointTo2D(&target, &out, 1));
  EXPECT_NEAR(out.x, 320, 1e-3);
  // Clearing the log first ties the message to the call that follows.
  DebugClearLog(0);
  EXPECT_FALSE(eng_main_device->Convert3DPointTo2D(nullptr, &out, 0));
  EXPECT_TRUE(EngImageLogHas("Invalid parameters"));
}

TEST_F(EngCameraTest, PickingTheTable) {
  Vector3d eye = {0, -10, 10}, target = {0, 0, 0};
  eng_main_device->SetupLookAtView(&eye, &target);
  float x = 99, y = 99;
  ASSERT_TRUE(eng_main_device->GetScreenPointInFullScreen(320, 240, 0, &x, &y));
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);

  // A point of the table projected to the screen picks back to itself.
  Vector3d corner = {2, 3, 0};
  Vector2d screen;
  ASSERT_TRUE(eng_main_device->Convert3DPointTo2D(&corner, &screen, 0));
  ASSERT_TRUE(eng_main_device->GetScreenPointInFullScreen(screen.x, screen.y, 0, &x, &y));
  EXPECT_NEAR(x, 2, 1e-3);
  EXPECT_NEAR(y, 3, 1e-3);

  // The plane Z = 1 is met nearer the camera.
  ASSERT_TRUE(eng_main_device->GetScreenPointInFullScreen(320, 240, 1, &x, &y));
  // The centre ray runs from (0, -10, 10) to the origin, so it reaches Z = 1 after nine tenths of
  // the way, at Y = -1.
  EXPECT_NEAR(y, -1, 1e-4);

  // Looking exactly along the plane: no point, outputs untouched.
  Vector3d level_eye = {0, -10, 0}, level_target = {0, 0, 0};
  // Eye and target both lie at Z = 0, so the centre ray stays in that plane and has no single
  // meeting point.
  eng_main_device->SetupLookAtView(&level_eye, &level_target);
  x = y = 42;
  EXPECT_FALSE(eng_main_device->GetScreenPointInFullScreen(320, 240, 0, &x, &y));
  EXPECT_EQ(x, 42);
  EXPECT_EQ(y, 42);

  // XZ meets the plane Y = h; a pixel outside the viewport answers nothing.
  ASSERT_TRUE(eng_main_device->GetScreenPointInViewportStructXZ(nullptr, 320, 240, 0, &x, &y));
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);
  EngDeviceViewport vp;
  EngDeviceSetViewportStructToSize(&vp, 0, 0, 100, 100);
  EXPECT_FALSE(eng_main_device->GetScreenPointInViewportStructXZ(&vp, 320, 240, 0, &x, &y));
}

TEST_F(EngCameraTest, AspectRule) {
  struct Case {
    int width, height;
    float expected;
  };
  // The passed 1.28 wins where the window's own ratio is smaller (1280 / 1024 = 1.25) or cannot be
  // formed (height 0); the wider windows keep theirs.
  const Case cases[] = {{1600, 900, 1.7778f}, {1280, 1024, 1.28f}, {640, 480, 1.3333f}, {640, 0, 1.28f}};
  // The window size is global, so it is put back after the loop. EXPECT rather than ASSERT inside
  // the loop lets a failed case still reach that restore.
  int w = eng_main_window_width, h = eng_main_window_height;
  for (const Case& c : cases) {
    eng_main_window_width = c.width;
    eng_main_window_height = c.height;
    eng_main_device->SetPerspectiveAspectRelative(1.28f, 0);
    EXPECT_NEAR(eng_main_device->GetPerspectiveAspect(), c.expected, 1e-4) << c.width << "x" << c.height;
  }
  eng_main_window_width = w;
  eng_main_window_height = h;
}

TEST_F(EngCameraTest, TransformsAndTheStack) {
  EngMatrix m;
  eng_main_device->SetTransformMatrixPosRot(1, 2, 3, 0, 0, 0);
  eng_main_device->GetTransformMatrix(&m);
  // Matrices are stored by columns as in OpenGL, so e[12] is the X translation.
  EXPECT_EQ(m.e[12], 1.0f);
  EXPECT_EQ(m.e[0], 1.0f);  // no rotation issued
  eng_main_device->SetTransformMatrixPosRotZDeg(0, 0, 0, 90);
  eng_main_device->GetTransformMatrix(&m);
  EXPECT_NEAR(m.e[1], 1.0f, 1e-6);  // X turns onto Y
  // Translate, then rotate: the rotation acts on the model first.
  eng_main_device->SetTransformMatrixPosRot(5, 0, 0, 0, 0, 3.14159265f / 2);
  eng_main_device->GetTransformMatrix(&m);
  // In the opposite order the quarter turn would swing the translation (5, 0) onto (0, 5), and
  // e[12] would be 0.
  EXPECT_NEAR(m.e[12], 5.0f, 1e-6);
  EXPECT_NEAR(m.e[4], -1.0f, 1e-6);

  DebugClearLog(0);
  eng_main_device->PopTransformMatrix();
  EXPECT_TRUE(EngImageLogHas("Too many pops"));
  // A refused pop must not drive the depth below zero, or the next push and pop would no longer
  // balance.
  EXPECT_EQ(eng_main_device->GetGL()->GetTransformPushDepth(), 0);
  eng_main_device->PushTransformMatrix();
  eng_main_device->MultTransformMatrixScale(2, 2, 2);
  eng_main_device->PopTransformMatrix();
  eng_main_device->GetTransformMatrix(&m);
  EXPECT_NEAR(m.e[12], 5.0f, 1e-6);
  EXPECT_EQ(eng_main_device->GetGL()->GetTransformPushDepth(), 0);
  eng_main_device->SetTransformMatrixIdentity();

  // All matrices at once: projection, view and transform come back as they were.
  EngMatrix projection, transform;
  eng_main_device->SetTransformMatrixPos(7, 8, 9);
  eng_main_device->GetProjectionMatrix(&projection);
  eng_main_device->PushAllMatrices();
  EngMatrix other = projection;
  // Tripling one element makes the replacement projection differ from the saved one, so a pop that
  // restored nothing would show.
  other.e[0] *= 3.0f;
  eng_main_device->SetProjectionMatrixToMatrix(&other);
  eng_main_device->SetTransformMatrixPos(1, 1, 1);
  eng_main_device->PopAllMatrices();
  eng_main_device->GetProjectionMatrix(&m);
  eng_main_device->GetTransformMatrix(&transform);
  float gl_projection[16];
  // Read from OpenGL as well as from the device, because the pop has to reload the context and not
  // just the device's own copy.
  glGetFloatv(GL_PROJECTION_MATRIX, gl_projection);
  EXPECT_EQ(m.e[0], projection.e[0]);
  EXPECT_EQ(gl_projection[0], projection.e[0]);
  EXPECT_NEAR(transform.e[12], 7.0f, 1e-6);
  EXPECT_EQ(eng_main_device->GetGL()->GetAllMatricesPushDepth(), 0);
  DebugClearLog(0);
  eng_main_device->PopAllMatrices();
  EXPECT_TRUE(EngImageLogHas("Too many pops"));
  eng_main_device->SetTransformMatrixIdentity();

  DebugClearLog(0);
  eng_main_device->SetProjectionMatrixToMatrix(nullptr);
  EXPECT_TRUE(EngImageLogHas("No matrix."));
}

TEST_F(EngCameraTest, ADrawnCardShowsWherePickingPointsTo) {
  Vector3d eye = {0, -10, 10}, target = {0, 0, 0};
  eng_main_device->SetupLookAtView(&eye, &target);
  // Lighting and texturing are off so that the quad comes out as pure red.
  eng_main_device->TurnOffLighting();
  eng_main_device->SetTransformMatrixPos(2, 3, 0);
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 0, 0, 1);
  glBegin(GL_QUADS);
  glVertex3f(-0.2f, -0.2f, 0);
  glVertex3f(0.2f, -0.2f, 0);
  glVertex3f(0.2f, 0.2f, 0);
  glVertex3f(-0.2f, 0.2f, 0);
  glEnd();
  // The current colour outlasts glEnd, so white is set again for later drawing.
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  eng_main_device->SetTransformMatrixIdentity();
  Vector3d point = {2, 3, 0};
  Vector2d screen;
  ASSERT_TRUE(eng_main_device->Convert3DPointTo2D(&point, &screen, 0));
  // Cutting the coordinates to whole pixels is harmless here: at this distance the 0.4 unit quad
  // covers about 19 by 9 pixels around the projected point.
  EXPECT_TRUE(Near(Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y)), 255, 0, 0))
      << Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  eng_main_device->TurnOnLighting();
}
