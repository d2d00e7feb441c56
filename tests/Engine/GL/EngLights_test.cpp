/*
 * Checks the light module by setting lights through its functions and reading the result back from
 * OpenGL, from its getters, from the log or from a drawn pixel. The fixture starts in the
 * directional system, and tests of point lights switch to a one-light or two-light system first,
 * because setters for the wrong system or light number are refused with a log message. Much of the
 * arithmetic rests on a factor of 1.3 applied to diffuse and, on some paths, specular colours,
 * while ambient passes through unscaled.
 */
#include "EngLights.h"

#include <gtest/gtest.h>

#include "../ALL/EngImageTestSupport.h"
#include "EngGLTestWindow.h"

namespace {

// Four floats are needed because colours and positions fill all of them; attenuation writes just
// the first, so index 0 suits it.
float LightValue(GLenum light, GLenum what, int index = 0) {
  float v[4] = {0, 0, 0, 0};
  glGetLightfv(light, what, v);
  return v[index];
}

}  // namespace

class EngLightsTest : public EngGLTestWindow {
 protected:
  void SetUp() override {
    EngGLTestWindow::SetUp();
    EngLightsInit();
    EngLightsSetDirectionalLightSystem();
  }
};

TEST_F(EngLightsTest, DirectionalColoursReachOpenGLScaled) {
  EngLightsSetDirectionalLightColour(0.5f, 0.5f, 0.5f);
  // 0.5 x 1.3 = 0.65, while alpha stays at 1.
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_DIFFUSE), 0.65f, 1e-5);
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_DIFFUSE, 3), 1.0f, 1e-5);

  EngLightsLockDirectionalSpecularColourWithMainColour(1);
  EngLightsSetDirectionalLightLevels(0.2f, 0.4f, 0.6f, 0.1f, 0.1f, 0.1f);
  // While locked, specular follows the diffuse colour: green is 0.4 x 1.3 = 0.52.
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_SPECULAR, 1), 0.52f, 1e-5);  // the new diffuse
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_AMBIENT), 0.1f, 1e-5);       // ambient unscaled

  EngLightsSetDirectionalSpecularColour(0.1f, 0.1f, 0.1f);  // unlocks
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_SPECULAR), 0.13f, 1e-5);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(EngLightsTest, PlacingALightLoadsAnIdentityModelview) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Leaves a modelview that is not the identity, so the check below proves that setting the
  // direction replaced it. OpenGL transforms a light's position by the current modelview, so
  // callers must load their own matrix again afterwards.
  glTranslatef(5, 6, 7);
  EngLightsSetDirectionalLightDirection(1, 2, 3);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // The diagonal of a 4 x 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  EXPECT_EQ(LightValue(GL_LIGHT0, GL_POSITION, 2), 3.0f);
  // A w of 0 is what makes OpenGL treat the light as directional.
  EXPECT_EQ(LightValue(GL_LIGHT0, GL_POSITION, 3), 0.0f);
  Vector3d d;
  EngLightsGetDirectionalLightDirection(&d);
  EXPECT_EQ(d.y, 2.0f);

  DebugClearLog(0);
  EngLightsSetDirectionalLightRelativeToCamera_GL(1);
  // In camera-relative mode this call is refused with a log message, so the z of 3 set earlier
  // must survive.
  EngLightsSetDirectionalLightDirection(9, 9, 9);
  EXPECT_TRUE(EngImageLogHas("Internal error."));
  EXPECT_EQ(LightValue(GL_LIGHT0, GL_POSITION, 2), 3.0f);
  EngLightsInit();
}

TEST_F(EngLightsTest, PointLightsAndTheirChecks) {
  EngLightsSetOnePointLightSystem();
  EXPECT_EQ(EngLightsGetLightSystem(), 1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EngLightsSetPointLightAttributes(0, 0.5f, 0.5f, 0.5f, 0.1f, 0.1f, 0.1f, 0.5f, 0.5f, 0.5f, 1, 2, 3, 1, 0.5f, 0.25f);
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_DIFFUSE), 0.845f, 1e-5);  // 1.3 twice
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_SPECULAR), 0.845f, 1e-5);
  EXPECT_NEAR(LightValue(GL_LIGHT0, GL_AMBIENT), 0.1f, 1e-5);
  EXPECT_EQ(LightValue(GL_LIGHT0, GL_LINEAR_ATTENUATION), 0.5f);
  EXPECT_EQ(LightValue(GL_LIGHT0, GL_POSITION, 1), 2.0f);
  EngLightsPointInfo info;
  EngLightsGetPointLightAttributes_GL(0, &info);
  // The stored diffuse carries the factor once, 0.5 x 1.3 = 0.65; the value in OpenGL above
  // carries it again, 0.65 x 1.3 = 0.845.
  EXPECT_NEAR(info.diffuse[0], 0.65f, 1e-5);

  DebugClearLog(0);
  // With one point light only number 0 is valid; the same number 1 is accepted below once the
  // two-light system is set.
  EngLightsSetPointLightPos(1, 0, 0, 0);
  EXPECT_TRUE(EngImageLogHas("Invalid point light number <1>"));
  EngLightsSetDirectionalLightColour(1, 1, 1);
  EXPECT_TRUE(EngImageLogHas("Directional light system not setup"));
  EngLightsSetPointLightAttributesEx(0, nullptr);
  EXPECT_TRUE(EngImageLogHas("Invalid parameter"));

  EngLightsSetTwoPointsLightSystem();
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EngLightsSetPointLightPos(1, -4, 5, 6);
  Vector3d p;
  EngLightsGetPointLightPos(1, &p);
  EXPECT_EQ(p.x, -4.0f);
  EngLightsSetPointLightSpecularColour_GL(1, 0.3f, 0.3f, 0.3f);
  EXPECT_NEAR(LightValue(GL_LIGHT1, GL_SPECULAR), 0.3f, 1e-6);  // unscaled
  EngLightsLockPointLightSpecularColourWithMainColour_GL(1, 1);
  // Locking replaces the 0.3 just set. This test gives light 1 no diffuse colour, so 0.8 comes
  // from what the light already held.
  EXPECT_NEAR(LightValue(GL_LIGHT1, GL_SPECULAR), 0.8f, 1e-6);

  DebugClearLog(0);
  // An unknown system is refused and the current one, 2, stays in force; -1 below changes nothing
  // either.
  EngLightsSetLightSystem(3);
  EXPECT_TRUE(EngImageLogHas("Unknown light sytem (3)"));
  EXPECT_EQ(EngLightsGetLightSystem(), 2);
  EngLightsSetLightSystem(-1);
  EXPECT_EQ(EngLightsGetLightSystem(), 2);

  // Without point lights both OpenGL lights go off.
  EngLightsSetDirectionalLightSystem();
  // This also switches off light 0, which the directional system uses, so calling it in that
  // system leaves the scene without its light.
  EngLightsSetupPointLights();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(EngLightsTest, FillersAndAmbient) {
  EngLightsPointInfo info;
  EngLightsSetPointInfoAttrDefaults_GL(&info);
  EXPECT_NEAR(info.diffuse[0], 1.3f, 1e-6);
  // The fillers write to the struct. Diffuse becomes 0.5 x 1.3 = 0.65, and the last argument of
  // the next calls scales it into specular: 1 gives an equal value, 0.5 gives 0.325.
  EngLightsSetPointInfoAttrColours(&info, 0.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.2f);
  EngLightsSetPointInfoAttrSpecularColoursSameAsMainColours(&info, 1);
  EXPECT_EQ(info.specular[0], info.diffuse[0]);
  EngLightsSetPointInfoAttrSpecularColoursSameAsMainColours(&info, 0.5f);
  EXPECT_NEAR(info.specular[0], 0.325f, 1e-6);
  EngLightsSetPointInfoAttrSpecularColours(nullptr, 1, 1, 1);  // nothing happens

  EngLightsSetOverallAmbientLightLevel(0.3f);
  float ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_NEAR(ambient[0], 0.3f, 1e-6);
  EXPECT_EQ(ambient[3], 1.0f);
  EngLightsSetSpecularColourLocalViewpoint_GL(1);
  GLint local = 0;
  glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  EXPECT_EQ(local, 1);
  EngLightsSetSpecularColourLocalViewpoint_GL(0);
  EngLightsSetOverallAmbientLightLevel(0.2f);
}

TEST_F(EngLightsTest, ALitQuadShowsTheScaledColour) {
  // Both ambient terms are set to zero so that the pixel shows diffuse light alone.
  EngLightsSetOverallAmbientLightLevel(0);
  EngLightsSetDirectionalLightLevels(0.5f, 0.5f, 0.5f, 0, 0, 0);
  // The direction matches the quad's normal, so the light falls at full strength with no cosine
  // loss.
  EngLightsSetDirectionalLightDirection(0, 0, 1);
  eng_main_device->TurnOnLighting();
  eng_main_device->TurnOffDepthBuffer();
  // With identity matrices the quad from -1 to 1 fills the window, so the centre pixel is surely
  // covered.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  // The default material's diffuse is 0.8: 0.65 x 0.8 = 0.52.
  glNormal3f(0, 0, 1);
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(1, 1, 0);
  glVertex3f(-1, 1, 0);
  glEnd();
  // 0.52 x 255 = 132.6, which rounds to 133.
  EXPECT_TRUE(Near(Pixel(320, 240), 133, 133, 133, 2)) << Pixel(320, 240);
  glEnable(GL_TEXTURE_2D);
  eng_main_device->TurnOnDepthBuffer();
  EngLightsSetOverallAmbientLightLevel(0.2f);
}

// Uses no fixture, hence no window. The device type is a shared global, so it is put back at the
// end for the tests that follow.
TEST(EngLightsNoDevice, OtherDeviceKindsDoNothing) {
  int saved = eng_main_device_type;
  eng_main_device_type = 0;
  EngLightsSetLightSystem(2);
  EXPECT_EQ(EngLightsGetLightSystem(), 0);
  eng_main_device_type = saved;
}
