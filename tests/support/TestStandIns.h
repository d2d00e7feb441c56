// Stand-ins shared by tests: a game pointer for code that only stores or
// passes it on, and an empty main screen for screen tests that need one to go
// back to.
#pragma once

#include "MWin.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"

class Game;

// Never dereferenced: the code under test only keeps or forwards it.
inline Game* TestStandInGame() {
  static int anything;
  return reinterpret_cast<Game*>(&anything);
}

// A screen in screen tests, by default the main screen: an empty collection
// that answers nothing and counts its starts.
class TestMainScreenCC final : public MWinCollectionController {
 public:
  explicit TestMainScreenCC(MWinScreens* s, const char* collection = "Main") : name_(collection) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection(name_);
    return 1;
  }
  void RemoveVars() override { collection_ = nullptr; }
  void StartingCB(void*) override { starts++; }
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
  int starts = 0;

 private:
  const char* name_;
};
