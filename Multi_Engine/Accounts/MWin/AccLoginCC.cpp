#include "AccLoginCC.h"

#include <cstring>
#include <string>

#include "Account.h"
#include "AccountAvatar.h"
#include "AccountProviderPictures.h"
#include "AccountRequests.h"
#include "AccountScreens.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinGroup.h"
#include "MWinWindow.h"
#include "PrefFolder.h"
#include "ScreenLayout.h"
#include "UserClass.h"
#include "Various.h"

namespace {

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const char* const NONE = "MWIN_TEXBUT_NONE";
const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE, R = MWIN_ALIGN_RIGHT;

const ScreenLayoutRow kRows[] = {
    {"LoginBg", MWIN_BT_FRAME, NONE, "Your info", 120, 150, 400, 180, L, 0, 0, nullptr, 0},
    {"NameOrEmailText", MWIN_BT_STATIC, NONE, "Username or Email:", 150, 190, 120, 30, R, 0, 0, nullptr, 0},
    {"NameOrEmail", MWIN_BT_TEXT_EDIT, DEF, "", 275, 190, 215, 30, L, 0, 0, nullptr, 0},
    {"PasswordText", MWIN_BT_STATIC, NONE, "Password:", 150, 230, 120, 30, R, 0, 0, nullptr, 0},
    {"Password", MWIN_BT_TEXT_EDIT, DEF, "", 275, 230, 160, 30, L, 0, 0, nullptr, 0},
    {"Login", MWIN_BT_PUSH, DEF, "Sign in", 270, 285, 100, 30, C, 0, 0, nullptr, 0},
    {"Forgot", MWIN_BT_PUSH, DEF, "Forgot?", 445, 235, 45, 22, C, 0.75f, 0.9f, nullptr, 0},
};
const int kCount = sizeof(kRows) / sizeof(kRows[0]);

}  // namespace

char AccLoginCollectionController::CreateCollection(MWin* mwin) {
  MWinButton** slots[] = {&LoginBg, &NameOrEmailText, &NameOrEmail, &PasswordText, &Password, &Login, &Forgot};
  static_assert(sizeof(slots) / sizeof(slots[0]) == kCount, "one slot per control");
  return AccountScreensBuild(mwin, this, "AccLogin", "Sign in to your Fernhollow Network Account", 480, kRows,
                             kCount, slots, &collection_, &MainWin);
}

void AccLoginCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  LoginBg = NameOrEmailText = NameOrEmail = PasswordText = Password = Login = Forgot = nullptr;
}

AccLoginCC::AccLoginCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

MWinButton* AccLoginCC::GetButton(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

void AccLoginCC::StartingCB(void* data) {
  const char* text = static_cast<const char*>(data);
  if (text && text[0] && Account_IsEmailAddressValid(text)) {
    EngSafeStrcpy(name_or_email_, text, sizeof(name_or_email_));
  } else if (text) {
    EngSafeStrcpy(player_name_, text, sizeof(player_name_));
  }
  if (NameOrEmail) {
    NameOrEmail->TextEditRegisterStringVariable(name_or_email_, sizeof(name_or_email_));
    NameOrEmail->TextEditFirstLetterCaps();
  }
  if (Password) {
    Password->TextEditRegisterStringVariable(password_, sizeof(password_));
    Password->TextEditHideLetters();
  }
  focus_step_ = 0;
  UpdateButtons();
  if (!name_or_email_[0]) focus_step_ = 1;
}

void AccLoginCC::UpdateButtons() {
  MWinEnableButton(Password, name_or_email_[0] != 0);
  MWinEnableButton(Login, name_or_email_[0] != 0 && password_[0] != 0);
}

void AccLoginCC::CheckFailed(const char* text) {
  if (!mwin_) return;
  mwin_->PopupSetErrorColoursForNextPopup();
  mwin_->PopupNoticeForTime(nullptr, text, 2.0, 0);
}

bool AccLoginCC::CheckUsernameOrEmailIsOk() {
  if (strchr(name_or_email_, '@')) {
    if (Account_IsEmailAddressValid(name_or_email_)) return true;
    CheckFailed("The email entered is not valid.");
    return false;
  }
  if (!Account_IsStringValid(name_or_email_, 1, 0)) {
    CheckFailed("Invalid username.");
    return false;
  }
  if (strlen(name_or_email_) < 3) {
    CheckFailed("Username is too short.");
    return false;
  }
  return true;
}

bool AccLoginCC::CheckPasswordIsOk() {
  if (!Account_IsPasswordValid(password_)) {
    CheckFailed("Invalid password.");
    return false;
  }
  if (strlen(password_) < 4) {
    CheckFailed("Password too short.");
    return false;
  }
  return true;
}

void AccLoginCC::TickCB() {
  if (mwin_ && mwin_->PopupIsOn()) return;
  switch (focus_step_) {
    case 1:
      focus_step_ = 2;
      if (NameOrEmail && !NameOrEmail->TextEditIsTextBeingEdited()) NameOrEmail->TextEditMoveCursorToButtonAndTurnOnEditing();
      break;
    case 3:
      if (name_or_email_[0] && CheckUsernameOrEmailIsOk()) {
        focus_step_ = 4;
        UpdateButtons();
      } else {
        focus_step_ = 0;
      }
      break;
    case 4:
      focus_step_ = 5;
      if (Password && !Password->TextEditIsTextBeingEdited()) Password->TextEditMoveCursorToButtonAndTurnOnEditing();
      break;
    case 6:
      if (password_[0] && CheckPasswordIsOk()) {
        focus_step_ = 7;
        UpdateButtons();
      } else {
        focus_step_ = 0;
      }
      break;
    case 7:
      focus_step_ = 8;
      if (Login) Login->MoveCursorToButtonsCenter();
      break;
    default:
      break;
  }
}

void AccLoginCC::LoginCB() {
  if (!mwin_) return;
  mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting (1/3) ...");
  char verified = 0;
  if (Account_CheckUserAndPassword(mwin_, name_or_email_, password_, &verified, 1)) {
    mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting (2/3) ...");
    AccLoginCC_Login(game_, mwin_, player_name_, ACCOUNT_TYPE_OWN, name_or_email_, password_, nullptr, nullptr,
                     verified, 1);
    return;
  }
  if (!mwin_->PopupIsOn()) CheckFailed("Sign in failed.");
}

char AccLoginCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == NameOrEmail) {
    if (focus_step_ == 2) focus_step_ = 3;
    UpdateButtons();
  } else if (button == Password) {
    if (focus_step_ == 5) focus_step_ = 6;
    UpdateButtons();
  } else if (button == Login) {
    LoginCB();
  } else if (button == Forgot) {
    VariousGoOnlineToFernhollow(nullptr, nullptr, "network/forgot.html", 0, 0, 1, 0);
  } else if (MainWin && button == MainWin->GetHideButton()) {
    Cleanup();
    if (screens_) screens_->GoBack();
  } else {
    return 0;
  }
  return 1;
}

bool AccLoginCC_Login(Game* game, MWin* mwin, const char* player_name, int type, const char* name_or_email,
                      const char* password, const char* service_id, const char* picture_url, char verified,
                      char notice_choice) {
  const char* func = __PRETTY_FUNCTION__;
  if (!game || !mwin || !name_or_email || !name_or_email[0]) {
    DebugStandardError(func, BAPA);
    return false;
  }
  char user_name[ACCOUNT_USER_NAME_SIZE] = {0}, email[ACCOUNT_EMAIL_SIZE] = {0}, country[3] = {0}, extension[5] = {0};
  if (!Account_GetUserInfoFromServer(name_or_email, user_name, email, country, extension)) {
    mwin->PopupSetErrorColoursForNextPopup();
    mwin->PopupNoticeForTime(nullptr, "Problem getting information from server.", 2.0, 0);
    return false;
  }
  mwin->PopupNoticeShowItAndRemoveIt(nullptr, notice_choice ? "Connecting..." : "Connecting (3/3) ...");
  // The account's picture, fetched into the data folder for the player to
  // take as its own: the service's avatar, else the Google or Facebook one.
  std::string picture;
  if (extension[0]) {
    const std::string file = std::string(user_name) + "." + extension;
    const char* path = PrefFolderGetMainFolderWithFileAppended(file.c_str());
    if (path && Account_DownloadAvatarToFile(file.c_str(), path)) {
      picture = path;
    } else {
      DebugErrorAlt(func, "Problem downloading avatar.");
    }
  } else if ((type == ACCOUNT_TYPE_GOOGLE && picture_url && picture_url[0]) ||
             (type == ACCOUNT_TYPE_FACEBOOK && service_id && service_id[0])) {
    const char* found = PrefFolderGetMainFolderWithFileAppended((std::string(user_name) + ".jpg").c_str());
    const std::string path = found ? found : "";
    if (!path.empty() && (type == ACCOUNT_TYPE_GOOGLE ? GPlus_DownloadUsersPictureToFile(picture_url, path.c_str(), 256)
                                                      : FacebookDownloadUsersPictureToFile(service_id, 256, 256,
                                                                                           path.c_str())))
      picture = path;
  }
  char* hash = password && password[0] ? Account_GetPasswordHashFromPassword(password) : nullptr;
  const char ok = UserCreateOrUpdateUserFromNetworkAccount(game, user_name, player_name, type, hash, service_id,
                                                           email, country, picture.empty() ? nullptr : picture.c_str(),
                                                           verified);
  if (hash) EngFree(hash, 1, func);
  if (!ok) mwin->PopupErrorMessage("You signed in ok, but your player could not be setup.");
  if (!picture.empty()) EngFileDeleteIfExists(picture.c_str(), 1);
  return ok != 0;
}
