// The select player screen "uSEL": one list of every player, where choosing a
// player loads it, with buttons to set up a new player, delete a player and
// quit. The start screen of handheld devices; on the desktop it is registered
// and works the same, and the start screen "uUSR" takes its place. A last
// player with its always-load byte set is loaded by itself 0.1 s after the
// screen starts (and the screen comes back when that load fails).
#pragma once

#include "MWinScreens.h"

class UserScreens;

class UserSelectCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~UserSelectCollectionController() = default;
  MWinButton *New = nullptr, *TitlePic = nullptr, *SelText = nullptr, *Panel = nullptr, *Delete = nullptr,
             *Exit = nullptr, *LangFlag = nullptr;
  // Handheld and tablet layouts only: null on the desktop.
  MWinButton *AlwaysLoad = nullptr, *Device = nullptr;
};

class UserSelectCC final : public UserSelectCollectionController {
 public:
  // A null registrar is asserted ("No user screens").
  UserSelectCC(MWinScreens* screens, UserScreens* users);
  ~UserSelectCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void PanelCB();
  void DeleteCB();
  void NewCB();
  void ExitCB();
  // The delete popups: an entry chosen in the list, then the Yes/No answer.
  void AfterDeletePanelCB(int selected);
  void AfterDeletePopupCB(char result);

  // 0 idle, 1 waiting for its time, 2 loading.
  char GetAutoLoadState() const { return auto_load_state_; }
  double GetAutoLoadTime() const { return auto_load_time_; }
  int GetDeleteSel() const { return delete_sel_; }
  MWinButton* GetControl(const char* id) const;
  UserScreens* GetUsers() const { return users_; }

 private:
  void Idle();
  UserScreens* users_;
  char auto_load_state_ = 0;
  double auto_load_time_ = 0.0;
  int delete_sel_ = 0;
  char country_code_[3] = {0};
};

// The panel's entry text (the context is the UserSelectCC): the entry's
// display name, or "".
const char* UserSelectFillPanelCB(int entry, MWinButton* panel, void* context);
