/*
 * Drives a provider sign-in as a small state machine that TickCB advances once per call, with
 * state_ deciding the step: 0 starts the sign-in, 1 waits, 2 copies the details, 3 belongs to the
 * account setup. The provider classes at the end supply only the calls that differ, while the
 * shared base decides between signing in and registering. SetupAccount, Register and
 * FinishRegistration hand a bool upwards, and false makes the caller run BackCB. A true result can
 * also mean that a popup or the country list is still open. The exits go through LeavingScreen,
 * which puts the state back to 0.
 */
#include "AccSocialCC.h"

#include <cstdio>
#include <cstring>

#include "AccLoginCC.h"
#include "Account.h"
#include "AccountAvatar.h"
#include "AccountFacebook.h"
#include "AccountGoogle.h"
#include "AccountProviderPictures.h"
#include "AccountRequests.h"
#include "AccountScreens.h"
#include "Country.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "PrefFolder.h"
#include "ScreenLayout.h"
#include "UserClass.h"
#include "UsersScreen.h"

namespace {

// The order here matches the slots array in BuildCollection: title, status, Back. The assertion
// there compares only the counts, so swapping two rows without swapping the slots would still
// compile.
const ScreenLayoutRow kRows[] = {
    {"TitlePic", MWIN_BT_PUSH, "Back2", "", 170, 10, 300, 90, MWIN_ALIGN_CENTRE, 0.7f, 1, nullptr, 0},
    {"Status", MWIN_BT_STATIC, "Back2", "Status", 112.5f, 255, 415, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
    {"Back", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Back", 535, 430, 90, 35, MWIN_ALIGN_CENTRE, 0, 0, nullptr, 0},
};
const int kCount = sizeof(kRows) / sizeof(kRows[0]);

// Facebook hands out relay addresses of this domain in place of a real one.
const char* kProxyMail = "proxymail.facebook";
const char* const kChooseCountry = "Please choose your country.";

const ENG_CHAR* CountryNameCB(int number, MWinButton* button, void* context) {
  return CountryGetCountryName(number, button, context);
}

// The context must come back as the type it was passed as: Register hands over an AccSocialCC
// pointer, so the cast names that class and not a derived one.
void AfterCountryChosenCB_Static(MWin*, signed char answer, void* screen) {
  if (screen) static_cast<AccSocialCC*>(screen)->AfterCountryChosenCB(answer);
}

}  // namespace

// ---- the layout

char AccSocialCollectionController::BuildCollection(MWin* mwin) {
  MWinButton** slots[] = {&TitlePic, &Status, &Back};
  static_assert(sizeof(slots) / sizeof(slots[0]) == kCount, "one slot per control");
  const char ok =
      AccountScreensBuild(mwin, this, collection_id_, nullptr, 480, kRows, kCount, slots, &collection_, &MainWin);
  if (TitlePic) TitlePic->SetTextColour(0, 0, 0, 0.7f);
  return ok;
}

// With the pointers null, the null checks in StartingCB, UpdateButtons and GetButton hold until
// the controls are built. ButtonsCallback refuses a null button first, as it would otherwise equal
// a null Back.
void AccSocialCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  TitlePic = Status = Back = nullptr;
}

// ---- the screen

AccSocialCC::AccSocialCC(MWinScreens* screens, const char* collection_id)
    : AccSocialCollectionController(collection_id) {
  SetScreens(screens);
  RemoveVars();
}

MWinButton* AccSocialCC::GetButton(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

// Null data keeps the stored player name. The failed sign-in and registration paths rely on this
// when they call StartingCB(nullptr) merely to bring the graphics back after destroying them.
// state_ is not touched here either.
void AccSocialCC::StartingCB(void* data) {
  const char* name = static_cast<const char*>(data);
  if (name) EngSafeStrcpy(player_name_, name, sizeof(player_name_));
  UsersControlCreateGraphics();
  UsersControlSetupTitleButton(TitlePic, 0);
  if (Back) Back->SetEscapeButtonForParentWindow();
  UpdateButtons();
}

// Indexes the texts by state_, so a new state needs its text at the same position and a wider
// range check. State 1, for example, shows "Connecting to Google..." on the Google screen.
void AccSocialCC::UpdateButtons() {
  if (!Status) return;
  char connecting[48];
  snprintf(connecting, sizeof(connecting), "Connecting to %s...", ProviderName());
  const char* texts[] = {"Please wait...", connecting, "Connected OK.", "Setting up account...", "Disconnected."};
  Status->SetText(state_ >= 0 && state_ <= 4 ? texts[state_] : "An error occurred.");
}

void AccSocialCC::ErrorNotice(const char* title, const char* text) {
  if (!mwin_) return;
  mwin_->PopupSetErrorColoursForNextPopup();
  mwin_->PopupNoticeForTime(title, text, 2.0, 0);
}

// Goes to 'uUSR' when a player name was handed to the screen or no loaded user exists, and
// otherwise to the previous screen. The choice is made before LeavingScreen runs, and screens_ is
// checked only after the cleanup, so the provider is shut down even without a screen to go to.
void AccSocialCC::BackCB() {
  UserClass* user = UserFromGameIfAny(game_);
  const bool to_players = player_name_[0] || !user || !user->IsLoaded();
  LeavingScreen(1);
  if (!screens_) return;
  if (to_players)
    screens_->GotoScreen(EngFourCharID("uUSR"), nullptr);
  else
    screens_->GoBack();
}

char AccSocialCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button || button != Back) return 0;
  BackCB();
  return 1;
}

// Accepts the provider's answer only in state 1. A late or repeated callback, for instance after
// LeavingScreen has reset the state to 0, is logged and changes nothing.
void AccSocialCC::ConnectionComplete() {
  if (state_ != 1) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Not connecting [%d]", state_);
    return;
  }
  state_ = 2;
  UpdateButtons();
}

void AccSocialCC::TickCB() {
  // Holds the screen still until the popup is closed, then leaves. Returning early also keeps Poll
  // and the state machine from running meanwhile.
  if (waiting_for_popup_) {
    if (mwin_ && mwin_->PopupIsOn()) return;
    waiting_for_popup_ = 0;
    BackCB();
    return;
  }
  // Polled before state_ is read, so a completion callback made during the poll moves 1 to 2 and
  // its details are handled in this same tick. The poll result itself matters only in state 1.
  const int result = Poll();
  switch (state_) {
    case 0:
      // The state is set before StartSignIn because ConnectionComplete refuses anything but 1,
      // which would lose a callback made directly from that call.
      state_ = 1;
      UpdateButtons();
      StartSignIn();
      break;
    case 1:
      // ProviderUnreachable is asked before LeavingScreen shuts the provider down. Other failures,
      // and a sign-in that is no longer running (0), go back without this message.
      if (result == 2 && ProviderUnreachable()) {
        // Said, and back where the player came from, to choose again.
        LeavingScreen(1);
        if (screens_) screens_->GoBack();
        if (mwin_) mwin_->PopupMessage("Sorry", SignInUnreachableText(ProviderName()).c_str());
      } else if (result == 0 || result == 2) {
        BackCB();
      }
      break;
    case 2: {
      const char* id = DetailId();
      const char* name = id ? DetailName() : nullptr;
      const char* email = id ? DetailEmail() : nullptr;
      // All three details are required, since SetupAccount refuses an empty one. The name and
      // e-mail are read only when there is an id.
      if (!id || !id[0] || !name || !name[0] || !email || !email[0]) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get details.");
        ErrorNotice(EngLanguagesGetStringIfExists("Common_Error", "Error"), "Connection not setup.");
        BackCB();
        break;
      }
      // The readers refuse ids longer than 19 characters, so none is cut here.
      service_id_ = std::string(1, ServicePrefix()) + "_" + std::string(id).substr(0, 19);
      // The details are kept as the screen's own copies, the name cut to 19 characters and the
      // e-mail to 99. With prefix 'G', id "12345" has become "G_12345".
      user_name_ = std::string(name).substr(0, 19);
      email_ = std::string(email).substr(0, 99);
      state_ = 3;
      UpdateButtons();
      if (!SetupAccount()) BackCB();
      break;
    }
    default:
      break;
  }
}

bool AccSocialCC::SetupAccount() {
  const char* func = __PRETTY_FUNCTION__;
  if (state_ != 3 || service_id_.empty() || user_name_.empty() || email_.empty() || !mwin_) {
    DebugStandardError(func, IERR);
    return false;
  }
  if (strstr(email_.c_str(), kProxyMail)) {
    ErrorNotice(nullptr, "An invalid email was returned");
    return false;
  }
  const char* error = EngLanguagesGetStringIfExists("Common_Error", "Error");
  mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting to server...");
  // Only 0 counts as an address in use. Every other answer goes on to registration.
  if (Account_IsEmailAvaliable(email_.c_str()) != 0) return Register();

  // The address is in use: the service checks the provider's token, binds
  // the identity to that account and opens its session.
  char verified = 0;
  if (!Account_SignInWithProvider(AccessToken(), service_id_.c_str(), email_.c_str(), &verified)) {
    ErrorNotice(error, "Could not update data on server (id)");
    return false;
  }
  // The graphics go before the login, so success leaves with LeavingScreen(0) to avoid destroying
  // them twice. On failure StartingCB creates them again, and waiting_for_popup_ lets TickCB go
  // back once no popup is showing.
  UsersControlDestroyGraphics();
  if (AccLoginCC_Login(game_, mwin_, player_name_, AccountType(), email_.c_str(), nullptr, service_id_.c_str(),
                       PictureUrl(), verified, NoticeChoice())) {
    LeavingScreen(0);
    return true;
  }
  StartingCB(nullptr);
  waiting_for_popup_ = 1;
  return true;
}

bool AccSocialCC::Register() {
  const char* error = EngLanguagesGetStringIfExists("Common_Error", "Error");
  mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Checking with server...");
  if (Account_IsUserNameAvaliable(user_name_.c_str()) == 0) {
    // A taken name: its first 16 characters with " 2" up to " 100".
    const std::string stem = user_name_.substr(0, 16);
    std::string found;
    // Tries at most 99 names and stops at the first one not reported as taken. For "Anna" the
    // trials run "Anna 2", "Anna 3" and so on, each asking the service again.
    for (int n = 2; n <= 100 && found.empty(); n++) {
      mwin_->PopupNoticeShowItAndRemoveIt(nullptr, n % 2 ? "Checking with server..." : "Checking with server ...");
      const std::string trial = stem + " " + std::to_string(n);
      if (Account_IsUserNameAvaliable(trial.c_str()) != 0) found = trial;
    }
    if (found.empty()) {
      ErrorNotice(error, "Could not get a username");
      return false;
    }
    user_name_ = found;
  }
  const int local = CountryGetLocalCountryPos();
  if (local >= 0 && local < CountryGetNumCountries()) return FinishRegistration(CountryGetCountryCode(local));
  // A locale that names no country (C, C.UTF-8): the player says which; the
  // registration goes on from the list's answer.
  country_choice_ = -1;
  // True here means the registration is only paused: state_ stays 3 and AfterCountryChosenCB
  // continues it. The panel is given the address of country_choice_, which is a member because the
  // answer arrives after this method has returned.
  if (!mwin_->PopupPanel(nullptr, kChooseCountry, CountryGetNumCountries(), -1, 300, 250, CountryNameCB, 1,
                         &country_choice_, nullptr, AfterCountryChosenCB_Static, this)) {
    ErrorNotice("Sorry", "Could not complete registration.");
    return false;
  }
  return true;
}

void AccSocialCC::AfterCountryChosenCB(char answer) {
  // An answer that comes after the screen was left finds state_ at 0 and is dropped, as the names
  // and ids it would register have been cleared.
  if (state_ != 3) return;
  const bool chosen = answer == 1 && country_choice_ >= 0 && country_choice_ < CountryGetNumCountries();
  if (!chosen || !FinishRegistration(CountryGetCountryCode(country_choice_))) BackCB();
}

bool AccSocialCC::FinishRegistration(const char* country) {
  if (!Account_RegisterWithProvider(AccessToken(), AccountType(), user_name_.c_str(), service_id_.c_str(),
                                    email_.c_str(), country, mwin_, 1)) {
    // A popup already showing is left to explain the failure, so no second notice covers it.
    if (mwin_->PopupIsOn()) return false;
    ErrorNotice("Sorry", "Could not complete registration.");
    return false;
  }
  const char* path = PrefFolderGetMainFolderWithFileAppended(PictureFile());
  if (path) {
    const std::string target = path;
    // picture_path_ is set only after a successful download, so an empty path means no picture in
    // the steps below. A failed download does not stop the registration.
    if (DownloadPicture(target.c_str())) picture_path_ = target;
  }
  // The provider's picture becomes the account's avatar, which other players
  // see; without it the account simply has none.
  if (!picture_path_.empty() && !Account_UploadAvatarToServer(user_name_.c_str(), picture_path_.c_str())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not upload the picture of %s.", user_name_.c_str());
  }
  UsersControlDestroyGraphics();
  if (!UserCreateOrUpdateUserFromNetworkAccount(game_, user_name_.c_str(), player_name_, AccountType(), nullptr,
                                                service_id_.c_str(), email_.c_str(), country,
                                                picture_path_.empty() ? nullptr : picture_path_.c_str(), 0)) {
    DeletePicture();
    StartingCB(nullptr);
    mwin_->PopupErrorMessage("Your registration was successfull, but your player could not be setup for the game.");
    waiting_for_popup_ = 1;
    // True although the local player was not set up: the account exists by now, and false would
    // make the caller go back at once instead of waiting for the popup.
    return true;
  }
  // The temporary picture is deleted only after the upload and the player setup, which both take
  // its path.
  DeletePicture();
  LeavingScreen(0);
  return true;
}

// Clearing the path makes a second call harmless, which matters because LeavingScreen calls this
// again after FinishRegistration.
void AccSocialCC::DeletePicture() {
  if (!picture_path_.empty()) EngFileDeleteIfExists(picture_path_.c_str(), 0);
  picture_path_.clear();
}

// Pass 0 when the graphics are already destroyed. player_name_ is kept, but state 0 makes the next
// TickCB start a new sign-in, so callers change screen or have already set up the player.
void AccSocialCC::LeavingScreen(char destroy_graphics) {
  if (destroy_graphics) UsersControlDestroyGraphics();
  ExitProvider();
  service_id_.clear();
  user_name_.clear();
  email_.clear();
  DeletePicture();
  state_ = 0;
}

// ---- Facebook

AccFacebookCC::AccFacebookCC(MWinScreens* screens, Facebook* facebook)
    : AccSocialCC(screens, "AccFacebook"), facebook_(facebook ? facebook : new Facebook("Accounts", nullptr, 0)) {}

AccFacebookCC::~AccFacebookCC() { delete facebook_; }

// Passing the current object must do nothing, or it would be deleted and then kept. Refusing null
// keeps facebook_ set, which the unchecked calls below depend on.
void AccFacebookCC::SetFacebook(Facebook* facebook) {
  if (!facebook || facebook == facebook_) return;
  delete facebook_;
  facebook_ = facebook;
}

int AccFacebookCC::AccountType() const { return ACCOUNT_TYPE_FACEBOOK; }

void AccFacebookCC::FriendsListUpdatedCB_Static(void* screen) {
  if (screen) static_cast<AccFacebookCC*>(screen)->ConnectionComplete();
}

void AccFacebookCC::StartSignIn() { facebook_->UpdateFriendsList(FriendsListUpdatedCB_Static, this); }
int AccFacebookCC::Poll() { return facebook_->Tick(); }
const char* AccFacebookCC::DetailId() { return facebook_->GetUserId(); }
const char* AccFacebookCC::DetailName() { return facebook_->GetUserName(0); }
const char* AccFacebookCC::DetailEmail() { return facebook_->GetUserEmail(0); }
const char* AccFacebookCC::AccessToken() { return facebook_->GetAccessToken(); }
// Uses the service id with its "F_" prefix, so it must run before LeavingScreen clears that id.
bool AccFacebookCC::DownloadPicture(const char* path) {
  return FacebookDownloadUsersPictureToFile(GetServiceId().c_str(), 256, 256, path);
}
void AccFacebookCC::ExitProvider() { facebook_->Exit(); }
bool AccFacebookCC::ProviderUnreachable() { return facebook_->WasUnreachable(); }

// ---- Google

AccGoogleCC::AccGoogleCC(MWinScreens* screens, GPlus* google)
    : AccSocialCC(screens, "AccGoogle"), google_(google ? google : new GPlus("Accounts", nullptr, 0)) {}

AccGoogleCC::~AccGoogleCC() { delete google_; }

// Takes ownership under the same rules as SetFacebook: null and the current object are ignored,
// and the former object is deleted.
void AccGoogleCC::SetGoogle(GPlus* google) {
  if (!google || google == google_) return;
  delete google_;
  google_ = google;
}

int AccGoogleCC::AccountType() const { return ACCOUNT_TYPE_GOOGLE; }

void AccGoogleCC::ConnectionCompleteCB_Static(void* screen) {
  if (screen) static_cast<AccGoogleCC*>(screen)->ConnectionComplete();
}

// Connect gets this object as its context, and ConnectionCompleteCB_Static casts it back to the
// same class.
void AccGoogleCC::StartSignIn() { google_->Connect(ConnectionCompleteCB_Static, this); }
int AccGoogleCC::Poll() { return google_->Tick(); }
const char* AccGoogleCC::DetailId() { return google_->GetUserId(); }
const char* AccGoogleCC::DetailName() { return google_->GetUserName(0); }
const char* AccGoogleCC::DetailEmail() { return google_->GetUserEmail(0); }
const char* AccGoogleCC::AccessToken() { return google_->GetAccessToken(); }
// Reaches AccLoginCC_Login when the address already has an account. The Facebook screen passes
// null there.
const char* AccGoogleCC::PictureUrl() { return google_->GetUserImageUrl(0); }
bool AccGoogleCC::DownloadPicture(const char* path) { return google_->DownloadUsersPictureToFile(path, 256); }
// Runs on every LeavingScreen, after a successful setup as well as after a failure or Back.
void AccGoogleCC::ExitProvider() { google_->Exit(); }
bool AccGoogleCC::ProviderUnreachable() { return google_->WasUnreachable(); }
