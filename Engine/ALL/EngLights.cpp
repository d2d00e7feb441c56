// The device-neutral lights facade and the point-info fillers.
#include "EngLights.h"

#include <cstring>

#include "EngProgram.h"

// Diffuse and specular colours are stored as OpenGL receives them.
static const float kLightColourScale = 1.3f;

// The device type is read again on each call, so the facade follows a change of device without any
// set-up of its own.
static char IsGL() { return eng_main_device_type == 1; }

void EngLightsInit() {
  if (IsGL()) EngLightsInit_GL();
}
void EngLightsSetupLights() {
  if (IsGL()) EngLightsSetupLights_GL();
}
void EngLightsSetupDirectionalLight() {
  if (IsGL()) EngLightsSetupDirectionalLight_GL();
}
void EngLightsSetupPointLights() {
  if (IsGL()) EngLightsSetupPointLights_GL();
}
void EngLightsSetDirectionalLightSystem() {
  if (IsGL()) EngLightsSetLightSystem_GL(0);
}
void EngLightsSetOnePointLightSystem() {
  if (IsGL()) EngLightsSetLightSystem_GL(1);
}
void EngLightsSetTwoPointsLightSystem() {
  if (IsGL()) EngLightsSetLightSystem_GL(2);
}
void EngLightsSetLightSystem(char system) {
  if (IsGL()) EngLightsSetLightSystem_GL(system);
}
// The 0 given without OpenGL is also the number of the directional system, so the answer alone
// does not tell the two cases apart.
char EngLightsGetLightSystem() { return IsGL() ? EngLightsGetLightSystem_GL() : 0; }

void EngLightsSetOverallAmbientLightColour(float r, float g, float b) {
  if (IsGL()) EngLightsSetOverallAmbientLightColour_GL(r, g, b);
}
void EngLightsSetOverallAmbientLightLevel(float level) {
  if (IsGL()) EngLightsSetOverallAmbientLightLevel_GL(level);
}
void EngLightsUpdateOverallAmbientLight() {
  if (IsGL()) EngLightsUpdateOverallAmbientLight_GL();
}

// Splits the twelve values over three OpenGL calls: diffuse with ambient, then specular, then
// direction. The argument order is diffuse, ambient, specular, direction, and the compiler cannot
// catch a swap because they are all floats.
void EngLightsSetDirectionalLightAttributes(float dr, float dg, float db, float ar, float ag, float ab, float sr,
                                            float sg, float sb, float x, float y, float z) {
  if (!IsGL()) return;
  EngLightsSetDirectionalLightLevels_GL(dr, dg, db, ar, ag, ab);
  EngLightsSetDirectionalSpecularColour_GL(sr, sg, sb);
  EngLightsSetDirectionalLightDirection_GL(x, y, z);
}
void EngLightsSetDirectionalLightLevels(float dr, float dg, float db, float ar, float ag, float ab) {
  if (IsGL()) EngLightsSetDirectionalLightLevels_GL(dr, dg, db, ar, ag, ab);
}
void EngLightsSetDirectionalLightColour(float r, float g, float b) {
  if (IsGL()) EngLightsSetDirectionalLightColour_GL(r, g, b);
}
void EngLightsSetDirectionalLightColour(const ColourRGB* colour) {
  // A null colour leaves the light as it was, as a null vector does in the other pointer overloads
  // that set a direction or position.
  if (IsGL() && colour) EngLightsSetDirectionalLightColour_GL(colour->r, colour->g, colour->b);
}
void EngLightsSetDirectionalSpecularColour(float r, float g, float b) {
  if (IsGL()) EngLightsSetDirectionalSpecularColour_GL(r, g, b);
}
void EngLightsLockDirectionalSpecularColourWithMainColour(char lock) {
  if (IsGL()) EngLightsLockDirectionalSpecularColourWithMainColour_GL(lock);
}
void EngLightsSetDirectionalLightDirection(float x, float y, float z) {
  if (IsGL()) EngLightsSetDirectionalLightDirection_GL(x, y, z);
}
void EngLightsSetDirectionalLightDirection(const Vector3d* direction) {
  if (IsGL() && direction) EngLightsSetDirectionalLightDirection_GL(direction->x, direction->y, direction->z);
}
void EngLightsGetDirectionalLightDirection(Vector3d* direction) {
  // Without OpenGL the caller's vector is not written, so give it a value beforehand if it is read
  // afterwards.
  if (IsGL()) EngLightsGetDirectionalLightDirection_GL(direction);
}

void EngLightsSetPointLightAttributes(int number, float dr, float dg, float db, float ar, float ag, float ab, float sr,
                                      float sg, float sb, float x, float y, float z, float constant, float linear,
                                      float quadratic) {
  if (!IsGL()) return;
  // The colours are scaled here and again by the Ex form, so OpenGL receives
  // them times 1.69; the game's lighting levels are tuned to that.
  EngLightsPointInfo info;
  // The fillers below set neither the two flags nor the unused floats, so clearing the record is
  // what makes specular_locked and relative_to_camera 0 for a light set this way.
  memset(&info, 0, sizeof(info));
  EngLightsSetPointInfoAttrPos(&info, x, y, z);
  // A diffuse value of 0.5 is 0.65 in the record after this call, while an ambient 0.5 stays 0.5.
  EngLightsSetPointInfoAttrColours(&info, dr, dg, db, ar, ag, ab);
  EngLightsSetPointInfoAttrSpecularColours(&info, sr, sg, sb);
  EngLightsSetPointInfoAttrAttenuation(&info, constant, linear, quadratic);
  EngLightsSetPointLightAttributesEx_GL(number, &info);
}
void EngLightsSetPointLightAttributesEx(int number, const EngLightsPointInfo* info) {
  if (IsGL()) EngLightsSetPointLightAttributesEx_GL(number, info);
}
void EngLightsSetPointLightPos(int number, float x, float y, float z) {
  if (IsGL()) EngLightsSetPointLightPos_GL(number, x, y, z);
}
void EngLightsSetPointLightPos(int number, const Vector3d* position) {
  if (IsGL() && position) EngLightsSetPointLightPos_GL(number, position->x, position->y, position->z);
}
void EngLightsGetPointLightPos(int number, Vector3d* position) {
  // As with the direction query, the caller's vector stays untouched when the device is not
  // OpenGL.
  if (IsGL()) EngLightsGetPointLightPos_GL(number, position);
}

// The target must have room for four floats. The point-info fillers use it to write the three
// given values and a fourth of 1.
static void SetFour(float* v, float a, float b, float c, float d) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = d;
}

void EngLightsSetPointInfoAttrColours(EngLightsPointInfo* info, float dr, float dg, float db, float ar, float ag,
                                      float ab) {
  if (!info) return;
  // No clamping is done, so a full 1.0 is stored as 1.3. Pass unscaled colours: feeding back a
  // value read from a record would scale it twice.
  SetFour(info->diffuse, dr * kLightColourScale, dg * kLightColourScale, db * kLightColourScale, 1);
  SetFour(info->ambient, ar, ag, ab, 1);
}

void EngLightsSetPointInfoAttrSpecularColours(EngLightsPointInfo* info, float r, float g, float b) {
  if (!info) return;
  SetFour(info->specular, r * kLightColourScale, g * kLightColourScale, b * kLightColourScale, 1);
}

// Derives the specular colour from the diffuse colour already in the record, so call
// EngLightsSetPointInfoAttrColours first. The 1.3 is already in that value and is not applied
// again: diffuse 1.0 is held as 1.3, and a factor of 0.5 gives specular 0.65. It is a one-time
// copy; a later diffuse change does not carry over, and specular_locked is not touched.
void EngLightsSetPointInfoAttrSpecularColoursSameAsMainColours(EngLightsPointInfo* info, float factor) {
  if (!info) return;
  for (int i = 0; i < 3; i++) info->specular[i] = factor == 1.0f ? info->diffuse[i] : info->diffuse[i] * factor;
  info->specular[3] = 1;
}

void EngLightsSetPointInfoAttrPos(EngLightsPointInfo* info, float x, float y, float z) {
  // In OpenGL a fourth component of 1 makes this a position in space; 0 would turn it into a
  // direction.
  if (info) SetFour(info->position, x, y, z, 1);
}

// OpenGL divides the light by constant + linear * d + quadratic * d * d at distance d. With 1, 0
// and 0.25, a point 2 units away gets 1 / (1 + 0 + 1), half the light; 1, 0, 0 gives no fall-off.
// All three at 0 would make the divisor 0.
void EngLightsSetPointInfoAttrAttenuation(EngLightsPointInfo* info, float constant, float linear, float quadratic) {
  if (!info) return;
  info->attenuation[0] = constant;
  info->attenuation[1] = linear;
  info->attenuation[2] = quadratic;
}
