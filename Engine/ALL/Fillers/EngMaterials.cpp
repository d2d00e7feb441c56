/*
 * Answers the advanced-material calls with empty bodies: the setters ignore their arguments and no
 * state is kept, so the calls may come in whatever order. The one visible effect is a log entry
 * when a caller asks for the materials, and the query reports them off even after that.
 */
#include "EngMaterials.h"

#include "EngDebug.h"

void EngMaterialsUseAdvancedMaterials(char on) {
  // A request to switch off is silent, since off is already the answer; a nonzero request is
  // logged but not stored.
  if (on) DebugErrorAlt(__PRETTY_FUNCTION__, "Not present");
}
char EngMaterialsAreAdvancedMaterialsOn() { return 0; }
void EngMaterialsApplyAdvancedMaterialsSetting() {}
void EngMaterialsSetAdvancedMaterialFull(float, float, float, float, float, float, float, float, float, float, float,
                                         float, float, float, float, float, float) {}
void EngMaterialsSetAdvancedMaterial(float, float, float, float, float, float, float, float, float, float, float,
                                     float, float) {}
void EngMaterialsSetAdvancedMaterialArray(const float*, const float*, const float*, float, const float*) {}
void EngMaterialsSetAdvancedMaterialWithFade(float, float, float, float, float, float, float, float, float, float,
                                             float, float, float, float) {}
void EngMaterialsSetAdvancedMaterialWithFadeArray(const float*, const float*, const float*, float, const float*,
                                                  float) {}
void EngMaterialsSetDefaultAdvancedMaterial() {}
void EngMaterialsSetAdvancedMaterialColourAndSpecular(float, float, float, float, float, float, float) {}
void EngMaterialsSetDefaultAdvancedMaterialColourAndSpecular() {}
void EngMaterialsSetDefaultMaterialColour() {}
