// A headless GUI toolkit for control tests: an MWin with one collection and
// one 640 x 480 window, a metrics-only font "Main" (every character 10 units
// wide, lines 20 high) used by the popups too, a settable engine clock, and
// input helpers that go through MWin::ProcessInput as the platform does.
#pragma once

#include <string>

#include "EngFont.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"

class MWinTestRoot {
 public:
  // game: the toolkit's game pointer (screens that need one get a stand-in).
  explicit MWinTestRoot(Game* game = nullptr);
  ~MWinTestRoot();

  MWin* mwin = nullptr;
  MWinCollection* coll = nullptr;
  MWinWindow* win = nullptr;
  EngFont font;
  double now = 100.0;  // the engine clock while the root lives

  // Sets the engine clock (eng_main_current_time) to t.
  void SetTime(double t);
  void MoveTo(float x, float y);
  void MoveTo(MWinButton* b);  // to the button's centre
  void Press();
  void Release();
  void Click() {
    Press();
    Release();
  }
  void DoubleClick();
  char Key(int key);   // key down then key up
  char Char(unsigned char c);
  void Type(const char* text);
  char Wheel(int amount);
  char Tick() { return mwin->Tick2(); }
  // Holds or releases a modifier slot (228 Shift .. 231 Command).
  void Hold(int key, char down);
};

// The open popup of a toolkit as "title|text" ("" when none is open).
std::string MWinTestPopup(MWin* mwin);
