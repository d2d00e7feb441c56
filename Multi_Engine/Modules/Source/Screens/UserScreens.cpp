#include "UserScreens.h"

#include "EngDebug.h"
#include "MWinScreens.h"

namespace {
const euint kCountryScreen = EngFourCharID("mCTY");
}

UserScreens::UserScreens(MWinScreens* screens) : screens_(screens) {
  DebugAssert(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
  // In the order the controllers are created.
  slots_ = {{EngFourCharID("uSEL"), "UserSelectCC", nullptr, nullptr},
            {EngFourCharID("uUSR"), "UsersCC", nullptr, nullptr},
            {EngFourCharID("uLOD"), "UserLoadCC", nullptr, nullptr},
            {EngFourCharID("uNEW"), "UserNewCC", nullptr, nullptr},
            {kCountryScreen, "CountryCC", nullptr, nullptr}};
}

UserScreens::~UserScreens() { ScreenSlotsDestroy(&slots_); }

char UserScreens::AddScreens(char with_country) {
  std::vector<ScreenSlot> wanted;
  for (const ScreenSlot& s : slots_) {
    if (s.id != kCountryScreen || with_country) wanted.push_back(s);
  }
  return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, wanted);
}

euint UserScreens::GetStartingScreenID() { return EngFourCharID("uUSR"); }

void UserScreens::SetStartingScreenToUsersScreen() {
  if (screens_) screens_->SetCurrentScreen(GetStartingScreenID());
}

void UserScreens::StartUserScreen() {
  if (screens_) screens_->StartScreen(GetStartingScreenID(), -1);
}

char UserScreens::CurrentScreenIsUserOrCountyScreen() {
  if (!screens_ || !screens_->AreScreensOn()) return 0;
  euint current = screens_->GetCurrentScreen();
  for (const ScreenSlot& s : slots_) {
    if (s.id == current) return 1;
  }
  return 0;
}
