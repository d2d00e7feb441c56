/*
 * Lists the players found on disk and loads, deletes or resets the one selected in the panel.
 * SetupUserNameList fills list_ and flags_ in step, and the panel position is the index into both.
 * Load and Delete read the selection when pressed; questions to the player are answered later
 * through the popup callbacks, which lead back to DoUserDeleteOrReset. That method runs StartingCB
 * again, so the list, panel and buttons follow what is left in the folder. The name pointers
 * handed out point into list_ and end with its next rebuild.
 */
#include "UserLoad.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Country.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "Modules.h"
#include "PrefFolder.h"
#include "Resolution.h"
#include "Splash.h"
#include "UserClass.h"
#include "UserNew.h"
#include "UserScreens.h"
#include "UsersScreen.h"
#include "ScreenLayout.h"

namespace {

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

void Style(MWinButton* b, float sx, float sy) {
  if (!b) return;
  b->SetFont("Main");
  b->SetTextColour(1, 1, 1, 0.7f);
  b->SetTextScale(sx, sy);
  b->SetTextAlign(MWIN_ALIGN_CENTRE);
}

// The popup calls a plain function, so the handler travels as its data pointer and the answer is
// passed on to the method.
void DeletePopupCB(MWin*, signed char result, void* data) {
  if (data) static_cast<UserLoadCC*>(data)->AfterDeletePopupCB(result);
}

void LoadFailedPopupCB(MWin*, signed char result, void* data) {
  if (data) static_cast<UserLoadCC*>(data)->AfterLoadFailedPopupCB(result);
}

// Checks a profile with a temporary player object, as the list does.
char CheckPlayer(Game* game, const char* name, char* always_start, char* country) {
  // The profile is read into an object that lives for this call alone; just the result,
  // always_start and the country get out. LoadCB passes 0 where this passes 1, and uses the game's
  // own player object.
  UserClass check(game, nullptr, 0, 2);
  return check.LoadUser(name, 1, always_start, country);
}

}  // namespace

char UserLoadFilenameMatchCB(EngInt32, const char* name, const char*, void*) {
  if (!name) return 0;
  const size_t len = strlen(name);
  // Requiring more than 4 characters refuses a bare ".usr" and guarantees SetupUserNameList at
  // least one character of name once the ending is cut off.
  return len > 4 && strcmp(name + len - 4, ".usr") == 0;
}

const char* UserLoadFillPanelCB(int entry, MWinButton*, void* context) {
  DebugAssertAlt(context != nullptr, __PRETTY_FUNCTION__, "No context");
  const char* name = context ? static_cast<UserLoadCC*>(context)->GetUsersLocalName(entry) : nullptr;
  return name ? name : "";
}

// The context is the UserScreens object, unlike UserLoadFillPanelCB, which gets the UserLoadCC
// itself. The two must not be swapped, as both casts are unchecked.
void UserSelectPanelExtraRenderCB(MWinButton*, Dimension* area, MWinTextureState, int entry, void* context) {
  if (!context) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No context");
    return;
  }
  UserLoadCC* load = static_cast<UserScreens*>(context)->GetUserLoadCC();
  // An entry without a known country, or one out of range, gives -1 and draws no flag.
  const int flag = load ? load->GetUsersCountryNum(entry) : -1;
  if (flag >= 0 && area) CountryDrawFlagOnRightSideOfButton(flag, area);
}

// ---- the layout

char UserLoadCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "UserLoad");
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (!MainWin) return 0;
  Panel = MainWin->AddButton("Panel", MWIN_BT_PANEL, "MWIN_TEXBUT_DEFAULT", "", 200, 145, 240, 230);
  Load = MainWin->AddButton("Load", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", Text("UserLoad_Load", "Load User"), 455, 145,
                            100, 35);
  Back = MainWin->AddButton("Back", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", Text("Common_ButtonGoBack", "Back"), 535,
                            430, 90, 35);
  SolTextPic = MainWin->AddButton("SolTextPic", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", "", 170, 10, 300, 90);
  LoadProgress = MainWin->AddButton("LoadProgress", MWIN_BT_PUSH, "Back1", Text("Common_Loading", "Loading: 0%"), 200,
                                    430, 240, 35);
  Settings = MainWin->AddButton("Settings", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Settings", 30, 340, 100, 35);
  Delete = MainWin->AddButton("Delete", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", Text("UserLoad_Delete", "Delete User"),
                              100, 145, 85, 30);
  // One missing button fails the whole screen, so after a successful return these pointers are set
  // until RemoveVars clears them.
  if (!Panel || !Load || !Back || !SolTextPic || !LoadProgress || !Settings || !Delete) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  for (MWinButton* b : {Panel, Load, Back, SolTextPic, LoadProgress}) Style(b, 1, 1.1f);
  Style(Settings, 0.9f, 0.95f);
  Style(Delete, 0.9f, 0.95f);
  return 1;
}

void UserLoadCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Panel = Load = Back = SolTextPic = LoadProgress = Settings = Delete = nullptr;
}

// ---- the handler

UserLoadCC::UserLoadCC(MWinScreens* screens, UserScreens* users) : users_(users) {
  SetScreens(screens);
  DebugAssert(users != nullptr, "UserLoadCC::UserLoadCC(MWinScreens *, UserScreens *)", "No user screens");
  RemoveVars();
}

const char* UserLoadCC::GetUsersLocalName(int n) const {
  // The range test also covers an empty list, where position 0 is already out of range and gives
  // null.
  if (n < 0 || n >= GetNumUsers()) return nullptr;
  return list_[n].name;
}

const char* UserLoadCC::GetUsersCountryCode(int n) const {
  if (n < 0 || n >= GetNumUsers()) return "";
  return list_[n].country;
}

int UserLoadCC::GetUsersCountryNum(int n) const {
  if (n < 0 || n >= static_cast<int>(flags_.size())) return -1;
  return flags_[n];
}

// Reads the folder from scratch. The old list is dropped first, so each early return leaves an
// empty list and not a stale one.
void UserLoadCC::SetupUserNameList() {
  Cleanup();
  const char* sub = PrefFolderGetSubFolder("Users", 0);
  // A folder that does not exist yet simply means no players, so nothing is reported.
  if (!sub || !sub[0] || !EngFileExists(sub, 0)) return;
  char folder[1025];
  EngSafeStrcpy(folder, sub, sizeof(folder));
  if (!EngFileDirectoryExists(folder)) {
    // There but unreadable: its players would seem to be gone.
    const int error = errno;
    // Remembers the folder last reported. The list is rebuilt on every entry to the screen, and
    // the player is told again just when the folder is a different one.
    static std::string told;
    if (told != folder) {
      told = folder;
      char text[sizeof(folder) + 128];
      snprintf(text, sizeof(text), "The players' folder\n%s\ncould not be read (%s), so its players cannot be loaded.",
               folder, strerror(error));
      EngMiscTellPlayer("Players Not Found", text);
    }
    return;
  }
  DirList dir;
  if (!dir.OpenDir(folder, UserLoadFilenameMatchCB, nullptr)) return;
  if (dir.PrepareToGetFilenamesInDir()) {
    for (;;) {
      const char* file = dir.GetNextFilenameInDir();
      // A null or empty name marks the end of the listing.
      if (!file || !file[0]) break;
      UserListEntry entry;
      // Zeroing supplies the terminators: at most 24 of the 25 name bytes and 2 of the 3 country
      // bytes are written below.
      memset(&entry, 0, sizeof(entry));
      // Cuts off ".usr": "Player1.usr" has 11 characters and leaves 7. Longer names are cut to 24
      // to fit the entry.
      size_t len = strlen(file) - 4;
      if (len > 24) len = 24;
      memcpy(entry.name, file, len);
      char country[4] = {0};
      // A profile that fails its check is still listed, just without a country, so the player can
      // select it and reset or delete it.
      if (CheckPlayer(game_, entry.name, nullptr, country)) memcpy(entry.country, country, 2);
      list_.push_back(entry);
      // Once here, not at every frame the list is drawn: a code without a
      // flag is logged once.
      flags_.push_back(entry.country[0] ? CountryGetCountryNumFromCode(entry.country, 1) : -1);
    }
    // Pairs with PrepareToGetFilenamesInDir and so runs when that succeeded, while CloseDir pairs
    // with OpenDir and runs either way.
    dir.CleanupAfterGettingFilenamesInDir();
  }
  dir.CloseDir();
}

// The list is rebuilt even when no last player is stored. On the early returns always_start and
// country_code are left untouched, so the caller must set them beforehand.
char UserLoadCC::IsLastUserLoadedOk(char* always_start, char* country_code) {
  SetupUserNameList();
  // The settings field may be full to its last byte without a terminator, so the copy is one byte
  // longer and ends in 0.
  char last[sizeof(resolution.last_player) + 1];
  memcpy(last, resolution.last_player, sizeof(resolution.last_player));
  last[sizeof(resolution.last_player)] = 0;
  if (!last[0]) return 0;
  // The name comes from a file the player can edit: it must be a name this
  // program could have made before it becomes part of a path.
  if (!UserNewIsNameOk(last, 20, nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad last player name.");
    return 0;
  }
  char country[4] = {0};
  const char ok = CheckPlayer(game_, last, always_start, country);
  // Needs room for 3 bytes. Without a country all three become 0, so the caller gets an empty
  // string.
  if (country_code) {
    country_code[0] = country[0];
    country_code[1] = country[0] ? country[1] : 0;
    country_code[2] = 0;
  }
  return ok;
}

// Gives null without a panel or when its position matches no entry; callers test for that.
const char* UserLoadCC::CurrentName() const {
  return Panel ? GetUsersLocalName(Panel->PanelGetPos()) : nullptr;
}

// Serves both as the entry to the screen and as the refresh after a delete or reset.
void UserLoadCC::StartingCB(void*) {
  if (Back) Back->SetEscapeButtonForParentWindow();
  SetupUserNameList();
  const int n = GetNumUsers();
  if (Panel) {
    Panel->PanelSetStringsCallback(n, 7, UserLoadFillPanelCB, this);
    Panel->PanelSetPanelItemRenderCB(UserSelectPanelExtraRenderCB, users_);
    // Back to the first entry, since the old position could lie past the end of a list that has
    // just lost a player.
    Panel->PanelSetPos(0, 0, 0);
  }
  // With no players there is nothing to act on, so the panel and its buttons are disabled
  // together.
  for (MWinButton* b : {Panel, Load, Settings, Delete}) {
    if (!b) continue;
    if (n > 0) {
      b->Enable();
    } else {
      b->Disable();
    }
  }
  if (Settings) Settings->Hide();
  UsersControlCreateGraphics();
  UsersControlSetupTitleButton(SolTextPic, 0);
  if (!mwm_user_mod.mod.flags_off) CountryCreateGraphics();
  if (LoadProgress) LoadProgress->Hide();
}

char UserLoadCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  // Taken as handled without doing anything: a selection in the panel is read later, when Load or
  // Delete is pressed.
  if (button == Panel || button == Settings) return 1;
  if (button == Delete) {
    DeleteCB();
  } else if (button == Load) {
    LoadCB();
  } else if (button == Back) {
    if (screens_) screens_->GoBack();
  } else {
    return 0;
  }
  return 1;
}

void UserLoadCC::DeleteCB() {
  if (!Panel || !mwin_) return;
  // Checked before asking, so no question appears without a valid selection. The position is not
  // stored; the name is read from the panel again after the answer.
  const int pos = Panel->PanelGetPos();
  if (pos < 0 || pos >= GetNumUsers()) return;
  mwin_->PopupYesNo(Text("UserLoad_Delete", "Delete User?"),
                    Text("UserLoad_Confirm", "Are you sure you want to delete this user?"), DeletePopupCB, this);
}

void UserLoadCC::AfterDeletePopupCB(char result) {
  // Answers other than 1 leave the player as it is.
  if (result == 1) DoUserDeleteOrReset(0);
}

void UserLoadCC::DoUserDeleteOrReset(char reset) {
  const char* current = CurrentName();
  if (!current) return;
  char name[25];
  // Works on a copy, because current points into list_, which StartingCB rebuilds below.
  EngSafeStrcpy(name, current, sizeof(name));
  UserDeleteUser(name, reset);
  StartingCB(nullptr);
}

void UserLoadCC::LoadCB() {
  if (!Panel) return;
  const char* name = CurrentName();
  UserClass* user = UserFromGame(game_);
  // A missing selection or player object ends in the same popup as a profile that fails to load.
  if (name && user && user->LoadUser(name, 0, nullptr, nullptr)) {
    user->AfterUserCreatedOrLoaded(0, 0);
    SplashEnd();
    if (eng_main_program) eng_main_program->ClearInput();
    return;
  }
  if (!mwin_) return;
  // Must come before the popup it relabels. In AfterLoadFailedPopupCB the answer 1 stands for
  // Reset and 2 for Delete; others change nothing.
  mwin_->PopupChangeButtonTextsForNextPopup("Reset", "Delete", "Cancel");
  mwin_->PopupYesNoCancel("Unable to load player.",
                          "It is possible that this player file is not compatible with the version of the "
                          "program.\n\nDo you want to reset this player (all settings will be reset, but statistics "
                          "etc. may be recoverable), or completely delete this player?",
                          LoadFailedPopupCB, this);
}

void UserLoadCC::AfterLoadFailedPopupCB(char result) {
  if (result == 2) {
    DoUserDeleteOrReset(0);
    return;
  }
  if (result != 1) return;
  const char* current = CurrentName();
  if (!current || !current[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  char name[25];
  // The name has to be saved before the reset: DoUserDeleteOrReset rebuilds the list, after which
  // current no longer points at valid text and the panel is back on the first entry.
  EngSafeStrcpy(name, current, sizeof(name));
  DoUserDeleteOrReset(1);
  if (screens_) screens_->GotoScreen(EngFourCharID("uNEW"), nullptr);
  // GotoScreen is given no data, so the name reaches the new player screen through this call,
  // which creates the profile again under it.
  UserNewCC* user_new = users_ ? users_->GetUserNewCC() : nullptr;
  if (user_new) user_new->ResetAndLoadUser(name);
}
