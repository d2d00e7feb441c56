/*
 * Registers, finds, deletes or resets the controllers in a registrar's list of slots, going from
 * first to last and passing over slots that have none.
 */
#include "ScreenSlots.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWinScreens.h"

char ScreenSlotsRegister(const char* caller, MWinScreens* screens, const std::vector<ScreenSlot>& slots) {
  if (!screens) {
    DebugErrorAlt(caller, "No screens");
    return 0;
  }
  char ok = 1;
  for (const ScreenSlot& s : slots) {
    if (!s.controller) {
      DebugInfoAlt(caller, "Screen '%s' (%s) is not available.", EngGetFourCharIDAsString(s.id), s.controller_name);
      continue;
    }
    // One failure does not stop the loop: the remaining screens are still registered, and the
    // result is 0.
    if (!screens->AddScreen(s.id, s.controller)) ok = 0;
  }
  return ok;
}

ScreenSlot* ScreenSlotsFind(std::vector<ScreenSlot>* slots, euint id) {
  for (ScreenSlot& s : *slots) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

void ScreenSlotsDestroy(std::vector<ScreenSlot>* slots) {
  for (ScreenSlot& s : *slots) {
    if (s.controller && s.destroy) s.destroy(s.controller);
    // Cleared so that a second call deletes nothing and later lookups find no controller.
    s.controller = nullptr;
  }
}

void ScreenSlotsRemoveVars(std::vector<ScreenSlot>* slots) {
  for (ScreenSlot& s : *slots) {
    if (s.controller) s.controller->RemoveVars();
  }
}
