// The start-up options page 'STAR': whether the next start continues with
// the current player without asking (the player's always-start option) and
// whether the start-up display window is shown (a start-up setting, saved
// to the start-up file the moment it changes).
#pragma once

#include "MWinScreens.h"
#include "OptionPageHooks.h"

class StartupCollectionController : public MWinCollectionController {
 public:
  enum { Bg, AlwaysStartText, AlwaysStart, AlwaysStartInfo, ShowResWinText, ShowResWin, kNumControls };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }
  static char AddPageControls(MWinCollectionController* c, MWinWindow* window);

 protected:
  ~StartupCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class StartupCC final : public StartupCollectionController {
 public:
  StartupCC(MWinScreens* screens, const OptionPageHooks* hooks);
  ~StartupCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void AlwaysStartInfoCB();

 private:
  const OptionPageHooks* hooks_;
};
