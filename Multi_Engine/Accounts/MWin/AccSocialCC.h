// The Facebook 'aFBK' and Google 'aGOG' account screens (collections
// "AccFacebook" and "AccGoogle"): a title picture, a one-line status and a
// Back button. On its first frame the screen starts the provider's sign-in
// in the embedded browser; once the player's id, name and e-mail address
// have been read, the account service (which checks the provider's access
// token with the provider) either signs in the online account that already
// uses that address, binding the identity to it, or registers a new account
// for it under the service id "F_<id>" or "G_<id>" (a taken name is
// numbered), and the local player is set up from it.
#pragma once

#include <string>

#include "MWinScreens.h"

class Facebook;
class GPlus;

// The layout both screens share.
class AccSocialCollectionController : public MWinCollectionController {
 public:
  void RemoveVars() override;

 protected:
  explicit AccSocialCollectionController(const char* collection_id) : collection_id_(collection_id) {}
  ~AccSocialCollectionController() = default;
  char BuildCollection(MWin* mwin);
  MWinButton *TitlePic = nullptr, *Status = nullptr, *Back = nullptr;
  const char* collection_id_;
};

class AccSocialCC : public AccSocialCollectionController {
 public:
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void UpdateButtons();
  void BackCB();
  // The sign-in's callback: the details have been read.
  void ConnectionComplete();
  bool SetupAccount();
  void LeavingScreen(char destroy_graphics);

  // The country list's answer (1: a country chosen) while the registration
  // waits for it.
  void AfterCountryChosenCB(char answer);
  int GetState() const { return state_; }
  const char* GetPlayerName() const { return player_name_; }
  const std::string& GetUserName() const { return user_name_; }
  const std::string& GetServiceId() const { return service_id_; }
  MWinButton* GetButton(const char* id) const;

 protected:
  AccSocialCC(MWinScreens* screens, const char* collection_id);
  ~AccSocialCC() = default;

  // The provider's side.
  virtual const char* ProviderName() const = 0;  // "Facebook", "Google"
  virtual char ServicePrefix() const = 0;        // 'F', 'G'
  virtual int AccountType() const = 0;
  virtual void StartSignIn() = 0;
  // One poll: 0 nothing running, 2 failed, other values running or done.
  virtual int Poll() = 0;
  virtual const char* DetailId() = 0;
  virtual const char* DetailName() = 0;
  virtual const char* DetailEmail() = 0;
  virtual const char* AccessToken() = 0;
  virtual const char* PictureUrl() = 0;
  virtual bool DownloadPicture(const char* path) = 0;
  virtual const char* PictureFile() const = 0;
  virtual char NoticeChoice() const = 0;
  virtual void ExitProvider() = 0;
  // The last sign-in failed because the provider could not be reached.
  virtual bool ProviderUnreachable() = 0;

 private:
  // A free user name, then the country (the machine's locale's, else the
  // player chooses it from a list) and FinishRegistration.
  bool Register();
  // The account registered with the provider's identity and country, the
  // provider's picture sent as its avatar, and the local player set up.
  bool FinishRegistration(const char* country);
  void ErrorNotice(const char* title, const char* text);
  void DeletePicture();

  int state_ = 0;
  char player_name_[20] = {0};
  std::string service_id_, user_name_, email_, picture_path_;
  char waiting_for_popup_ = 0;
  int country_choice_ = -1;  // the list's position while the country is asked
};

class AccFacebookCC final : public AccSocialCC {
 public:
  // facebook: the sign-in object (owned); null makes one.
  explicit AccFacebookCC(MWinScreens* screens, Facebook* facebook = nullptr);
  ~AccFacebookCC();
  char CreateCollection(MWin* mwin) override { return BuildCollection(mwin); }
  static void FriendsListUpdatedCB_Static(void* screen);
  Facebook* GetFacebook() const { return facebook_; }
  // Replaces the sign-in object (owned from now on).
  void SetFacebook(Facebook* facebook);

 private:
  const char* ProviderName() const override { return "Facebook"; }
  char ServicePrefix() const override { return 'F'; }
  int AccountType() const override;
  void StartSignIn() override;
  int Poll() override;
  const char* DetailId() override;
  const char* DetailName() override;
  const char* DetailEmail() override;
  const char* AccessToken() override;
  const char* PictureUrl() override { return nullptr; }
  bool DownloadPicture(const char* path) override;
  const char* PictureFile() const override { return "FbTemp.jpg"; }
  char NoticeChoice() const override { return 2; }
  void ExitProvider() override;
  bool ProviderUnreachable() override;

  Facebook* facebook_;
};

class AccGoogleCC final : public AccSocialCC {
 public:
  // google: the sign-in object (owned); null makes one.
  explicit AccGoogleCC(MWinScreens* screens, GPlus* google = nullptr);
  ~AccGoogleCC();
  char CreateCollection(MWin* mwin) override { return BuildCollection(mwin); }
  static void ConnectionCompleteCB_Static(void* screen);
  GPlus* GetGoogle() const { return google_; }
  // Replaces the sign-in object (owned from now on).
  void SetGoogle(GPlus* google);

 private:
  const char* ProviderName() const override { return "Google"; }
  char ServicePrefix() const override { return 'G'; }
  int AccountType() const override;
  void StartSignIn() override;
  int Poll() override;
  const char* DetailId() override;
  const char* DetailName() override;
  const char* DetailEmail() override;
  const char* AccessToken() override;
  const char* PictureUrl() override;
  bool DownloadPicture(const char* path) override;
  const char* PictureFile() const override { return "GpTemp.jpg"; }
  char NoticeChoice() const override { return 3; }
  void ExitProvider() override;
  bool ProviderUnreachable() override;

  GPlus* google_;
};
