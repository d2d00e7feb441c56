// The controller slots of a screen registrar: each slot names one screen
// (its four-character identifier and its controller's class) and holds the
// controller once that screen exists in this build. A registrar owns its
// controllers; a slot without one registers nothing and says so in the log,
// so the game starts with the screens it has.
#pragma once

#include <vector>

#include "EngTypes.h"

class MWinCollectionController;
class MWinScreens;

struct ScreenSlot {
  euint id;
  const char* controller_name;
  MWinCollectionController* controller;             // owned; null until the screen is built
  void (*destroy)(MWinCollectionController* controller);  // deletes it as its own class
};

// Installs an owned controller of class T into a slot; a controller the slot
// owned before is deleted (install before the slots are registered).
template <typename T>
void ScreenSlotOwn(ScreenSlot* slot, T* controller) {
  if (slot->controller && slot->controller != controller && slot->destroy) slot->destroy(slot->controller);
  slot->controller = controller;
  slot->destroy = [](MWinCollectionController* c) { delete static_cast<T*>(c); };
}

// Registers every slot that has a controller with the manager; a slot
// without one logs "Screen '%s' (%s) is not available." under the caller's
// name. 1 when every registration that was tried succeeded.
char ScreenSlotsRegister(const char* caller, MWinScreens* screens, const std::vector<ScreenSlot>& slots);
// The slot of an identifier, or null.
ScreenSlot* ScreenSlotsFind(std::vector<ScreenSlot>* slots, euint id);
void ScreenSlotsDestroy(std::vector<ScreenSlot>* slots);
void ScreenSlotsRemoveVars(std::vector<ScreenSlot>* slots);
