// The general options page 'GENL': card and game sounds with their volumes
// and the table effects, bound straight into the player's options. Shown
// inside the options screen; the sounds are applied when the page is left
// (DoneCB). The handheld controls (confirm input, rotation, device, hybrid
// mode) are made hidden and stay so on the desktop.
#pragma once

#include "MWinScreens.h"
#include "OptionPageHooks.h"

class GeneralCollectionController : public MWinCollectionController {
 public:
  enum {
    Bg, ConfirmInputText, ConfirmInput, RotationText, Rotation, CardSoundsText, CardSounds, CardSoundsVolText,
    CardSoundsVol, GameSoundsText, GameSounds, GameSoundsVolText, GameSoundsVol, EffectsText, Effects, Device,
    HybridModeText, HybridMode, HybridModeInfo, kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }
  // For the options screen's page table.
  static char AddPageControls(MWinCollectionController* c, MWinWindow* window);

 protected:
  ~GeneralCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class GeneralCC final : public GeneralCollectionController {
 public:
  GeneralCC(MWinScreens* screens, const OptionPageHooks* hooks);
  ~GeneralCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void DoneCB(char leave);
  void RotationCB();
  static void PageDone(MWinCollectionController* c) { static_cast<GeneralCC*>(c)->DoneCB(0); }

 private:
  const OptionPageHooks* hooks_;
};
