/*
 * Runs the new player screen: it builds the buttons, asks for a name, checks it and hands name and
 * country to UserClass, which creates the player. StartingCB fills the controls and opens the name
 * popup when no name is kept yet. The popup writes straight into name_; its answer only starts a
 * countdown, and TickCB judges the name some ticks later. ContinueCB checks the name once more
 * before it creates anything. The country comes from country_code_selected, which StartingCB fills
 * only when it is empty, so an earlier choice stands.
 */
#include "UserNew.h"

#include <cstring>

#include "Country.h"
#include "CountryScreen.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "Splash.h"
#include "UserClass.h"
#include "UserScreens.h"
#include "UsersScreen.h"
#include "Modules.h"
#include "ScreenLayout.h"

namespace {

const char kForbidden[] = "\t\"'\\@{}[]|/!#$%^&*()_+:;<>,?";
static_assert(sizeof(kForbidden) - 1 == 28, "28 forbidden characters");

// Matched anywhere inside a name, not as whole words: "sunset" is refused because it contains
// "unset".
const char* const kReservedWords[] = {"fernhollow", "fern hollow", "vididozer", "fh monitor", "unset",
                                      "unselected", "not selected", "fuck",  "shit",       "cunt",
                                      "whore",      "bastard",      "fart"};
static_assert(sizeof(kReservedWords) / sizeof(kReservedWords[0]) == 13, "13 reserved words");

int Count(const char* s, char c) {
  int n = 0;
  for (; *s; s++) n += (*s == c);
  return n;
}

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

// The popup calls a plain function, so the screen travels in the data pointer that NameCB hands
// over.
void NamePopupCB(MWin*, signed char result, void* data) {
  DebugAssertAlt(data != nullptr, __PRETTY_FUNCTION__, "No user data");
  if (data) static_cast<UserNewCC*>(data)->AfterNamePopupCB(result);
}

void CountryExtraRenderCB(MWinButton* button, Dimension* d, MWinTextureState, int, void* user) {
  DebugAssertAlt(user != nullptr, __PRETTY_FUNCTION__, "No user data");
  if (user) static_cast<UserNewCC*>(user)->CountyButtonExtraRenderCB(button, d);
}

void Style(MWinButton* b, MWinTextAlign align) {
  if (!b) return;
  b->SetFont("Main");
  b->SetTextColour(1, 1, 1, 0.7f);
  b->SetTextScale(1, 1);
  b->SetTextAlign(align);
}

}  // namespace

// The limit counts the closing zero byte: with 20, a name of 19 bytes passes and one of 20 is too
// long. The checks run in order and the first failure decides, so a 30-byte name that starts with
// a blank is refused with too_long still 0.
char UserNewIsNameOk(const char* name, int limit, char* too_long) {
  if (too_long) *too_long = 0;
  if (!name) return 0;
  if (name[0] == 0 || name[0] == '\t' || name[0] == ' ') return 0;
  const size_t len = strlen(name);
  if (len >= static_cast<size_t>(limit)) {
    if (too_long) *too_long = 1;
    return 0;
  }
  // The first character was found to be non-zero above, so len is at least 1 and len - 1 is a
  // valid index.
  if (name[len - 1] == '\t' || name[len - 1] == ' ') return 0;
  for (const char* p = name; *p; p++) {
    // strchr also finds the closing zero of its string, so this test relies on the loop stopping
    // before the name's own zero.
    if (strchr(kForbidden, *p)) return 0;
  }
  for (const char* word : kReservedWords) {
    if (EngStrIStr(name, word, 0)) return 0;
  }
  // Two of each are allowed: "a.b.c" passes, "a.b.c.d" has three dots and is refused.
  if (Count(name, '.') > 2 || Count(name, ' ') > 2 || Count(name, '-') > 2) return 0;
  // The name becomes the profile's file name: no leading dot, "..", or
  // control bytes.
  return UserIsNameSafeForFile(name) ? 1 : 0;
}

// ---- the layout

char UserNewCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "UserNew");
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (!MainWin) return 0;
  Name = MainWin->AddButton("Name", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "", 210, 200, 220, 35);
  Back = MainWin->AddButton("Back", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", Text("Common_ButtonGoBack", "Back"), 535,
                            430, 90, 35);
  // The captions end at 90 + 113 = 203, just left of the fields at 210, and are right-aligned
  // below so that their text sits next to the field.
  NameText = MainWin->AddButton("NameText", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", Text("UserNew_NameText", "User Name"),
                                90, 200, 113, 35);
  Country = MainWin->AddButton("Country", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "", 210, 275, 220, 35);
  CountryText = MainWin->AddButton("CountryText", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE",
                                   Text("UserNew_CountryText", "Country"), 90, 275, 113, 35);
  Continue = MainWin->AddButton("Continue", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", Text("UserNew_Continue", "Continue"),
                                245, 430, 150, 35);
  SolTextPic = MainWin->AddButton("SolTextPic", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", "", 170, 10, 300, 90);
  if (!Name || !Back || !NameText || !Country || !CountryText || !Continue || !SolTextPic) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  for (MWinButton* b : {Name, Back, Country, Continue, SolTextPic}) Style(b, MWIN_ALIGN_CENTRE);
  Style(NameText, MWIN_ALIGN_RIGHT);
  Style(CountryText, MWIN_ALIGN_RIGHT);
  // Must follow the Style loop, which would set the common colour and scale again.
  SolTextPic->SetTextColour(0, 0, 0, 0.7f);
  SolTextPic->SetTextScale(0.7f, 1);
  return 1;
}

// Only forgets the pointers; nothing is destroyed here. The handlers test their buttons for null,
// so they can still be called afterwards.
void UserNewCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Name = Back = NameText = Country = CountryText = Continue = SolTextPic = nullptr;
}

// ---- the handler

UserNewCC::UserNewCC(MWinScreens* screens, UserScreens* users) : users_(users) {
  SetScreens(screens);
  DebugAssert(users != nullptr, "UserNewCC::UserNewCC(MWinScreens *, UserScreens *)", "No user screens");
  RemoveVars();
}

// Cuts the name to fit 20 bytes, the same limit the name check uses, and takes null as an empty
// name. The button always shows what was kept.
void UserNewCC::SetName(const char* name) {
  // The name checker passes the kept name itself: nothing to copy then.
  if (name != name_) EngSafeStrcpy(name_, name ? name : "", 20);
  if (Name) Name->SetText(name_);
}

void UserNewCC::StartingCB(void*) {
  // Static, so it is shared by all objects of the class: a name is proposed once per program run,
  // while started_ belongs to one object.
  static char first_call_done = 0;
  if (Back) Back->SetEscapeButtonForParentWindow();
  if (Name) Name->SetText(name_);
  if (!country_code_selected[0]) {
    const char* local = CountryGetLocalCountryCode();
    EngSafeStrcpy(country_code_selected, local ? local : "", sizeof(country_code_selected));
  }
  if (Country) {
    Country->SetText(CountryGetCountryNameFromCode(country_code_selected));
    Country->SetExtraRenderCB(CountryExtraRenderCB, 0, this);
  }
  country_num_ = CountryGetCountryNumFromCode(country_code_selected, 1);
  UsersControlCreateGraphics();
  UsersControlSetupTitleButton(SolTextPic, 0);
  if (!mwm_user_mod.mod.flags_off) {
    CountryCreateGraphics();
  } else {
    if (Country) Country->Hide();
    if (CountryText) CountryText->Hide();
  }
  // On later visits, such as the return from the country screen, the kept name stays and no popup
  // opens by itself.
  if (started_) return;
  if (!first_call_done) {
    char proposed[21] = {0};
    // A proposal that is already a player's name is dropped; the empty name then makes NameCB ask
    // for one below.
    if (EngMiscGetDefaultUsersName(proposed, 20) && proposed[0] && UserIsNameTaken(proposed)) proposed[0] = 0;
    SetName(proposed);
    first_call_done = 1;
  }
  if (!name_[0]) NameCB();
  started_ = 1;
}

// Keeps the old name for a cancelled popup, then empties name_, because the popup edits that
// buffer in place. The object must therefore outlive the popup.
void UserNewCC::NameCB() {
  EngSafeStrcpy(previous_name_, name_, sizeof(previous_name_));
  name_[0] = 0;
  if (!mwin_) return;
  mwin_->PopupGetTextSetType_Mobile(0, 0, 1);
  mwin_->PopupGetText(nullptr, Text("UserNew_EnterAPlayerName", "Enter name:"), name_, 20, NamePopupCB, this);
}

// Why a name was refused: an empty name is told as empty, not as invalid.
const char* UserNewCC::RefusedNameText(const char* name, char too_long) {
  if (!name || !name[0]) return Text("UserNew_NameEmpty", "The name is empty. Please enter a name.");
  return Text(too_long ? "UserNew_NameTooLong" : "UserNew_InvalidPlayerName", "Invalid user name");
}

void UserNewCC::AfterNamePopupCB(char result) {
  if (result == 1) {
    // Four ticks count this down from 5 to 1 and the fifth checks the name, so the check does not
    // run inside the popup's own callback.
    name_check_ = 5;
  } else {
    SetName(previous_name_);
  }
}

// Does nothing while name_check_ is 0. The counter is cleared before the check, so one answer is
// judged once.
void UserNewCC::TickCB() {
  if (name_check_ >= 2) {
    name_check_--;
    return;
  }
  if (name_check_ != 1) return;
  name_check_ = 0;
  // A refusal waits for the player's OK: the rule takes longer to read than
  // a notice stays, and a name may be taken by a player not listed under it
  // (its files would be another name's).
  char too_long = 0;
  const char ok = UserNewIsNameOk(name_, 20, &too_long);
  if (ok && !UserIsNameTaken(name_)) {
    SetName(name_);
    return;
  }
  // The message is chosen before SetName clears the name; the other way round, every invalid name
  // would be reported as empty.
  if (mwin_)
    mwin_->PopupMessage(ok ? Text("UserNew_ThatPlayerAlreadyExists", "That user already exists")
                           : RefusedNameText(name_, too_long));
  SetName("");
}

void UserNewCC::CountryCB() {
  // Clears the country screen's continue callback, so one set earlier by another user of that
  // screen does not run for this visit.
  CountrySetOnContinueCB(nullptr, nullptr);
  if (screens_) screens_->GotoScreen(EngFourCharID("mCTY"), nullptr);
}

// Returns 1 only after the player was created. A refused name or a failed creation returns 0 and
// leaves this screen as it is, with the splash and the input untouched.
char UserNewCC::ContinueCB(char reset) {
  char too_long = 0;
  if (!UserNewIsNameOk(name_, 20, &too_long)) {
    if (mwin_) mwin_->PopupMessage(RefusedNameText(name_, too_long));
    return 0;
  }
  // A name kept from an earlier visit may belong to a player created since:
  // only a reset may replace an existing profile.
  if (!reset && UserIsNameTaken(name_)) {
    if (mwin_) mwin_->PopupMessage(Text("UserNew_ThatPlayerAlreadyExists", "That user already exists"));
    return 0;
  }
  UserClass* user = UserFromGame(game_);
  if (!user) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No user");
    return 0;
  }
  if (!user->CreateNewUser(name_, country_code_selected, reset)) return 0;
  user->AfterUserCreatedOrLoaded(1, reset);
  SplashEnd();
  if (eng_main_program) eng_main_program->ClearInput();
  return 1;
}

char UserNewCC::ResetAndLoadUser(const char* name) {
  if (!name) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  SetName(name);
  // Closed before ContinueCB runs, so that a refusal message opened there is not the popup being
  // turned off.
  if (mwin_ && mwin_->PopupIsOn()) mwin_->PopupTurnOff();
  ContinueCB(1);
  return 1;
}

// A negative country_num_ means that there is no flag to draw.
void UserNewCC::CountyButtonExtraRenderCB(MWinButton*, Dimension* d) {
  if (eng_main_device && d && country_num_ >= 0) CountryDrawFlagOnRightSideOfButton(country_num_, d);
}

char UserNewCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // Needed beyond the usual caution: after RemoveVars the members are null, and a null button
  // would match Name.
  if (!button) return 0;
  if (button == Name) {
    NameCB();
  } else if (button == Country) {
    CountryCB();
  } else if (button == Continue) {
    ContinueCB(0);
  } else if (button == Back) {
    if (screens_) screens_->GoBack();
  } else {
    return 0;
  }
  return 1;
}
