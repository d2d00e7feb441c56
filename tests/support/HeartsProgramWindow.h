// The real program in a window, made as at launch with its own data folders
// and the test's clock: frames are stepped by the test, input goes through
// the platform's event handling, and screenshots are read from the back
// buffer into build/screenshots.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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
  static int swaps_;     // frames presented on the clock platform (UseClockPlatform)
  static std::function<void()> on_swap_;

 protected:
  void SetUp() override;
  void TearDown() override;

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
  // A new player of that name through the new player screen, then "New
  // Game" on the main menu: the table.
  void NewPlayerAtTheTable(const char* name);

  // The platform with the main loop's waits moving the test clock instead
  // of sleeping, and the frames counted at the buffer swap (swaps_, with
  // on_swap_ run before each); TearDown puts the real one back. Called
  // before SetUp, it counts the frames of the start too.
  void UseClockPlatform();

  TempDir data_;
  Program* program_ = nullptr;
  Game* game_ = nullptr;
  int clicks_ = 0;
};
