// The real program in a window, made as at launch with its own data folders
// and the test's clock: frames are stepped by the test, input goes through
// the platform's event handling, and screenshots are read from the back
// buffer into build/screenshots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngTestFiles.h"

class Game;
class Program;

class HeartsProgramWindow : public ::testing::Test {
 public:
  static double clock_;  // the engine clock of the test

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
  void Key(int sdl_keycode);
  void Type(const char* text);
  // Draws a frame, saves it as build/screenshots/<name> and answers its RGBA
  // pixels, top row first.
  std::vector<unsigned char> Screenshot(const char* name);
  static std::string ScreenshotDir();

  TempDir data_;
  Program* program_ = nullptr;
  Game* game_ = nullptr;
  int clicks_ = 0;
};
