/*
 * Creates the controllers of the player screens and the country screen, registers them and moves
 * the screen manager to the right starting screen. The constructor fills every slot at once, so
 * the load and new-player getters work before AddScreens has run. The slots own the controllers
 * until the destructor, and each of the player controllers also gets a pointer back to this
 * object, which must therefore outlive them.
 */
#include "UserScreens.h"

#include "EngDebug.h"
#include "EngLayouts.h"
#include "MWinScreens.h"
#include "CountryScreen.h"
#include "UserLoad.h"
#include "UserNew.h"
#include "UserSelect.h"
#include "UsersScreen.h"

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
  // Without a manager the slots stay empty, and the methods below that use the manager test for it
  // again.
  if (screens) {
    ScreenSlotOwn(GetSlot(EngFourCharID("uSEL")), new UserSelectCC(screens, this));
    ScreenSlotOwn(GetSlot(EngFourCharID("uUSR")), new UsersCC(screens, this));
    ScreenSlotOwn(GetSlot(EngFourCharID("uLOD")), new UserLoadCC(screens, this));
    ScreenSlotOwn(GetSlot(EngFourCharID("uNEW")), new UserNewCC(screens, this));
    ScreenSlotOwn(GetSlot(kCountryScreen), new CountryCC(screens));
  }
}

UserScreens::~UserScreens() { ScreenSlotsDestroy(&slots_); }

char UserScreens::AddScreens(char with_country) {
  // Registers from a filtered copy of the list. The copied slots share the controllers' pointers,
  // but nothing is destroyed through the copy, so ownership stays with slots_.
  std::vector<ScreenSlot> wanted;
  for (const ScreenSlot& s : slots_) {
    if (s.id != kCountryScreen || with_country) wanted.push_back(s);
  }
  return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, wanted);
}

euint UserScreens::GetStartingScreenID() {
  // Handheld devices start at the one-list select screen.
  return EngLayoutsIsHandheld(ENG_LAYOUT_CURRENT) ? EngFourCharID("uSEL") : EngFourCharID("uUSR");
}

void UserScreens::SetStartingScreenToUsersScreen() {
  if (screens_) screens_->SetCurrentScreen(GetStartingScreenID());
}

void UserScreens::StartUserScreen() {
  if (screens_) screens_->StartScreen(GetStartingScreenID(), -1);
}

char UserScreens::CurrentScreenIsUserOrCountyScreen() {
  if (!screens_ || !screens_->AreScreensOn()) return 0;
  euint current = screens_->GetCurrentScreen();
  // Compares with every slot, the country screen included, whether or not AddScreens was asked to
  // register it.
  for (const ScreenSlot& s : slots_) {
    if (s.id == current) return 1;
  }
  return 0;
}

UserLoadCC* UserScreens::GetUserLoadCC() {
  ScreenSlot* s = GetSlot(EngFourCharID("uLOD"));
  // The cast is unchecked: the slot must hold the class the constructor installed for this
  // identifier.
  UserLoadCC* cc = s ? static_cast<UserLoadCC*>(s->controller) : nullptr;
  DebugAssertAlt(cc != nullptr, __PRETTY_FUNCTION__, "UserLoadCC *UserScreens::GetUserLoadCC()");
  return cc;
}

UserNewCC* UserScreens::GetUserNewCC() {
  ScreenSlot* s = GetSlot(EngFourCharID("uNEW"));
  UserNewCC* cc = s ? static_cast<UserNewCC*>(s->controller) : nullptr;
  DebugAssertAlt(cc != nullptr, __PRETTY_FUNCTION__, "UserNewCC *UserScreens::GetUserNewCC()");
  return cc;
}
