// The information screen's registrar ('mINF'); this game does not create it.
// Main thread only.
#pragma once

#include <vector>

#include "ScreenSlots.h"

class MWinScreens;

class MiscScreens {
 public:
  // A missing manager ends the program with "No screens".
  explicit MiscScreens(MWinScreens* screens);
  ~MiscScreens();
  char AddScreens();
  ScreenSlot* GetSlot(euint id) { return ScreenSlotsFind(&slots_, id); }

 private:
  MWinScreens* screens_;
  std::vector<ScreenSlot> slots_;
};
