// The System page 'mSYS' of the options screen: windowed or full screen,
// the full-screen mode, the refresh frequency and the antialiasing level.
// It lists the main display's modes, enables Change only when the choice
// differs from the mode in use, and on Change hands the request to the main
// window (carried out on its next tick) and closes the options screen.
// Entering the page saves the mode in use into the start-up settings.
#pragma once

#include "MWinScreens.h"
#include "OptionsCC.h"

class EngResModes;
struct EngResMode;

enum : euint { SYSTEM_SCREEN_ID = 0x6D535953u };  // 'mSYS'

class SystemCollectionController : public MWinCollectionController {
 public:
  enum { Bg, ModeText, Mode, Res, FreqText, Freq, AaText, Aa, AaInfo, Change, kNumControls };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }
  static char AddPageControls(MWinCollectionController* c, MWinWindow* window);

 protected:
  ~SystemCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class SystemCC final : public SystemCollectionController {
 public:
  SystemCC(MWinScreens* screens, const OptionsGameHooks* hooks);
  ~SystemCC();
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void UpdateButtons();
  void AACB(MWinButtonCallbackInfo* info);
  void FreqCB(MWinButtonCallbackInfo* info);
  void AAInfoCB();
  void ChangeCB();
  void DoneCB();
  void ResChangeDoneCB();

  char IsChanged() const { return changed_; }
  int GetInitialModeNumber() const { return initial_mode_; }
  int GetFreqIndex() const { return freq_index_; }
  int GetAAIndex() const { return aa_index_; }
  EngResModes* GetModes() const { return modes_; }
  const EngResMode* GetCurrentEntry() const { return entry_; }

  static const ENG_CHAR* DisplayModeStringsCB(int entry, MWinButton* button, void* system);
  static const ENG_CHAR* FreqListStringsCB(int entry, MWinButton* button, void* system);
  static const ENG_CHAR* AAListStringsCB(int entry, MWinButton* button, void* system);
  static const ENG_CHAR* GetFullScreenResModeEntryAsStringCB_Static(int entry, MWinButton* button, void* system);

 private:
  const OptionsGameHooks* hooks_;
  char changed_ = 0;
  char initial_windowed_ = 0;
  int initial_mode_ = 0;
  int initial_freq_ = 0, freq_index_ = 0;
  int initial_aa_ = 0, aa_index_ = 0;
  EngResModes* modes_ = nullptr;
  const EngResMode* entry_ = nullptr;
  char freq_text_[16];
};

void SystemControlResChangeDoneCB(void* system);
