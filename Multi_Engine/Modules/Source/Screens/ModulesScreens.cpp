#include "ModulesScreens.h"

#include "EngDebug.h"
#include "InfoScreens.h"
#include "LogCC.h"
#include "MWinScreens.h"
#include "SystemCC.h"

namespace {
const euint kFeaturesScreen = EngFourCharID("mFET");
}

ModulesScreens::ModulesScreens(MWinScreens* screens) : screens_(screens) {
  DebugAssert(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
  slots_ = {{EngFourCharID("mCAM"), "CamerasCC", nullptr, nullptr}, {EngFourCharID("mSED"), "SetsEditCC", nullptr, nullptr},
            {EngFourCharID("mSYS"), "SystemCC", nullptr, nullptr},  {EngFourCharID("mLIG"), "LightsCC", nullptr, nullptr},
            {EngFourCharID("mSET"), "SetsCC", nullptr, nullptr},    {EngFourCharID("mLOG"), "LogCC", nullptr, nullptr},
            {kFeaturesScreen, "FeaturesCC", nullptr, nullptr}};
  ScreenSlotOwn(GetSlot(EngFourCharID("mSYS")), new SystemCC(screens, &options_hooks));
  ScreenSlotOwn(GetSlot(EngFourCharID("mLOG")), new LogCC(screens));
  ScreenSlotOwn(GetSlot(kFeaturesScreen), new FeaturesCC(screens));
  features_create_graphics = FeaturesCC::CreateGraphics_Static;
  features_destroy_graphics = FeaturesCC::DestroyGraphics_Static;
}

ModulesScreens::~ModulesScreens() { ScreenSlotsDestroy(&slots_); }

char ModulesScreens::AddScreens() { return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, slots_); }

void ModulesScreens::ResetAllVars() { ScreenSlotsRemoveVars(&slots_); }

char ModulesScreens::CreateGraphics() {
  ScreenSlot* features = GetSlot(kFeaturesScreen);
  if (!features || !features->controller || !features_create_graphics || !screens_ || !screens_->AreScreensOn() ||
      screens_->GetCurrentScreen() != kFeaturesScreen) {
    return 1;
  }
  return features_create_graphics(features->controller);
}

void ModulesScreens::DestroyGraphics() {
  ScreenSlot* features = GetSlot(kFeaturesScreen);
  if (features && features->controller && features_destroy_graphics) features_destroy_graphics(features->controller);
}
