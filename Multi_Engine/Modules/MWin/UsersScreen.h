// The players' start screen "uUSR": continue the last player (by itself 0.1 s
// after the screen starts when that player's always-load byte is set), set up
// a new player, load another, or quit; the splash is held in its middle.
// Also the title graphics the player screens and the main menu share.
#pragma once

#include "MWinScreens.h"

class EngPicture;
class EngTexture;
class UserScreens;

extern EngTexture uc_title_text_tex;
extern EngPicture uc_title_text_epic;

// Loads the module title (and the splash graphics); always 1.
char UsersControlCreateGraphics();
void UsersControlDestroyGraphics();
// Dresses a control as the module title, centred at the top.
void UsersControlSetupTitleButton(MWinButton* button, char keep_position);
// Shows the language flag only when the module asks for it and there are two languages.
void UsersUpdateFlag(MWin* mwin, MWinButton* button);
char UsersControlSplashWaitCB(double seconds_held, void* context);

class UsersCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~UsersCollectionController() = default;
  MWinButton* Continue = nullptr;
  MWinButton* New = nullptr;
  MWinButton* Manage = nullptr;
  MWinButton* Device = nullptr;
  MWinButton* Exit = nullptr;
  MWinButton* TitlePic = nullptr;
  MWinButton* LoadProgress = nullptr;
  MWinButton* AlwaysLoad = nullptr;
  MWinButton* LangFlag = nullptr;
};

class UsersCC final : public UsersCollectionController {
 public:
  UsersCC(MWinScreens* screens, UserScreens* users);
  ~UsersCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void ContinueCB();
  void NewCB();
  void LoadCB();
  void ContinueExtraRenderCB(MWinButton* button);

  double GetAutoContinueTime() const { return auto_continue_time_; }
  MWinButton* GetContinueButton() const { return Continue; }
  MWinButton* GetManageButton() const { return Manage; }
  MWinButton* GetNewButton() const { return New; }
  MWinButton* GetAlwaysLoadButton() const { return AlwaysLoad; }
  MWinButton* GetLoadProgressButton() const { return LoadProgress; }

 private:
  UserScreens* users_;
  char country_code_[3] = {0};
  // The flag of country_code_, looked up once when the code is read (-1 none).
  int country_num_ = -1;
  double auto_continue_time_ = 0.0;
};
