// The OpenGL lights: light 0 is the directional light or point light 0, light 1
// point light 1. The records hold what OpenGL receives.
#include <GL/glew.h>

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLights.h"

namespace {

// Brightens colours on their way into a record: a diffuse red of 0.5 is stored as 0.65. Results
// above 1 are allowed, as OpenGL doesn't clamp light colours when they are set.
const float kLightColourScale = 1.3f;

// Each colour and the position have four floats because glLightfv reads four.
struct DirectionalLight {
  float position[4];  // w 0: x, y, z is the direction towards the light
  float diffuse[4];
  float ambient[4];
  float specular[4];
  char specular_locked;
  char relative_to_camera;
};

// 0 is the directional light, 1 one point light and 2 two point lights. The checks below use it to
// decide which setters may touch OpenGL.
char elgl_light_system = 0;
int elgl_num_point_lights = 0;
float elgl_ambient_light[4] = {0.2f, 0.2f, 0.2f, 1.0f};
DirectionalLight elgl_directional_light;
EngLightsPointInfo elgl_point_lights[2];
char elgl_use_local_specular_view_model = 0;

const GLenum kLights[2] = {GL_LIGHT0, GL_LIGHT1};

void SetFour(float* v, float a, float b, float c, float d) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = d;
}

// Lights are placed with an identity modelview matrix, so positions are in
// world coordinates (the camera lives in the projection matrix).
void PlaceLight(const char* func, GLenum light, const float* position, char relative_to_camera) {
  // Such a light is reported and not placed, so OpenGL keeps the position it had.
  if (relative_to_camera) {
    DebugStandardError(func, IERR);
    return;
  }
  glMatrixMode(GL_MODELVIEW);
  // OpenGL transforms a light's position by the modelview matrix at the time of the call. The
  // matrix is replaced, not pushed, so callers must load their own modelview again before drawing.
  glLoadIdentity();
  glLightfv(light, GL_POSITION, position);
}

void ApplyAmbient() { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, elgl_ambient_light); }

// Guards the directional setters: in the point systems GL_LIGHT0 belongs to point light 0, and a
// directional change would overwrite it.
char CheckDirectional() {
  if (elgl_light_system != 0) {
    DebugErrorAlt("char EngLightsCheckDirectionalLightSetup_GL()", "Directional light system not setup");
    return 0;
  }
  return 1;
}

char CheckPoint(const char* func, int number) {
  if (elgl_light_system != 1 && elgl_light_system != 2) {
    DebugErrorAlt(func, "Point light system not setup");
    return 0;
  }
  // Light 1 exists only in system 2; system 1 accepts number 0 alone. This also keeps the index
  // inside the two records.
  if (number != 0 && !(number == 1 && elgl_light_system == 2)) {
    DebugErrorAlt(func, "Invalid point light number <%d>", number);
    return 0;
  }
  return 1;
}

void ApplyDirectionalSpecular() {
  const DirectionalLight& d = elgl_directional_light;
  // While locked, the diffuse colour is sent in place of the specular one. The record's own
  // specular stays stored and comes back into use on unlocking.
  glLightfv(GL_LIGHT0, GL_SPECULAR, d.specular_locked ? d.diffuse : d.specular);
}

void ApplyPointSpecular(int number) {
  const EngLightsPointInfo& p = elgl_point_lights[number];
  glLightfv(kLights[number], GL_SPECULAR, p.specular_locked ? p.diffuse : p.specular);
}

// Position, colours and attenuation of one point light (not enabled here).
void UpdatePointLight(const char* func, int number) {
  const EngLightsPointInfo& p = elgl_point_lights[number];
  GLenum light = kLights[number];
  PlaceLight(func, light, p.position, p.relative_to_camera);
  glLightfv(light, GL_DIFFUSE, p.diffuse);
  glLightfv(light, GL_AMBIENT, p.ambient);
  ApplyPointSpecular(number);
  // OpenGL divides the light by constant + linear * d + quadratic * d * d at distance d, so 1, 0,
  // 0 means no falloff.
  glLightf(light, GL_CONSTANT_ATTENUATION, p.attenuation[0]);
  glLightf(light, GL_LINEAR_ATTENUATION, p.attenuation[1]);
  glLightf(light, GL_QUADRATIC_ATTENUATION, p.attenuation[2]);
}

}  // namespace

// Fills the records without calling OpenGL; EngLightsSetupLights_GL sends them. The overall
// ambient colour keeps its value.
void EngLightsInit_GL() {
  elgl_light_system = 0;
  DirectionalLight& d = elgl_directional_light;
  memset(&d, 0, sizeof(d));
  SetFour(d.position, 0, 1, 5, 0);
  SetFour(d.diffuse, 0.8f, 0.8f, 0.8f, 1);
  SetFour(d.ambient, 0, 0, 0, 1);
  SetFour(d.specular, 0, 0, 0, 1);
  for (int i = 0; i < 2; i++) {
    EngLightsPointInfo& p = elgl_point_lights[i];
    memset(&p, 0, sizeof(p));
    // Light 0 starts at (0, 10, 10) and light 1 at (-10, 10, 10), with w 1 marking a position
    // instead of a direction.
    SetFour(p.position, -10.0f * static_cast<float>(i), 10, 10, 1);
    SetFour(p.diffuse, 0.8f, 0.8f, 0.8f, 1);
    SetFour(p.ambient, 0, 0, 0, 1);
    SetFour(p.specular, 0, 0, 0, 1);
    // After the memset the three factors are 0, and attenuation would divide by zero without this
    // constant.
    p.attenuation[0] = 1;
  }
}

// Sends the stored state of the current system to OpenGL again, including the overall ambient
// light, which applies in each system.
void EngLightsSetupLights_GL() {
  if (elgl_light_system == 1 || elgl_light_system == 2) {
    EngLightsSetupPointLights_GL();
  } else if (elgl_light_system == 0) {
    EngLightsSetupDirectionalLight_GL();
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown ligh type <%d>", elgl_light_system);
    return;
  }
  ApplyAmbient();
}

void EngLightsSetupDirectionalLight_GL() {
  const DirectionalLight& d = elgl_directional_light;
  PlaceLight(__PRETTY_FUNCTION__, GL_LIGHT0, d.position, d.relative_to_camera);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, d.diffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, d.ambient);
  ApplyDirectionalSpecular();
  glEnable(GL_LIGHT0);
  // Light 1 may still be on from a two-light system.
  glDisable(GL_LIGHT1);
}

void EngLightsSetupPointLights_GL() {
  // Lights beyond the current count are switched off first, so going from two lights to one leaves
  // no stale light 1.
  for (int i = elgl_num_point_lights; i < 2; i++) glDisable(kLights[i]);
  for (int i = 0; i < elgl_num_point_lights && i < 2; i++) {
    UpdatePointLight(__PRETTY_FUNCTION__, i);
    glEnable(kLights[i]);
  }
}

void EngLightsSetLightSystem_GL(char system) {
  // As unsigned, a negative value becomes large (-1 is 255), so the one comparison rejects it
  // along with 3 and above. A rejected value leaves the current system in place.
  unsigned char s = static_cast<unsigned char>(system);
  if (s >= 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown light sytem (%d)", system);
    return;
  }
  elgl_light_system = static_cast<char>(s);
  // The system number doubles as the count of point lights: 0, 1 or 2.
  elgl_num_point_lights = s;
  EngLightsSetupLights_GL();
}

char EngLightsGetLightSystem_GL() { return elgl_light_system; }

void EngLightsSetOverallAmbientLightColour_GL(float r, float g, float b) {
  SetFour(elgl_ambient_light, r, g, b, 1);
  ApplyAmbient();
}

void EngLightsSetOverallAmbientLightLevel_GL(float level) {
  SetFour(elgl_ambient_light, level, level, level, 1);
  ApplyAmbient();
}

void EngLightsUpdateOverallAmbientLight_GL() { ApplyAmbient(); }

// The vector points towards the light, so (0, 1, 0) lights from above. w stays 0, and OpenGL
// normalises the direction, so its length doesn't matter.
void EngLightsSetDirectionalLightDirection_GL(float x, float y, float z) {
  if (!CheckDirectional()) return;
  DirectionalLight& d = elgl_directional_light;
  d.position[0] = x;
  d.position[1] = y;
  d.position[2] = z;
  PlaceLight(__PRETTY_FUNCTION__, GL_LIGHT0, d.position, d.relative_to_camera);
}

// Reads the record without checking the system, so it also answers while point lights are in use.
void EngLightsGetDirectionalLightDirection_GL(Vector3d* direction) {
  if (!direction) return;
  direction->x = elgl_directional_light.position[0];
  direction->y = elgl_directional_light.position[1];
  direction->z = elgl_directional_light.position[2];
}

// Diffuse colour times 1.3, alpha unchanged; OpenGL's specular follows when locked.
static void StoreDirectionalDiffuse(float r, float g, float b) {
  DirectionalLight& d = elgl_directional_light;
  d.diffuse[0] = r * kLightColourScale;
  d.diffuse[1] = g * kLightColourScale;
  d.diffuse[2] = b * kLightColourScale;
  glLightfv(GL_LIGHT0, GL_DIFFUSE, d.diffuse);
}

void EngLightsSetDirectionalLightColour_GL(float r, float g, float b) {
  if (!CheckDirectional()) return;
  StoreDirectionalDiffuse(r, g, b);
  // Needed because OpenGL holds its own copy of the specular colour, which would otherwise keep
  // the old diffuse value.
  if (elgl_directional_light.specular_locked) ApplyDirectionalSpecular();
}

// Only the diffuse part is scaled by 1.3; the ambient levels are stored as given.
void EngLightsSetDirectionalLightLevels_GL(float dr, float dg, float db, float ar, float ag, float ab) {
  if (!CheckDirectional()) return;
  StoreDirectionalDiffuse(dr, dg, db);
  DirectionalLight& d = elgl_directional_light;
  d.ambient[0] = ar;
  d.ambient[1] = ag;
  d.ambient[2] = ab;
  glLightfv(GL_LIGHT0, GL_AMBIENT, d.ambient);
  if (d.specular_locked) ApplyDirectionalSpecular();
}

void EngLightsLockDirectionalSpecularColourWithMainColour_GL(char lock) {
  if (!CheckDirectional()) return;
  elgl_directional_light.specular_locked = lock;
  // Sent at once in both directions: locking sends the diffuse colour, unlocking the stored
  // specular one.
  ApplyDirectionalSpecular();
}

void EngLightsSetDirectionalSpecularColour_GL(float r, float g, float b) {
  if (!CheckDirectional()) return;
  // Unlocked first, since a locked light would go on sending its diffuse colour and ignore the new
  // value.
  EngLightsLockDirectionalSpecularColourWithMainColour_GL(0);
  DirectionalLight& d = elgl_directional_light;
  d.specular[0] = r * kLightColourScale;
  d.specular[1] = g * kLightColourScale;
  d.specular[2] = b * kLightColourScale;
  ApplyDirectionalSpecular();
}

void EngLightsSetDirectionalLightRelativeToCamera_GL(char relative) {
  if (!CheckDirectional()) return;
  // Only stored here; PlaceLight looks at it the next time the light is positioned.
  elgl_directional_light.relative_to_camera = relative;
}

// Replaces the whole record, lock and camera flags included, then sends it. The caller's structure
// is left unscaled. The light is not switched on here; EngLightsSetupPointLights_GL does that.
void EngLightsSetPointLightAttributesEx_GL(int number, const EngLightsPointInfo* info) {
  if (!CheckPoint(__PRETTY_FUNCTION__, number)) return;
  if (!info) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameter");
    return;
  }
  EngLightsPointInfo& p = elgl_point_lights[number];
  p = *info;
  for (int i = 0; i < 3; i++) {
    p.diffuse[i] *= kLightColourScale;
    p.specular[i] *= kLightColourScale;
  }
  UpdatePointLight(__PRETTY_FUNCTION__, number);
}

void EngLightsGetPointLightAttributes_GL(int number, EngLightsPointInfo* info) {
  if (!CheckPoint(__PRETTY_FUNCTION__, number) || !info) return;
  *info = elgl_point_lights[number];
  // Undoes the scaling of EngLightsSetPointLightAttributesEx_GL, so a stored 0.65 is returned as
  // 0.5, give or take rounding. Ambient and alpha were not scaled.
  for (int i = 0; i < 3; i++) {
    info->diffuse[i] /= kLightColourScale;
    info->specular[i] /= kLightColourScale;
  }
}

void EngLightsSetPointLightPos_GL(int number, float x, float y, float z) {
  if (!CheckPoint(__PRETTY_FUNCTION__, number)) return;
  EngLightsPointInfo& p = elgl_point_lights[number];
  p.position[0] = x;
  p.position[1] = y;
  p.position[2] = z;
  PlaceLight(__PRETTY_FUNCTION__, kLights[number], p.position, p.relative_to_camera);
}

void EngLightsGetPointLightPos_GL(int number, Vector3d* position) {
  if (!position) return;
  // The range is checked here and not through CheckPoint, so positions can be read in any light
  // system.
  if (number != 0 && number != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid point light number <%d>", number);
    return;
  }
  position->x = elgl_point_lights[number].position[0];
  position->y = elgl_point_lights[number].position[1];
  position->z = elgl_point_lights[number].position[2];
}

void EngLightsLockPointLightSpecularColourWithMainColour_GL(int number, char lock) {
  if (!CheckPoint(__PRETTY_FUNCTION__, number)) return;
  elgl_point_lights[number].specular_locked = lock;
  ApplyPointSpecular(number);
}

void EngLightsSetPointLightSpecularColour_GL(int number, float r, float g, float b) {
  if (!CheckPoint(__PRETTY_FUNCTION__, number)) return;
  EngLightsLockPointLightSpecularColourWithMainColour_GL(number, 0);
  EngLightsPointInfo& p = elgl_point_lights[number];
  p.specular[0] = r;
  p.specular[1] = g;
  p.specular[2] = b;
  ApplyPointSpecular(number);
}

void EngLightsSetPointLightRelativeToCamera_GL(int number, char relative) {
  if (!CheckPoint(__PRETTY_FUNCTION__, number)) return;
  // A request is only reported; the stored flag doesn't change, and 0 passes silently.
  if (relative) DebugErrorAlt(__PRETTY_FUNCTION__, "Not implmented anymore - add if needed");
}

// Prepares a caller's structure and touches neither records nor OpenGL. The memset leaves the
// specular lock and the camera flag off and the linear and quadratic attenuation at 0.
void EngLightsSetPointInfoAttrDefaults_GL(EngLightsPointInfo* info) {
  if (!info) return;
  memset(info, 0, sizeof(*info));
  SetFour(info->position, 10, 10, 10, 1);
  SetFour(info->diffuse, kLightColourScale, kLightColourScale, kLightColourScale, 1);
  SetFour(info->ambient, 0.2f, 0.2f, 0.2f, 1);
  SetFour(info->specular, 0, 0, 0, 0);
  info->attenuation[0] = 1;
}

void EngLightsSetSpecularColourLocalViewpoint_GL(char setting) {
  // Where char is signed, a negative setting keeps the stored choice and just sends it again.
  if (setting >= 0) elgl_use_local_specular_view_model = setting;
  // When on, highlights use the direction from each vertex to the eye; when off, OpenGL takes one
  // fixed viewing direction for all vertices, which is cheaper.
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, elgl_use_local_specular_view_model ? 1 : 0);
}
