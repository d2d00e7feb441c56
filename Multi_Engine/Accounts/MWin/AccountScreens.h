// The account screens' registrar and the account choice screen 'aNSL'
// (collection "AccNewSel"): a new player, or a local player who wants to go
// online, chooses between creating an online account, signing in (with a
// user name, Facebook or Google) and, for a new player, an offline player.
//
// AccountScreens owns the controllers of the account screens and registers
// them with the screen manager: the choice 'aNSL', registration and details
// 'aARG', sign-in 'aLGN', the profile 'aPRO', the rankings 'aRNK' and the
// Facebook 'aFBK' and Google 'aGOG' sign-ins. Main thread only.
#pragma once

#include "MWinScreens.h"
#include "ScreenLayout.h"

class AccFacebookCC;
class AccGoogleCC;
class AccLoginCC;
class AccRankingsCC;
class EngTexture;
class AccProfileCC;
class AccRegCC;

enum : euint {
  ACC_NEW_SEL_SCREEN_ID = 0x614E534Cu,  // 'aNSL'
  ACC_REG_SCREEN_ID = 0x61415247u,      // 'aARG'
  ACC_LOGIN_SCREEN_ID = 0x614C474Eu,    // 'aLGN'
  ACC_FACEBOOK_SCREEN_ID = 0x6146424Bu,  // 'aFBK'
  ACC_GOOGLE_SCREEN_ID = 0x61474F47u,   // 'aGOG'
  ACC_PROFILE_SCREEN_ID = 0x6150524Fu,  // 'aPRO'
  ACC_RANKINGS_SCREEN_ID = 0x61524E4Bu,  // 'aRNK'
};

class AccNewSelCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~AccNewSelCollectionController() = default;
  MWinButton *TitlePic = nullptr, *Create = nullptr, *Login = nullptr, *LoginFacebook = nullptr,
             *LoginGoogle = nullptr, *CreateLocal = nullptr, *Back = nullptr;
};

class AccNewSelCC final : public AccNewSelCollectionController {
 public:
  explicit AccNewSelCC(MWinScreens* screens);
  ~AccNewSelCC() = default;

  // data: the local player's name to tie to an account, "" for a new player,
  // null to keep the name of the previous visit.
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  // With a player name: the players screen; without: back when a player is
  // loaded, else the players screen.
  void BackCB();

  const char* GetPlayerName() const { return player_name_; }
  MWinButton* GetButton(const char* id) const;

 private:
  void Goto(euint id, void* data);
  char player_name_[20] = {0};
};

class AccountScreens {
 public:
  explicit AccountScreens(MWinScreens* screens);
  ~AccountScreens();
  AccountScreens(const AccountScreens&) = delete;
  AccountScreens& operator=(const AccountScreens&) = delete;

  // Registers the screens this build has; 1 when all of them registered.
  char AddScreens();
  // While the registration or the sign-in screen is shown, its graphics.
  void CreateGraphics();
  void DestroyGraphics();

  AccNewSelCC* GetChoice() const { return choice_; }
  AccRegCC* GetRegistration() const { return registration_; }
  AccLoginCC* GetLogin() const { return login_; }
  AccProfileCC* GetProfile() const { return profile_; }
  AccRankingsCC* GetRankings() const { return rankings_; }
  AccFacebookCC* GetFacebook() const { return facebook_; }
  AccGoogleCC* GetGoogle() const { return google_; }

 private:
  MWinScreens* screens_;
  AccNewSelCC* choice_;
  AccRegCC* registration_;
  AccLoginCC* login_;
  AccProfileCC* profile_;
  AccRankingsCC* rankings_;
  AccFacebookCC* facebook_;
  AccGoogleCC* google_;
};

// Shows the texture as the button's picture at its own proportions, centred
// in the button (the account pictures are not square).
void AccountScreensAttachPicture(MWinButton* button, EngTexture* texture);

// Builds a screen's collection and its window "MainWin" with the controls of
// the rows, each into its slot: a titled window (0, 30, 640 x height) with a
// "Back" hide button (and an extra button with extra_text) when title is
// given, else the plain full-screen window. 0 when a part is missing (logged).
char AccountScreensBuild(MWin* mwin, MWinCollectionController* controller, const char* collection_id,
                         const char* title, float height, const ScreenLayoutRow* rows, int count,
                         MWinButton** const* slots, MWinCollection** collection, MWinWindow** window,
                         const char* extra_text = nullptr);
