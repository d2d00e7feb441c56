// The registration and details screen 'aARG' (collection "AccReg").
// Registration mode creates an own online account from an e-mail address, a
// user name, a password, a country and an optional photo, then sets up the
// local player from it (the game then shows its main screen). Details mode
// (start text "_^_Change_#_", from the profile) shows the signed-in account
// and changes its photo, country, e-mail address (confirmed from the old
// address), user name (once) or password (on the web site).
#pragma once

#include <string>

#include "MWinScreens.h"

class Account;
class EngPictureChooser;
class EngTexture;

class AccRegCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~AccRegCollectionController() = default;
  MWinButton *LoginBg = nullptr, *EmailText = nullptr, *Email = nullptr, *EmailChange = nullptr,
             *UserNameText = nullptr, *UserName = nullptr, *UserNameChange = nullptr, *PasswordText = nullptr,
             *Password = nullptr, *PasswordChange = nullptr, *CountryText = nullptr, *Country = nullptr,
             *PhotoText = nullptr, *PicShowType = nullptr, *PhotoInfo = nullptr, *Photo = nullptr,
             *PhotoPic = nullptr, *Create = nullptr, *CheckInfo = nullptr;
};

class AccRegCC final : public AccRegCollectionController {
 public:
  explicit AccRegCC(MWinScreens* screens);
  ~AccRegCC();

  void StartingCB(void* data) override;
  void TickCB() override;
  // Over the windows: the picture chooser's preview.
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  char CreateGraphics();
  void DestroyGraphics();
  void UpdateButtons();
  void UpdatePhotoButton(bool remove);
  // The e-mail change's check (details mode): the address's form, then the
  // service's answer whether it is free; a failure is a popup.
  bool CheckEmailIsOk(const char* text);
  // The fields' own checks, made without the service and without a popup:
  // what is wrong with field 0 (e-mail), 1 (user name) or 2 (password), null
  // for nothing (an empty field is not checked); the first problem of the
  // fields left so far (all: of every field).
  const char* FieldProblem(int field) const;
  const char* FirstProblem(bool all) const;
  // The text said on the form ("" for none).
  const char* GetCheckInfo() const;
  void RegisterCB();
  void Register2CB();
  // Details mode: uploads a new photo (then the country), or sends the new
  // country; check_only answers whether there is anything to send.
  bool ChangeCB(bool check_only);
  bool Change2CB(bool check_only);
  void EmailChangeCB();
  void UserNameChangeCB();
  void PasswordChangeCB();
  void BackCB();
  void Cleanup();

  // Popup answers (1: OK or Yes).
  void AfterEmailInUsePopupCB(char answer);
  void AfterNewEmailEnteredCB(char answer);
  void AfterUserNameChange1CB(char answer);
  void AfterUserNameChange2CB(char answer);
  void AfterUserNameChange3CB(char answer);
  void AfterPasswordCB(char answer);
  void CountyButtonExtraRenderCB(Dimension* d);

  bool IsDetailsMode() const { return details_mode_; }
  char GetChooserStep() const { return chooser_step_; }
  const std::string& GetPhotoPath() const { return photo_path_; }
  EngTexture* GetPhotoTexture() const { return photo_texture_; }
  EngPictureChooser* GetChooser() const { return chooser_; }
  MWinButton* GetButton(const char* id) const;

 private:
  Account* CurrentAccount() const;
  // The selected country's code, or the account's (details) or local player's without a list.
  // An empty code while no country is chosen.
  const char* SelectedCountryCode() const;
  void CheckFailed(const char* text, double seconds);
  // The text on the form (null or empty hides it).
  void ShowCheckInfo(const char* text);
  void ShowEmailInUsePopup();
  void DropPhoto();

  int focus_step_ = 0;  // 1: the cursor goes into the e-mail on the next tick
  bool details_mode_ = false;
  bool country_chosen_ = false;
  bool left_[3] = {false, false, false};  // the e-mail, user name and password were left once
  char player_name_[20] = {0};
  char user_name_[20] = {0};
  char new_user_name_[20] = {0};
  char password_[30] = {0};
  char email_[100] = {0};
  char new_email_[100] = {0};
  char chooser_step_ = 0;
  std::string photo_path_;
  EngPictureChooser* chooser_ = nullptr;
  EngTexture* photo_texture_ = nullptr;
};
