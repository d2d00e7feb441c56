// The keys screen "KEYS": the keyboard shortcuts of the table, named as a
// Linux player presses them (Ctrl where the menus' accelerators use it).
// Closed by the K key through HelpDoneCB.
#pragma once

#include <string>

#include "MWinScreens.h"

// A key text as shown on this system: the first "Control " becomes "Ctrl ".
std::string KeysAdaptText(const char* text);

class KeysCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  // Creates the seventeen controls in a window (the screen's own, or a host's).
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* win);
  // The same for the options screen, which hosts this list as its Keys page.
  static char AddPageControls(MWinCollectionController* c, MWinWindow* window);

 protected:
  ~KeysCollectionController() = default;
  enum { NUM_CONTROLS = 17 };
  MWinButton* controls_[NUM_CONTROLS] = {};
};

class KeysCC final : public KeysCollectionController {
 public:
  explicit KeysCC(MWinScreens* screens);
  ~KeysCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  MWinButton* GetControl(int n) const { return n >= 0 && n < NUM_CONTROLS ? controls_[n] : nullptr; }
};
