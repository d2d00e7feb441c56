// The display options page 'DISP': game time and its format, the clock,
// auto-hiding corner buttons and their transparency, the players' pictures
// and the place of the player's own, and the battery indicator (when it is
// drawn, where, below which charge it flashes, its transparency). Every
// control is bound straight into the player's options; where the game shows
// an option the page pushes the change into it at once.
#pragma once

#include "MWinScreens.h"
#include "OptionPageHooks.h"

class DisplayCollectionController : public MWinCollectionController {
 public:
  enum {
    Bg, ShowTimeText, ShowTime, TimeFormatText, TimeFormat, ShowClockText, ShowClock, HideMenuText, HideMenu,
    ScoresTimeBlendText, ScoresTimeBlend, ShowPics, ShowPicsText, OwnPicText, OwnPicPos, ShowBatteryText,
    ShowBattery, BatteryPosText, BatteryPos, FlashBatteryText, FlashBattery, BatteryTransText, BatteryTrans,
    kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }
  static char AddPageControls(MWinCollectionController* c, MWinWindow* window);

 protected:
  ~DisplayCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class DisplayCC final : public DisplayCollectionController {
 public:
  DisplayCC(MWinScreens* screens, const OptionPageHooks* hooks);
  ~DisplayCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void ShowTimeCB();
  void TimeFormatCB();
  void HideMenuCB();
  void FlashBatteryCB();
  // Places and tints the battery indicator by the player's options; also
  // called by the game after a player is loaded (neither argument is read).
  void ShowBatteryCB(MWinButtonCallbackInfo* info, char at_start);
  void ShowPicsCB(char at_start);
  // Whether the click-anywhere message was shown in this run (for tests).
  static char& PopupShown();

 private:
  const OptionPageHooks* hooks_;
};
