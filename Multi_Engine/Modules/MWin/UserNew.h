// The new player screen "uNEW": the player types a name, picks a country and
// presses "Continue"; the profile is created and saved and the game goes on.
// Also the player-name rule UserNewIsNameOk, shared with account names.
#pragma once

#include "MWinScreens.h"

class UserScreens;

// 1 when the name is acceptable as a player name: not empty, shorter than
// limit bytes, no leading or trailing tab or blank, none of the forbidden
// characters, no reserved word in any case, at most two dots, two blanks and
// two hyphens. too_long (optional) is 1 exactly when refused for its length.
char UserNewIsNameOk(const char* name, int limit, char* too_long);

class UserNewCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~UserNewCollectionController() = default;
  MWinButton* Name = nullptr;
  MWinButton* Back = nullptr;
  MWinButton* NameText = nullptr;
  MWinButton* Country = nullptr;
  MWinButton* CountryText = nullptr;
  MWinButton* Continue = nullptr;
  MWinButton* SolTextPic = nullptr;
};

class UserNewCC final : public UserNewCollectionController {
 public:
  UserNewCC(MWinScreens* screens, UserScreens* users);
  ~UserNewCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void NameCB();
  void AfterNamePopupCB(char result);
  void CountryCB();
  // Creates the player. Without reset an existing profile of that name is
  // never replaced: the player is told and nothing is written.
  char ContinueCB(char reset);
  char ResetAndLoadUser(const char* name);
  void CountyButtonExtraRenderCB(MWinButton* button, Dimension* d);

  const char* GetName() const { return name_; }
  void SetName(const char* name);
  EngInt8 GetNameCheckCountdown() const { return name_check_; }
  MWinButton* GetNameButton() const { return Name; }
  MWinButton* GetContinueButton() const { return Continue; }
  MWinButton* GetCountryButton() const { return Country; }

 private:
  static const char* RefusedNameText(const char* name, char too_long);
  [[maybe_unused]] UserScreens* users_;
  char name_[22] = {0};
  char previous_name_[22] = {0};
  char started_ = 0;
  int country_num_ = -1;
  EngInt8 name_check_ = 0;
};
