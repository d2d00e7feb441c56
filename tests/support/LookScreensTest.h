// Screens drawn on a real context in the game's look: a windowed program
// window for the suite, the GUI toolkit with the game's texture buttons and
// settings and "VeraBd.ttf" as the font "Main", a screen manager with an
// empty main screen started on it, and the resource folder as the working
// folder. Draw saves build/screenshots/<name>.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngFont.h"
#include "MWinScreens.h"
#include "TestStandIns.h"

class EngProgram;

class LookScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The toolkit drawn over the clear colour; the pixels, top row first.
  std::vector<unsigned char> Draw(const char* name, float r, float g, float b);

  static const int kWidth = 640, kHeight = 480;
  static EngProgram* program_;
  char old_dir_[4096] = {0};
  EngFont font_;
  MWin* mwin_ = nullptr;
  MWinScreens* screens_ = nullptr;
  TestMainScreenCC* main_ = nullptr;
};
