// The pause screen "PAUS": a "GAME PAUSED" box over the table until the
// player presses "Resume", which leaves through HelpDoneCB.
#pragma once

#include "MWinScreens.h"

class PauseCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~PauseCollectionController() = default;
  MWinButton* Done = nullptr;
  MWinButton* Bg = nullptr;
  MWinButton* Box = nullptr;  // the handheld layout's box; unused on the desktop
};

class PauseCC final : public PauseCollectionController {
 public:
  explicit PauseCC(MWinScreens* screens);
  ~PauseCC() = default;
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  MWinButton* GetDone() const { return Done; }
  MWinButton* GetBg() const { return Bg; }
};
