/*
 * Keeps a single slot, 'mINF', whose InfoCC is made in the constructor, handed to the manager by
 * AddScreens and deleted in the destructor.
 */
#include "MiscScreens.h"

#include "EngDebug.h"
#include "InfoScreens.h"
#include "MWinScreens.h"

MiscScreens::MiscScreens(MWinScreens* screens) : screens_(screens) {
  DebugAssert(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
  slots_ = {{EngFourCharID("mINF"), "InfoCC", nullptr, nullptr}};
  ScreenSlotOwn(GetSlot(EngFourCharID("mINF")), new InfoCC(screens));
}

MiscScreens::~MiscScreens() { ScreenSlotsDestroy(&slots_); }

char MiscScreens::AddScreens() { return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, slots_); }
