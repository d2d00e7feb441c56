// The shared module screens' registrar: cameras 'mCAM', board editor 'mSED',
// system 'mSYS', lights 'mLIG', board sets 'mSET', log 'mLOG' and features
// 'mFET'. It owns their controllers for the life of the game and registers
// them with the screen manager; screens this build does not have yet are not
// registered (the log names them). Main thread only.
#pragma once

#include <vector>

#include "ModuleGameHooks.h"
#include "OptionsCC.h"
#include "ScreenSlots.h"

class CamerasCC;
class LightsCC;
class MWinScreens;
class Sets;
class SetsCC;
class SetsEditCC;
struct UserOptions;

class ModulesScreens {
 public:
  // A missing manager ends the program with "No screens".
  explicit ModulesScreens(MWinScreens* screens);
  ~ModulesScreens();

  // 1 only when every registration succeeded.
  char AddScreens();
  // Every existing controller forgets the buttons of its collection.
  void ResetAllVars();
  // The features screen's graphics while it is the current screen; the
  // board sets page's colour swatch is only destroyed (made when shown).
  char CreateGraphics();
  void DestroyGraphics();

  ScreenSlot* GetSlot(euint id) { return ScreenSlotsFind(&slots_, id); }

  // The table-look screens: board sets 'mSET', board editor 'mSED', cameras
  // 'mCAM' and lights 'mLIG', over the game's board sets and the start-up
  // settings' board texture quality, asking the game through game_hooks.
  // Install before the slots are registered; a missing Sets asserts "No sets".
  void SetupBoardScreens(Sets* sets, EngUInt8* texture_quality);
  // Points the table-look screens at a player's records (cameras, current
  // camera, lights, board-editor part, photo folder); the game calls it with
  // each player it loads and with its own defaults while none is loaded.
  void BindPlayerOptions(UserOptions* options);
  // The controllers; each asserts that it exists.
  SetsCC* GetSetsCC();
  SetsEditCC* GetSetsEditCC();
  CamerasCC* GetCamerasCC();
  LightsCC* GetLightsCC();

  // What the system page asks of the game (leaving the options screen);
  // the game fills it in.
  OptionsGameHooks options_hooks;
  // What the table-look screens ask of the game; the game fills it in.
  ModuleGameHooks game_hooks;
  // The features screen's graphics, installed with its controller.
  char (*features_create_graphics)(MWinCollectionController* features) = nullptr;
  void (*features_destroy_graphics)(MWinCollectionController* features) = nullptr;

 private:
  MWinScreens* screens_;
  std::vector<ScreenSlot> slots_;
};
