// The sign-in screen 'aLGN' (collection "AccLogin"): a user name or e-mail
// address and a password; the password is checked by the web service, which
// answers with a session, and the shared last step AccLoginCC_Login fetches
// the account's details and picture and sets up the local player, after
// which the game shows its main screen.
#pragma once

#include "MWinScreens.h"

class Game;

class AccLoginCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~AccLoginCollectionController() = default;
  MWinButton *LoginBg = nullptr, *NameOrEmailText = nullptr, *NameOrEmail = nullptr, *PasswordText = nullptr,
             *Password = nullptr, *Login = nullptr, *Forgot = nullptr, *CheckInfo = nullptr;
};

class AccLoginCC final : public AccLoginCollectionController {
 public:
  explicit AccLoginCC(MWinScreens* screens);
  ~AccLoginCC() = default;

  // data: an e-mail address fills the name field; any other text is the
  // local player to tie to the account (null keeps it). Every start empties
  // the password, and the name field unless an address was given: nothing
  // of an earlier attempt stays. The cursor goes into the first empty field.
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void UpdateButtons();
  // The fields' own checks, without the service and without a popup: what is
  // wrong with field 0 (the name or e-mail) or 1 (the password), null for
  // nothing (an empty field is not checked).
  const char* FieldProblem(int field) const;
  // The text said on the form ("" for none).
  const char* GetCheckInfo() const;
  // Sign in: the fields are checked (a problem is said on the form), then the
  // service checks the password.
  void LoginCB();
  void Cleanup() { player_name_[0] = 0; }
  char CreateGraphics() { return 1; }
  void DestroyGraphics() {}

  const char* GetPlayerName() const { return player_name_; }
  const char* GetNameOrEmail() const { return name_or_email_; }
  MWinButton* GetButton(const char* id) const;

 private:
  // A failed sign-in: a notice in the error colours for 2 seconds.
  void CheckFailed(const char* text);
  // The text on the form (null or empty hides it): the first problem of the
  // fields left so far, or of both (all).
  void ShowCheckInfo(bool all);

  int focus_step_ = 0;  // 1: the cursor goes into the first empty field on the next tick
  bool left_[2] = {false, false};  // the name and the password were left once
  char player_name_[20] = {0};
  char name_or_email_[100] = {0};
  char password_[30] = {0};
};

// The last step of every sign-in: the account's details from the service
// (the session of the sign-in), its picture, and the local player set up
// from it (the game then shows its main screen). notice_choice non-zero
// shows "Connecting..." as the third notice, zero "Connecting (3/3) ...".
// False after telling the user.
bool AccLoginCC_Login(Game* game, MWin* mwin, const char* player_name, int type, const char* name_or_email,
                      const char* password, const char* service_id, const char* picture_url, char verified,
                      char notice_choice);
