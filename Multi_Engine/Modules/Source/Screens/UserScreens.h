// The player screens' registrar: the selection screen 'uSEL', the players'
// start screen 'uUSR', load 'uLOD', new player 'uNEW' and, when asked, the
// country screen 'mCTY'. It owns their controllers for the life of the game,
// registers them with the screen manager and answers whole-group questions.
// Screens whose controllers this build does not have yet are not registered
// (the log names them). Main thread only.
#pragma once

#include <vector>

#include "ScreenSlots.h"

class MWinScreens;
class UserLoadCC;
class UserNewCC;

class UserScreens {
 public:
  // A missing manager ends the program with "No screens".
  explicit UserScreens(MWinScreens* screens);
  ~UserScreens();

  // Registers the player screens, and 'mCTY' with the country screen; 1
  // only when every registration succeeded.
  char AddScreens(char with_country);
  // 'uUSR' on the desktop, 'uSEL' on handheld devices.
  euint GetStartingScreenID();
  void SetStartingScreenToUsersScreen();
  void StartUserScreen();
  // 1 while the screens are on and the current one is a player or country screen.
  char CurrentScreenIsUserOrCountyScreen();
  char CreateGraphics() { return 1; }
  void DestroyGraphics() {}

  MWinScreens* GetScreens() const { return screens_; }
  // The load and new player controllers (asserted to exist).
  UserLoadCC* GetUserLoadCC();
  UserNewCC* GetUserNewCC();
  // The slot of a screen (its controller is installed there when it is built).
  ScreenSlot* GetSlot(euint id) { return ScreenSlotsFind(&slots_, id); }

 private:
  MWinScreens* screens_;
  std::vector<ScreenSlot> slots_;
};
