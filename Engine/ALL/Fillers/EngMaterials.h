// Advanced (shader) materials: the interface exists so that the device reset
// and the model renderer build unchanged; this program has no such materials.
#pragma once

void EngMaterialsUseAdvancedMaterials(char on);  // switching on logs "Not present"
char EngMaterialsAreAdvancedMaterialsOn();        // always 0
void EngMaterialsApplyAdvancedMaterialsSetting();
void EngMaterialsSetAdvancedMaterialFull(float, float, float, float, float, float, float, float, float, float, float,
                                         float, float, float, float, float, float);
void EngMaterialsSetAdvancedMaterial(float, float, float, float, float, float, float, float, float, float, float,
                                     float, float);
void EngMaterialsSetAdvancedMaterialArray(const float*, const float*, const float*, float, const float*);
void EngMaterialsSetAdvancedMaterialWithFade(float, float, float, float, float, float, float, float, float, float,
                                             float, float, float, float);
void EngMaterialsSetAdvancedMaterialWithFadeArray(const float*, const float*, const float*, float, const float*,
                                                  float);
void EngMaterialsSetDefaultAdvancedMaterial();
void EngMaterialsSetAdvancedMaterialColourAndSpecular(float, float, float, float, float, float, float);
void EngMaterialsSetDefaultAdvancedMaterialColourAndSpecular();
void EngMaterialsSetDefaultMaterialColour();
