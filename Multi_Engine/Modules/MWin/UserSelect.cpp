/*
 * Runs the select player screen: a list of players to load or delete, plus an automatic load of
 * the last player. StartingCB rebuilds the list from UserLoadCC, marks the last player and, if
 * that player is to be loaded always, arms the automatic load that TickCB carries out in two
 * steps. Deleting goes through two popups, a list and then a Yes/No question, with delete_sel_
 * carrying the chosen index between them. List positions are valid only for the current list, so
 * names are copied out before a load or a deletion.
 */
#include "UserSelect.h"

#include <cstdio>
#include <cstring>

#include "Country.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngOrientation.h"
#include "EngProgram.h"
#include "MWinGroup.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "Modules.h"
#include "Resolution.h"
#include "Splash.h"
#include "UserClass.h"
#include "UserLoad.h"
#include "UserScreens.h"
#include "UsersScreen.h"
#include "ScreenLayout.h"

namespace {

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

// Accepts null because this layout creates neither AlwaysLoad nor Device, and StartingCB and
// TickCB pass them regardless.
void ShowIf(MWinButton* b, char on) {
  if (!b) return;
  if (on) {
    b->Show();
  } else {
    b->Hide();
  }
}

// The stored name may fill its whole array without a closing zero, so one is added here. The
// buffer passed in must hold sizeof(resolution.last_player) + 1 bytes.
void LastPlayerName(char* out) {
  memcpy(out, resolution.last_player, sizeof(resolution.last_player));
  out[sizeof(resolution.last_player)] = 0;
}

void UserSelectAfterDeletePanelCB(MWin* mwin, int selected, void* context) {
  DebugAssertAlt(context != nullptr, __PRETTY_FUNCTION__, "No context");
  if (!mwin || !context) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  static_cast<UserSelectCC*>(context)->AfterDeletePanelCB(selected);
}

void UserSelectAfterDeletePopupCB(MWin* mwin, signed char result, void* context) {
  DebugAssertAlt(context != nullptr, __PRETTY_FUNCTION__, "No context");
  if (!mwin || !context) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  static_cast<UserSelectCC*>(context)->AfterDeletePopupCB(result);
}

}  // namespace

// Serves both the screen's own panel and the delete popup, so both show the same names in the same
// order. A missing link anywhere on the way to the list gives "" instead of null.
const char* UserSelectFillPanelCB(int entry, MWinButton*, void* context) {
  DebugAssertAlt(context != nullptr, __PRETTY_FUNCTION__, "No context");
  UserScreens* users = context ? static_cast<UserSelectCC*>(context)->GetUsers() : nullptr;
  UserLoadCC* load = users ? users->GetUserLoadCC() : nullptr;
  const char* name = load ? load->GetUsersDisplayName(entry) : nullptr;
  return name ? name : "";
}

// ---- the layout

char UserSelectCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "UserSelect");
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (!MainWin) return 0;
  const char* def = "MWIN_TEXBUT_DEFAULT";
  const char* none = "MWIN_TEXBUT_NONE";
  New = MainWin->AddButton("New", MWIN_BT_PUSH, def, "Setup Player", 489.34f, 324.74f, 140.66f, 45.54f);
  TitlePic = MainWin->AddButton("TitlePic", MWIN_BT_STATIC, none, "", 120, 5, 400, 90);
  SelText = MainWin->AddButton("SelText", MWIN_BT_PUSH, none, "Select Player", 10.29f, 302.06f, 139.25f, 18.08f);
  // The panel ends at 324.74 + 139.47 = 464.21, the same height at which Exit ends (438.73 +
  // 25.48), and it starts level with New. Moving one of them breaks that alignment.
  Panel = MainWin->AddButton("Panel", MWIN_BT_PANEL, def, "", 10.29f, 324.74f, 139.25f, 139.47f);
  Delete = MainWin->AddButton("Delete", MWIN_BT_PUSH, def, Text("UserLoad_Delete", "Delete Player"), 489.34f,
                              375.04f, 140.66f, 25.48f);
  Exit = MainWin->AddButton("Exit", MWIN_BT_PUSH, def, "Exit", 489.34f, 438.73f, 140.66f, 25.48f);
  LangFlag = MainWin->AddButton("LangFlag", MWIN_BT_PUSH, "Main", "", 590, 5, 45, 35);
  if (!New || !TitlePic || !SelText || !Panel || !Delete || !Exit || !LangFlag) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  for (MWinButton* b : {New, TitlePic, SelText, Panel, Delete, Exit, LangFlag}) {
    b->SetFont("Main");
    b->SetTextColour(1, 1, 1, 0.7f);
    b->SetTextScale(1, 1);
    b->SetTextAlign(MWIN_ALIGN_CENTRE);
  }
  // These three settings replace values from the loop above and have to stay after it.
  TitlePic->SetTextColour(0, 0, 0, 0.8f);
  TitlePic->SetTextScale(1, 1.3f);
  LangFlag->SetTextAlign(MWIN_ALIGN_RIGHT);
  return 1;
}

// AlwaysLoad and Device are cleared too, although CreateCollection here never sets them. The
// buttons themselves are not destroyed.
void UserSelectCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  New = TitlePic = SelText = Panel = Delete = Exit = LangFlag = AlwaysLoad = Device = nullptr;
}

// ---- the handler

UserSelectCC::UserSelectCC(MWinScreens* screens, UserScreens* users) : users_(users) {
  SetScreens(screens);
  DebugAssert(users != nullptr, "UserSelectCC::UserSelectCC(MWinScreens *, UserScreens *)", "No user screens");
  RemoveVars();
}

// Finds a button by its layout id; the result is null without a window or an id.
MWinButton* UserSelectCC::GetControl(const char* id) const {
  return MainWin && id ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

// Cancels a pending automatic load and unticks the box. The delete steps call it first, so that no
// load starts while the player is choosing what to delete.
void UserSelectCC::Idle() {
  auto_load_state_ = 0;
  if (AlwaysLoad) AlwaysLoad->CheckboxSet(0, 0);
}

// Also called after a deletion to refresh the screen, so it must set every control again rather
// than rely on a fresh layout. Without a UserLoadCC it stops early, with the automatic load
// already cancelled.
void UserSelectCC::StartingCB(void*) {
  auto_load_state_ = 0;
  if (AlwaysLoad) AlwaysLoad->CheckboxSet(0, 0);
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  if (!load) return;
  load->SetupUserNameList();
  const int n = load->GetNumUsers();
  if (Panel) {
    Panel->PanelSetStringsCallback(n, 8, UserSelectFillPanelCB, this);
    // The two callbacks get different contexts: the text callback casts its pointer to
    // UserSelectCC, while this one is given the UserScreens. They must not be swapped.
    Panel->PanelSetPanelItemRenderCB(UserSelectPanelExtraRenderCB, users_);
  }
  MWinEnableButton(Panel, n > 0);
  MWinEnableButton(Delete, n > 0);
  MWinEnableButton(New, 1);
  ShowIf(AlwaysLoad, n > 0);
  if (SelText) SelText->SetText("Select Player");
  UsersControlCreateGraphics();
  UsersControlSetupTitleButton(TitlePic, 0);
  UsersUpdateFlag(mwin_, LangFlag);
  if (!mwm_user_mod.mod.flags_off) CountryCreateGraphics();
  char always = 0;
  // The list is rebuilt by the check; the panel's count stays the same.
  const char last_ok = load->IsLastUserLoadedOk(&always, country_code_);
  char last[sizeof(resolution.last_player) + 1];
  LastPlayerName(last);
  if (last_ok && Panel) {
    // -1 means not found; the panel then keeps its position. Positions come from the rebuilt list,
    // so the search has to follow IsLastUserLoadedOk.
    int found = -1;
    for (int i = 0; i < load->GetNumUsers(); i++) {
      const char* name = load->GetUsersLocalName(i);
      if (name && strcmp(name, last) == 0) found = i;
    }
    if (found >= 0) {
      Panel->PanelSetPos(found, 0, 0);
      Panel->PanelCenterToPosIfPossible();
    }
  }
  ShowIf(Device, 0);
  // From here on the last player is loaded without being asked for; the controls are disabled or
  // hidden so that no other choice is offered meanwhile.
  if (!last_ok || !always) return;
  SplashShowNow();
  MWinEnableButton(New, 0);
  MWinEnableButton(Delete, 0);
  MWinEnableButton(Panel, 0);
  ShowIf(AlwaysLoad, 0);
  ShowIf(LangFlag, 0);
  if (SelText) {
    char text[128];
    if (!EngLanguagesSetStringFromTokenWithArg("Users_LoadingPlayer", last, text, sizeof(text)))
      snprintf(text, sizeof(text), "Loading player %s...", last);
    SelText->SetText(text);
  }
  // The load is put off instead of being done here, so this method can finish with the loading
  // text in place. TickCB waits for this time.
  auto_load_time_ = EngMainUpdateCurrentTime() + 0.1;
  auto_load_state_ = 1;
  if (AlwaysLoad) AlwaysLoad->CheckboxSet(1, 0);
}

// Moves the automatic load from state 1 (waiting) to 2 (loading) once the time is reached, and
// loads on a later tick. In state 1 it asks for a tick at the due time, so the wait does not
// depend on other activity.
void UserSelectCC::TickCB() {
  if (auto_load_state_ == 1) {
    if (eng_main_current_time >= auto_load_time_) {
      auto_load_time_ = eng_main_current_time + 0.25;
      auto_load_state_ = 2;
      EngMainTickNeededBy(eng_main_current_time);  // the load, on the next tick
    } else {
      EngMainTickNeededBy(auto_load_time_);
    }
    return;
  }
  if (auto_load_state_ != 2) return;
  char last[sizeof(resolution.last_player) + 1];
  LastPlayerName(last);
  UserClass* user = UserFromGame(game_);
  if (user && user->LoadUser(last, 0, nullptr, nullptr)) {
    // Cleared before the game is told, so a further tick cannot load the same player again.
    auto_load_state_ = 0;
    user->AfterUserCreatedOrLoaded(0, 0);
    SplashEnd();
    if (eng_main_program) eng_main_program->ClearInput();
    return;
  }
  // A profile that does not load now will not load on the next frame
  // either: the screen comes back, idle, for the player to choose.
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load last player <%s>.", last);
  SplashEnd();
  Idle();
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  // Without players there is nothing to choose or delete, so only New is enabled unconditionally.
  const char any = load && load->GetNumUsers() > 0;
  MWinEnableButton(New, 1);
  MWinEnableButton(Delete, any);
  MWinEnableButton(Panel, any);
  ShowIf(AlwaysLoad, any);
  UsersUpdateFlag(mwin_, LangFlag);
  if (SelText) SelText->SetText("Select Player");
}

char UserSelectCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // Buttons that the layout did not create are null members; this test keeps a null button from
  // matching one of them.
  if (!button) return 0;
  if (!mwin_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 1;
  }
  if (button == Panel) {
    PanelCB();
  } else if (button == Delete) {
    DeleteCB();
  } else if (button == New) {
    NewCB();
  } else if (button == Exit) {
    ExitCB();
  } else if (button == LangFlag) {
    return 1;  // the language button is off in this game (one language)
  } else {
    return 0;
  }
  return 1;
}

// Loads the entry the panel stands on. A choice made by hand cancels the automatic load first, so
// the two cannot both run.
void UserSelectCC::PanelCB() {
  auto_load_state_ = 0;
  const char always = AlwaysLoad ? AlwaysLoad->CheckboxGet() : 0;
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  if (!Panel || !load) return;
  const char* entry = load->GetUsersLocalName(Panel->PanelGetPos());
  if (!entry) return;
  char name[25];
  // The name is copied because the pointer belongs to the list, which can be rebuilt while the
  // local copy must stay valid for the load.
  EngSafeStrcpy(name, entry, sizeof(name));
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, Text("Common_Loading", "Loading..."));
  UserClass* user = UserFromGame(game_);
  if (user && user->LoadUser(name, 0, nullptr, nullptr)) {
    user->AfterUserCreatedOrLoaded(0, 0);
    // Set only after a successful load, since it applies to the player just loaded. An unticked
    // box changes nothing here.
    if (always) user->AlwaysLoadThisUser(1);
    SplashEnd();
    if (eng_main_program) eng_main_program->ClearInput();
    return;
  }
  if (mwin_) mwin_->PopupMessage("Error", "Unable to load user.");
}

// Opens the first of the two delete popups. The popup gets the address of delete_sel_, so this
// object must outlive it; selection starts at the first entry.
void UserSelectCC::DeleteCB() {
  Idle();
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  if (!load || !mwin_) return;
  delete_sel_ = 0;
  const float w = EngMainIsOrientationPortraitOrPortraitUpsideDown() ? 560.0f : 400.0f;
  mwin_->PopupPanel(Text("Users_DeleteSelect", "Select User to Delete"), nullptr, load->GetNumUsers(), 8, w, 300,
                    UserSelectFillPanelCB, 0, &delete_sel_, UserSelectAfterDeletePanelCB, nullptr, this);
  // The popup's panel gives its fill callback no context: this screen is it.
  MWinButton* panel = mwin_->PopupGetState()->panel;
  if (panel) {
    panel->PanelSetStringsCallback(load->GetNumUsers(), 8, UserSelectFillPanelCB, this);
    panel->PanelRegisterIntVariable(&delete_sel_, 0);
  }
}

void UserSelectCC::NewCB() {
  auto_load_state_ = 0;
  if (!screens_) return;
  // The account choice leads to the new player screen; without the accounts
  // subsystem the new player screen is opened at once.
  int index = -1;
  if (screens_->GetEngScreens()->GetScreenFromID(EngFourCharID("aNSL"), &index)) {
    // Static, so the pointer given to the screen stays valid after this method returns.
    static char empty[1] = {0};
    screens_->GotoScreen(EngFourCharID("aNSL"), empty);
  } else {
    screens_->GotoScreen(EngFourCharID("uNEW"), nullptr);
  }
}

void UserSelectCC::ExitCB() {
  auto_load_state_ = 0;
  SplashEnd();
  EngMiscCloseProgram();
}

// Second step: the list popup is closed before the question opens. An index outside the list ends
// the deletion here; with three players only 0, 1 and 2 go on.
void UserSelectCC::AfterDeletePanelCB(int selected) {
  Idle();
  if (!mwin_) return;
  delete_sel_ = selected;
  mwin_->PopupTurnOff();
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  if (!load || delete_sel_ < 0 || delete_sel_ >= load->GetNumUsers()) return;
  mwin_->PopupYesNo(Text("UserLoad_Delete", "Delete User"),
                    Text("UserLoad_Confirm", "Are you sure you want to delete this user?"),
                    UserSelectAfterDeletePopupCB, this);
}

// Last step; only the answer 1 deletes. The index is checked against the list again, because the
// question was open for a while and the number of players may have changed.
void UserSelectCC::AfterDeletePopupCB(char result) {
  Idle();
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  if (result != 1 || !load || delete_sel_ < 0 || delete_sel_ >= load->GetNumUsers()) return;
  char name[25];
  // Copied before the deletion, which makes the list out of date.
  EngSafeStrcpy(name, load->GetUsersLocalName(delete_sel_), sizeof(name));
  // Through the player object when the game has one, so the game hears of it first.
  UserClass* user = UserFromGameIfAny(game_);
  if (user) {
    user->Delete(name, 0);
  } else {
    UserDeleteUser(name, 0);
  }
  // Runs the whole start again: the list is rebuilt, the buttons are enabled to match the new
  // count, and the last player is looked up afresh.
  StartingCB(nullptr);
}
