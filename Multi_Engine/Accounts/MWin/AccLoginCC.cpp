/*
 * Runs the sign-in form and the account set-up that follows a good password. The edit boxes write
 * into the controller's own buffers; leaving a field brings a button callback, which enables the
 * next controls and shows the first problem found. Sign in repeats those checks locally, then has
 * the service check the password, and only then calls the free function AccLoginCC_Login. That
 * function takes the account's details and picture from the network and hands them to the user
 * code. StartingCB has to run before the form is used, since it registers the buffers.
 */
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
    // What is wrong with a field the player has left, in the frame's title
    // bar: nothing there takes the keys.
    {"CheckInfo", MWIN_BT_STATIC, NONE, "", 230, 152, 280, 25, R, 0.85f, 0.95f, nullptr, 1},
};
const int kCount = sizeof(kRows) / sizeof(kRows[0]);

}  // namespace

char AccLoginCollectionController::CreateCollection(MWin* mwin) {
  // Slots pair with kRows by position: slots[5] is Login because row 5 is "Login". The
  // static_assert compares only the counts, so a control that is added or moved has to change
  // place in both lists.
  MWinButton** slots[] = {&LoginBg, &NameOrEmailText, &NameOrEmail, &PasswordText, &Password, &Login, &Forgot,
                          &CheckInfo};
  static_assert(sizeof(slots) / sizeof(slots[0]) == kCount, "one slot per control");
  const char ok = AccountScreensBuild(mwin, this, "AccLogin", "Sign in to your Fernhollow Network Account", 480,
                                      kRows, kCount, slots, &collection_, &MainWin);
  if (CheckInfo) CheckInfo->SetTextColour(1.0f, 0.45f, 0.4f, 1.0f);
  return ok;
}

void AccLoginCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  LoginBg = NameOrEmailText = NameOrEmail = PasswordText = Password = Login = Forgot = CheckInfo = nullptr;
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
  // Another account's name or password from an earlier visit is not offered.
  name_or_email_[0] = 0;
  memset(password_, 0, sizeof(password_));
  // A valid address leaves player_name_ as it was. An empty string fails this test and so clears
  // player_name_, while null changes nothing.
  if (text && text[0] && Account_IsEmailAddressValid(text)) {
    EngSafeStrcpy(name_or_email_, text, sizeof(name_or_email_));
  } else if (text) {
    EngSafeStrcpy(player_name_, text, sizeof(player_name_));
  }
  if (NameOrEmail) {
    // The boxes get these member arrays and their sizes, so the checks and the sign-in read
    // name_or_email_ and password_ directly instead of asking the controls for their text.
    NameOrEmail->TextEditRegisterStringVariable(name_or_email_, sizeof(name_or_email_));
    NameOrEmail->TextEditFirstLetterCaps();
  }
  if (Password) {
    Password->TextEditRegisterStringVariable(password_, sizeof(password_));
    Password->TextEditHideLetters();
  }
  // A form: Return in a field signs in once it can.
  if (Login) Login->SetDefaultButtonForParentWindow();
  // Reset before ShowCheckInfo(false), which then finds no field to check and hides a message kept
  // from an earlier visit.
  left_[0] = left_[1] = false;
  ShowCheckInfo(false);
  UpdateButtons();
  focus_step_ = 1;
}

// Only emptiness counts here. A malformed name still enables Password and, with a password, Sign
// in; LoginCB is where the problem then stops the attempt.
void AccLoginCC::UpdateButtons() {
  MWinEnableButton(Password, name_or_email_[0] != 0);
  MWinEnableButton(Login, name_or_email_[0] != 0 && password_[0] != 0);
}

void AccLoginCC::CheckFailed(const char* text) {
  if (!mwin_) return;
  mwin_->PopupSetErrorColoursForNextPopup();
  mwin_->PopupNoticeForTime(nullptr, text, 2.0, 0);
}

// An '@' decides which rules apply to field 0: with one, the text is judged as an address, without
// one as a user name. A two-character name that passes Account_IsStringValid is still too short,
// three are enough; a password needs four. The results are string literals, so nobody frees them.
const char* AccLoginCC::FieldProblem(int field) const {
  if (field == 0) {
    if (!name_or_email_[0]) return nullptr;
    if (strchr(name_or_email_, '@')) {
      return Account_IsEmailAddressValid(name_or_email_) ? nullptr : "The email entered is not valid.";
    }
    if (!Account_IsStringValid(name_or_email_, 1, 0)) return "Invalid username.";
    return strlen(name_or_email_) < 3 ? "Username is too short." : nullptr;
  }
  if (!password_[0]) return nullptr;
  if (!Account_IsPasswordValid(password_)) return "Invalid password.";
  return strlen(password_) < 4 ? "Password too short." : nullptr;
}

const char* AccLoginCC::GetCheckInfo() const {
  return CheckInfo && CheckInfo->shown && CheckInfo->GetTextP() ? CheckInfo->GetTextP() : "";
}

void AccLoginCC::ShowCheckInfo(bool all) {
  const char* problem = nullptr;
  // The loop ends at the first problem, so a bad name is reported before a bad password and the
  // form shows one message at a time.
  for (int field = 0; field < 2 && !problem; field++) {
    if (all || left_[field]) problem = FieldProblem(field);
  }
  if (!CheckInfo) return;
  CheckInfo->SetText(problem ? problem : "");
  if (problem) {
    CheckInfo->Show();
  } else {
    CheckInfo->Hide();
  }
}

void AccLoginCC::TickCB() {
  // While a popup is on, focus_step_ stays 1, so the cursor move is put off to a later tick and
  // not lost.
  if (focus_step_ != 1 || (mwin_ && mwin_->PopupIsOn())) return;
  focus_step_ = 0;
  // With an address given at the start, the name is filled and the cursor goes to Password, which
  // UpdateButtons has enabled by then. With both filled there is nothing to focus.
  MWinButton* first = !name_or_email_[0] ? NameOrEmail : !password_[0] ? Password : nullptr;
  if (first && first->IsEnabled() && !first->TextEditIsTextBeingEdited()) {
    first->TextEditMoveCursorToButtonAndTurnOnEditing();
  }
}

void AccLoginCC::LoginCB() {
  if (!mwin_) return;
  if (FieldProblem(0) || FieldProblem(1)) {
    // Marking both fields as left makes later ShowCheckInfo(false) calls go on reporting either
    // one until it is corrected.
    left_[0] = left_[1] = true;
    ShowCheckInfo(true);
    return;
  }
  mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting (1/3) ...");
  char verified = 0;
  if (Account_CheckUserAndPassword(mwin_, name_or_email_, password_, &verified, 1)) {
    mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting (2/3) ...");
    AccLoginCC_Login(game_, mwin_, player_name_, ACCOUNT_TYPE_OWN, name_or_email_, password_, nullptr, nullptr,
                     verified, 1);
    return;
  }
  // A popup that is already on is left standing; the general notice appears only when the check
  // showed nothing itself.
  if (!mwin_->PopupIsOn()) CheckFailed("Sign in failed.");
}

char AccLoginCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == NameOrEmail || button == Password) {
    // A field the player left (by Return, Tab or a click elsewhere): the
    // password and Sign in are enabled before the click that ended it
    // reaches them, and what is wrong with it is said on the form.
    left_[button == NameOrEmail ? 0 : 1] = true;
    UpdateButtons();
    ShowCheckInfo(false);
  } else if (button == Login) {
    LoginCB();
  } else if (button == Forgot) {
    VariousGoOnlineToFernhollow(nullptr, nullptr, "network/forgot.html", 0, 0, 1, 0);
  } else if (MainWin && button == MainWin->GetHideButton()) {
    // Cleanup drops the local player's name before leaving. Otherwise a later start with null
    // data, which keeps the name, would tie the account to the player of this visit.
    Cleanup();
    if (screens_) screens_->GoBack();
  } else {
    return 0;
  }
  return 1;
}

// Missing arguments or a failed fetch of the details end the sign-in early. A picture that cannot
// be fetched does not: the player is then set up without one, and the result is that of the
// set-up.
bool AccLoginCC_Login(Game* game, MWin* mwin, const char* player_name, int type, const char* name_or_email,
                      const char* password, const char* service_id, const char* picture_url, char verified,
                      char notice_choice) {
  const char* func = __PRETTY_FUNCTION__;
  if (!game || !mwin || !name_or_email || !name_or_email[0]) {
    DebugStandardError(func, BAPA);
    return false;
  }
  // country has room for two characters and its zero, extension for four and its zero, so an
  // extension such as "jpeg" just fits.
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
  // picture is filled only after a download succeeded, so it also tells the end of the function
  // whether there is a file to pass on and delete. User name "ann" with extension "png" gives the
  // file ann.png.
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
  // Without a password, hash stays null and is passed on as such. Otherwise the buffer belongs to
  // this function and is freed once the set-up has used it.
  char* hash = password && password[0] ? Account_GetPasswordHashFromPassword(password) : nullptr;
  const char ok = UserCreateOrUpdateUserFromNetworkAccount(game, user_name, player_name, type, hash, service_id,
                                                           email, country, picture.empty() ? nullptr : picture.c_str(),
                                                           verified);
  if (hash) EngFree(hash, 1, func);
  if (!ok) mwin->PopupErrorMessage("You signed in ok, but your player could not be setup.");
  // The set-up reads the picture by its path, so the file may go only after that call. It is
  // removed whether or not the set-up succeeded.
  if (!picture.empty()) EngFileDeleteIfExists(picture.c_str(), 1);
  return ok != 0;
}
