// The real program in a window, made as at launch with its own data folders
// and the test's clock: frames are stepped by the test, input goes through
// the platform's event handling, and screenshots are read from the back
// buffer into build/screenshots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "EngTypes.h"

class Game;
class HeartsScreens;
class MWinButton;
class Program;

class HeartsProgramWindow : public ::testing::Test {
 public:
  static double clock_;  // the engine clock of the test

 protected:
  void SetUp() override;
  void TearDown() override;
  // Ends the program as its main loop's end does and starts it again on the
  // same data folders, as a player closing and reopening the game.
  void RestartProgram();

  // One frame: events, a tick and, when asked, a drawing; the clock moves 50 ms.
  void Frame(bool draw);
  void Frames(int n) {
    for (int i = 0; i < n; i++) Frame(i + 1 == n);
  }
  void MoveTo(int x, int y);
  void Click(int x, int y);
  // A key pressed with the modifiers held (KMOD_LCTRL, KMOD_LSHIFT) and
  // released, with one frame between, which reads the key table.
  void Key(int sdl_keycode, int mod = 0);
  void Type(const char* text);
  // Draws a frame, saves it as build/screenshots/<name> and answers its RGBA
  // pixels, top row first.
  std::vector<unsigned char> Screenshot(const char* name);
  static std::string ScreenshotDir();

  // The program's screens: the set, the current screen's id (0 while the
  // screens are off) and a control of a screen's main window by its ids.
  HeartsScreens* Screens();
  euint Current();
  MWinButton* Button(const char* collection, const char* id);
  // A click at a point of the 640 x 480 layout space, then three frames.
  void ClickAt(float x, float y);
  // A click on the middle of a control of a screen's main window.
  void Press(const char* collection, const char* id);

  TempDir data_;
  Program* program_ = nullptr;
  Game* game_ = nullptr;
  int clicks_ = 0;

 private:
  // The program, its window and its device, as at launch.
  void StartProgram();
};
