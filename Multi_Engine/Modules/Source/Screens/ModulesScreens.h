// The shared module screens' registrar: cameras 'mCAM', board editor 'mSED',
// system 'mSYS', lights 'mLIG', board sets 'mSET', log 'mLOG' and features
// 'mFET'. It owns their controllers for the life of the game and registers
// them with the screen manager; screens this build does not have yet are not
// registered (the log names them). Main thread only.
#pragma once

#include <vector>

#include "OptionsCC.h"
#include "ScreenSlots.h"

class MWinScreens;

class ModulesScreens {
 public:
  // A missing manager ends the program with "No screens".
  explicit ModulesScreens(MWinScreens* screens);
  ~ModulesScreens();

  // 1 only when every registration succeeded.
  char AddScreens();
  // Every existing controller forgets the buttons of its collection.
  void ResetAllVars();
  // The features screen's graphics while it is the current screen.
  char CreateGraphics();
  void DestroyGraphics();

  ScreenSlot* GetSlot(euint id) { return ScreenSlotsFind(&slots_, id); }

  // What the system page asks of the game (leaving the options screen);
  // the game fills it in.
  OptionsGameHooks options_hooks;
  // The features screen's graphics, installed with its controller.
  char (*features_create_graphics)(MWinCollectionController* features) = nullptr;
  void (*features_destroy_graphics)(MWinCollectionController* features) = nullptr;

 private:
  MWinScreens* screens_;
  std::vector<ScreenSlot> slots_;
};
