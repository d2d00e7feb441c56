// EngLights: the 3D scene's fixed-function lights. One process-wide state: an
// overall ambient light and one of three light systems (0 one directional
// light, 1 one point light, 2 two point lights). Positions and directions are
// in world coordinates: a light is placed with an identity modelview matrix,
// which replaces the transform that was current.
//
// Diffuse and specular colours given to the directional and point-info
// operations are stored multiplied by 1.3 (what OpenGL receives); ambient
// colours are stored as given. Each function forwards to its _GL form on an
// OpenGL device; with another kind it does nothing and queries answer 0.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

// One point light, copied as a whole.
struct EngLightsPointInfo {
  float position[4];  // x, y, z, 1
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float attenuation[3];  // constant, linear, quadratic
  float unused[7];
  char specular_locked;      // OpenGL's specular colour is the diffuse colour
  char relative_to_camera;
};

// Set-up.
void EngLightsInit();
void EngLightsSetupLights();
void EngLightsSetupDirectionalLight();
void EngLightsSetupPointLights();

// Systems.
void EngLightsSetDirectionalLightSystem();
void EngLightsSetOnePointLightSystem();
void EngLightsSetTwoPointsLightSystem();
void EngLightsSetLightSystem(char system);
char EngLightsGetLightSystem();

// Ambient.
void EngLightsSetOverallAmbientLightColour(float r, float g, float b);
void EngLightsSetOverallAmbientLightLevel(float level);
void EngLightsUpdateOverallAmbientLight();

// The directional light (system 0 only, else "Directional light system not setup").
void EngLightsSetDirectionalLightAttributes(float dr, float dg, float db, float ar, float ag, float ab, float sr,
                                            float sg, float sb, float x, float y, float z);
void EngLightsSetDirectionalLightLevels(float dr, float dg, float db, float ar, float ag, float ab);
void EngLightsSetDirectionalLightColour(float r, float g, float b);
void EngLightsSetDirectionalLightColour(const ColourRGB* colour);
void EngLightsSetDirectionalSpecularColour(float r, float g, float b);
void EngLightsLockDirectionalSpecularColourWithMainColour(char lock);
void EngLightsSetDirectionalLightDirection(float x, float y, float z);
void EngLightsSetDirectionalLightDirection(const Vector3d* direction);
void EngLightsGetDirectionalLightDirection(Vector3d* direction);

// Point lights 0 and 1 (systems 1 and 2).
void EngLightsSetPointLightAttributes(int number, float dr, float dg, float db, float ar, float ag, float ab, float sr,
                                      float sg, float sb, float x, float y, float z, float constant, float linear,
                                      float quadratic);
void EngLightsSetPointLightAttributesEx(int number, const EngLightsPointInfo* info);
void EngLightsSetPointLightPos(int number, float x, float y, float z);
void EngLightsSetPointLightPos(int number, const Vector3d* position);
void EngLightsGetPointLightPos(int number, Vector3d* position);

// Point-info fillers: fill a caller's record, no OpenGL call; null does nothing.
void EngLightsSetPointInfoAttrColours(EngLightsPointInfo* info, float dr, float dg, float db, float ar, float ag,
                                      float ab);
void EngLightsSetPointInfoAttrSpecularColours(EngLightsPointInfo* info, float r, float g, float b);
void EngLightsSetPointInfoAttrSpecularColoursSameAsMainColours(EngLightsPointInfo* info, float factor);
void EngLightsSetPointInfoAttrPos(EngLightsPointInfo* info, float x, float y, float z);
void EngLightsSetPointInfoAttrAttenuation(EngLightsPointInfo* info, float constant, float linear, float quadratic);

// OpenGL forms (the facade functions above forward to same-named _GL forms).
void EngLightsInit_GL();
void EngLightsSetupLights_GL();
void EngLightsSetupDirectionalLight_GL();
void EngLightsSetupPointLights_GL();
void EngLightsSetLightSystem_GL(char system);
char EngLightsGetLightSystem_GL();
void EngLightsSetOverallAmbientLightColour_GL(float r, float g, float b);
void EngLightsSetOverallAmbientLightLevel_GL(float level);
void EngLightsUpdateOverallAmbientLight_GL();
void EngLightsSetDirectionalLightLevels_GL(float dr, float dg, float db, float ar, float ag, float ab);
void EngLightsSetDirectionalLightColour_GL(float r, float g, float b);
void EngLightsSetDirectionalSpecularColour_GL(float r, float g, float b);
void EngLightsLockDirectionalSpecularColourWithMainColour_GL(char lock);
void EngLightsSetDirectionalLightDirection_GL(float x, float y, float z);
void EngLightsGetDirectionalLightDirection_GL(Vector3d* direction);
void EngLightsSetDirectionalLightRelativeToCamera_GL(char relative);
void EngLightsSetPointLightAttributesEx_GL(int number, const EngLightsPointInfo* info);
void EngLightsSetPointLightPos_GL(int number, float x, float y, float z);
void EngLightsGetPointLightPos_GL(int number, Vector3d* position);
void EngLightsGetPointLightAttributes_GL(int number, EngLightsPointInfo* info);
void EngLightsLockPointLightSpecularColourWithMainColour_GL(int number, char lock);
void EngLightsSetPointLightSpecularColour_GL(int number, float r, float g, float b);
void EngLightsSetPointLightRelativeToCamera_GL(int number, char relative);
void EngLightsSetPointInfoAttrDefaults_GL(EngLightsPointInfo* info);
// 1 local viewer, 0 infinite viewer, negative: apply the stored setting again.
void EngLightsSetSpecularColourLocalViewpoint_GL(char setting);
