/*
 * Shows the friends of the loaded player's account in a table and lets the player add or remove
 * one. StartingCB binds the table to the friends list and is run again after a friend is added or
 * removed to refresh it. Adding runs through a chain of popups, from NewConnCB to a contact or a
 * typed address and name, each answer arriving in a callback that takes the next step, until
 * AddFriend stores the friend and may send an invitation. What must outlast one step, such as
 * email_, name_, selected_contact_ and address_book_, is kept in members.
 */
#include "FConnsCC.h"

#include <cstdio>
#include <cstring>

#include "Account.h"
#include "AccountFriends.h"
#include "AccountScreens.h"
#include "AccountSession.h"
#include "DataQuery.h"
#include "EngAddressBook.h"
#include "EngColours.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinGroup.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "UserClass.h"
#include "UserInfo.h"

namespace {

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const MWinTextAlign C = MWIN_ALIGN_CENTRE;
const double kCheckSeconds = 10.0;

const ScreenLayoutRow kRows[] = {
    {"Bg", MWIN_BT_PUSH, "Back1", "", 70, 5, 500, 360, C, 0, 0, nullptr, 0},
    {"ConnsTitle", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE", "Current Connections:", 140, 20, 360, 20, C, 0, 0, nullptr, 0},
    {"Conns", MWIN_BT_TAB_PANEL, DEF, nullptr, 100, 45, 440, 260, C, 0, 0, nullptr, 0},
    {"NewConn", MWIN_BT_PUSH, DEF, "New Connection...", 235, 325, 170, 25, C, 0, 0, nullptr, 0},
    {"Delete", MWIN_BT_PUSH, DEF, "Delete...", 105, 325, 55, 25, C, 0.9f, 0.95f, nullptr, 0},
};
const int kCount = sizeof(kRows) / sizeof(kRows[0]);

const char* const kHeadings[3] = {"Name", "Email", "Status"};
// Indexed by a friend's status, so the order must follow the numbering of the status constants;
// CellText rejects values outside 0 to 3.
const char* const kStatusTexts[4] = {"Not connected", "Connected", "Already Connected", "Account Not Verified"};

// Gets the controller back from the table's context, which StartingCB sets before it installs the
// cell callbacks.
FConnsCC* Self(MWinTabPanel* t) { return static_cast<FConnsCC*>(t->GetContext(1)); }
const ENG_CHAR* CellTextCB(int row, int column, MWinTabPanel* t) { return Self(t)->CellText(row, column); }
const ColourRGBA* CellColourCB(int row, int column, MWinTabPanel* t) { return Self(t)->CellColour(row, column); }
// The popups take plain functions, so each of these passes the answer on to the controller given
// as data, which must still exist when the popup closes.
void AfterConnectCB(MWin*, signed char answer, void* data) { static_cast<FConnsCC*>(data)->AfterConnectPopupCB(answer); }
void AfterChoiceCB(MWin*, signed char answer, void* data) { static_cast<FConnsCC*>(data)->AfterChoicePopupCB(answer); }
void AfterEmailCB(MWin*, signed char answer, void* data) { static_cast<FConnsCC*>(data)->AfterEmailPopupCB(answer); }
void AfterNameCB(MWin*, signed char answer, void* data) { static_cast<FConnsCC*>(data)->AfterNamePopupCB(answer); }
void AfterContactsCB(MWin*, signed char answer, void* data) {
  static_cast<FConnsCC*>(data)->AfterContactsPopupCB(answer);
}
const ENG_CHAR* ContactNameCB(int entry, MWinButton*, void* user) {
  return static_cast<FConnsCC*>(user)->ContactName(entry);
}

}  // namespace

// ---- the layout

char FConnsCollectionController::CreateCollection(MWin* mwin) {
  // The slots hold MWinButton pointers and Conns has another type, so the table goes through a
  // local. The cast is right only while its row is a MWIN_BT_TAB_PANEL.
  MWinButton* conns = nullptr;
  MWinButton** slots[] = {&Bg, &ConnsTitle, &conns, &NewConn, &Delete};
  static_assert(sizeof(slots) / sizeof(slots[0]) == kCount, "one slot per control");
  const char ok = AccountScreensBuild(mwin, this, "FConns", "Connected Friends", 450, kRows, kCount, slots,
                                      &collection_, &MainWin);
  Conns = static_cast<MWinTabPanel*>(conns);
  return ok;
}

void FConnsCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Bg = ConnsTitle = NewConn = Delete = nullptr;
  Conns = nullptr;
}

// ---- the handler

FConnsCC::FConnsCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

FConnsCC::~FConnsCC() { DropAddressBook(); }

MWinButton* FConnsCC::GetButton(const char* id) const { return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr; }

UserClass* FConnsCC::GetUser() const {
  UserClass* user = UserFromGameIfAny(game_);
  return user && user->IsLoaded() ? user : nullptr;
}

Account* FConnsCC::GetAccount() const {
  UserClass* user = GetUser();
  return user ? user->GetAccount() : nullptr;
}

void FConnsCC::DropAddressBook() {
  delete address_book_;
  address_book_ = nullptr;
}

void FConnsCC::StartingCB(void*) {
  friends_ = FriendsFromGame(game_);
  if (!friends_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    if (screens_) screens_->GoBack();
    return;
  }
  if (Conns) {
    const eint active = friends_->GetNumActiveFriends(GetAccount());
    Conns->SetContext(this);
    Conns->SetPreferences(1, 0, 1, 1, 1, 0, 0);
    Conns->SetEntryCallback(active > 0 ? active : 0, 3, -1, CellTextCB);
    Conns->SetEntryTextColourCallback(CellColourCB);
    MWinEnableButton(Conns, active > 0);
    Conns->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
    Conns->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
    Conns->SetColumnTextAlign(2, MWIN_ALIGN_RIGHT);
    Conns->SetColumnWidthPercentage(0, 25);
    Conns->SetColumnWidthPercentage(1, 40);
    Conns->SetColumnWidthPercentage(2, 35);
  }
  // Limits checks when the screen is opened often: after one at 100 s, a start at 106 s skips it
  // and one at 110 s runs it. A time of 0 forces a check, which AddFriend uses.
  if (last_check_time_ == 0 || eng_main_current_time - last_check_time_ >= kCheckSeconds) {
    CheckStatuses();
    last_check_time_ = eng_main_current_time;
  }
}

bool FConnsCC::CheckStatuses() {
  if (!friends_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return false;
  }
  // The notice is left out while another popup is open, but the check still runs.
  if (mwin_ && !mwin_->PopupIsOn()) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Checking connections ...");
  return friends_->CheckStatusesOnline(GetAccount()) != 0;
}

const char* FConnsCC::CellText(int row, int column) {
  if (column < 0 || column > 2) return "";
  if (row == -1) return kHeadings[column];
  // The count is read again on each call, so a row past the end of a list that has shrunk gives an
  // empty text.
  const FriendsListEntry* e =
      friends_ && row >= 0 && row < friends_->GetNumActiveFriends(GetAccount()) ? friends_->GetActiveFriend(GetAccount(), row)
                                                                               : nullptr;
  if (!e) return "";
  if (column == 0) return e->name;
  if (column == 1) return e->email;
  return e->status >= 0 && e->status <= 3 ? kStatusTexts[static_cast<int>(e->status)] : "";
}

const ColourRGBA* FConnsCC::CellColour(int row, int column) {
  // Null means no colour of its own: for the name and email columns, the heading and rows outside
  // the list.
  if (column != 2 || row < 0 || !friends_ || row >= friends_->GetNumActiveFriends(GetAccount())) return nullptr;
  const FriendsListEntry* e = friends_->GetActiveFriend(GetAccount(), row);
  if (!e) return nullptr;
  switch (e->status) {
    case FRIENDS_NOT_CONNECTED: return &eng_bad_colour;
    case FRIENDS_CONNECTED: return &eng_good_colour;
    case FRIENDS_ALREADY_CONNECTED:
    case FRIENDS_NOT_VERIFIED: return &eng_neutral_colour;
    default: return nullptr;
  }
}

char FConnsCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == NewConn) {
    NewConnCB();
  } else if (button == Delete) {
    DeleteCB();
  } else if (MainWin && button == MainWin->GetHideButton()) {
    DoneCB();
  } else {
    return 0;
  }
  return 1;
}

void FConnsCC::NewConnCB() {
  if (!mwin_) return;
  Account* account = GetAccount();
  if (!account || !account->IsSetup()) {
    mwin_->PopupOkCancel(nullptr, "You must be connected to an online account first.", AfterConnectCB, this);
    return;
  }
  // The limit covers active and inactive friends together, so it can be reached while the table
  // shows fewer rows.
  if (friends_ && friends_->GetTotalNumFriends() >= FRIENDS_MAX_FRIENDS) {
    mwin_->PopupErrorMessage("Maximum number of friends reached.");
    return;
  }
  // The book is kept after this method returns, since the popup callbacks still read it. DoneCB or
  // the destructor frees it.
  if (!address_book_) address_book_ = new EngAddressBook(1, 1);
  if (address_book_->GetNumContacts() <= 0) {
    DropAddressBook();
    OpenEmailPrompt();
    return;
  }
  // The new labels apply to the popup opened next, so the two calls belong together. Answer 1 then
  // stands for Contacts.
  mwin_->PopupChangeButtonTextsForNextPopup("Contacts", "Email");
  mwin_->PopupYesNo(nullptr, "Connect to one of your contacts or enter an email address manually?", AfterChoiceCB,
                    this);
}

void FConnsCC::AfterConnectPopupCB(signed char answer) {
  UserClass* user = GetUser();
  if (answer == 1 && user) user->ConnectToOnlineAccount();
}

void FConnsCC::AfterChoicePopupCB(signed char answer) {
  if (answer == 1 && address_book_ && mwin_) {
    // Minus one means nothing chosen; AfterContactsPopupCB accepts only values from 0.
    selected_contact_ = -1;
    mwin_->PopupPanel(nullptr, "Select a contact:", address_book_->GetNumContacts(), -1, 300, 200, ContactNameCB, 1,
                      &selected_contact_, nullptr, AfterContactsCB, this);
    return;
  }
  OpenEmailPrompt();
}

const char* FConnsCC::ContactName(int n) {
  return address_book_ ? address_book_->GetContactDisplayName(n, 1) : "";
}

void FConnsCC::OpenEmailPrompt() {
  if (!mwin_) return;
  // Clears the address of an earlier attempt. The popup fills the member after this method has
  // returned, so a local buffer would not do.
  email_[0] = 0;
  mwin_->PopupGetTextSetType_Mobile(3, 0, 0);
  mwin_->PopupGetText(nullptr, "Enter your friend's email address:", email_, sizeof(email_), AfterEmailCB, this);
}

void FConnsCC::AfterEmailPopupCB(signed char answer) {
  if (answer != 1 || !mwin_) return;
  if (!NewConnCheckEmailCanBeAdded(email_)) return;
  name_[0] = 0;
  mwin_->PopupGetTextSetType_Mobile(0, 1, 0);
  mwin_->PopupGetText(nullptr, "Enter your friend's name:", name_, sizeof(name_), AfterNameCB, this);
}

void FConnsCC::AfterNamePopupCB(signed char answer) {
  // Cancelling the name does not cancel the friend: the address has passed its check, and the
  // entry is added with an empty name.
  if (answer != 1) name_[0] = 0;
  if (friends_) {
    AddFriend(name_, email_);
  } else if (mwin_) {
    mwin_->PopupErrorMessage("Internal error.");
  }
}

void FConnsCC::AfterContactsPopupCB(signed char answer) {
  if (answer != 1) return;
  const EngAddressBookPerson* person =
      address_book_ && selected_contact_ >= 0 ? address_book_->GetContact(selected_contact_) : nullptr;
  // A contact needs both an address and a name, as this path has no prompt to fill a gap.
  if (person && person->email[0] && person->display_name[0]) {
    // Copies: the checks' popups may not drop the book, but the add step rebuilds the screen.
    char email[sizeof(person->email)];
    char name[sizeof(person->display_name)];
    EngSafeStrcpy(email, person->email, sizeof(email));
    EngSafeStrcpy(name, person->display_name, sizeof(name));
    if (NewConnCheckEmailCanBeAdded(email)) AddFriend(name, email);
    return;
  }
  if (mwin_) mwin_->PopupErrorMessage("Internal error.");
}

bool FConnsCC::NewConnCheckEmailCanBeAdded(const char* email) {
  if (!email || !email[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  const char* problem = nullptr;
  Account* account = GetAccount();
  // The first problem found wins: the form of the address, then the player's own address, then a
  // friend who already has it.
  if (!EngMiscIsEmailAddressValid(email, 0)) {
    problem = "The email address is not ok.";
  } else if (account && account->GetEmail() && strcmp(email, account->GetEmail()) == 0) {
    problem = "You cannot use your own email address.";
  } else if (friends_) {
    // Inactive friends count too, so an address not visible in the table can still be refused.
    for (eint i = 0; i < friends_->GetTotalNumFriends() && !problem; i++) {
      const FriendsListEntry* e = friends_->GetActiveOrInactiveFriend(i);
      if (e && strcmp(e->email, email) == 0) problem = "That email address is already used.";
    }
  }
  if (!problem) return true;
  if (mwin_) mwin_->PopupErrorMessage(problem);
  return false;
}

void FConnsCC::AddFriend(const char* name, const char* email) {
  if (!friends_ || !email) return;
  const char added = friends_->AddFriend(name, email);
  // 1 means added, 0 an internal failure, and other values are reported as an existing contact.
  if (added != 1) {
    if (mwin_) mwin_->PopupErrorMessage(added == 0 ? "Internal error 2." : "This contact is already present.");
    return;
  }
  // Forces the status check, so that StartingCB shows the new row and asks for its state despite
  // the ten second limit.
  last_check_time_ = 0;
  StartingCB(nullptr);
  Account* account = GetAccount();
  const FriendsListEntry* entry = friends_->GetActiveFriendFromEmail(account, email);
  // A status above 0 (connected, already connected or not verified) needs no invitation; the
  // friend stays in the list without one.
  if (!entry || entry->status > 0) return;
  const char* game_name = friends_->GetDetails(FRIENDS_DETAILS_GAME_NAME);
  const char* page = friends_->GetDetails(FRIENDS_DETAILS_WEB_PAGE);
  // The friend is already stored here; missing game details only stop the mail.
  if (!game_name || !page) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  UserClass* user = GetUser();
  const char* player = user && user->GetInfo() ? user->GetInfo()->name : "";
  char subject[128];
  char body[1024];
  snprintf(subject, sizeof(subject), "Connect request from %s.", player);
  snprintf(body, sizeof(body),
           "%s wants you to connect to him or her in the game \"%s\".\n\nYou can get this game from here:\n      "
           "%s\n\nPlease DO NOT REPLY to this email as it has been sent from within the game itself.\n",
           player, game_name, page);
  // The relay mails for the signed-in account only: its name and session go along.
  const char* account_name = account ? account->GetUserName() : nullptr;
  const char* token = account_name ? AccountSessionGetToken(account_name) : nullptr;
  const char sent = SendEmail(player, nullptr, name, email, subject, body, nullptr, account_name, token);
  if (!mwin_) return;
  char text[512];
  // Whether the mail went out changes only the message; the friend is not removed when sending
  // fails.
  if (sent) {
    snprintf(text, sizeof(text),
             "An email has been sent to your friend.\n\nIf they do not receive the email, they may need to check "
             "their bulk email folders.\n\nAlternatively they can download the game from here:\n\n%s\n\nThe will "
             "need to view their profile within the game to show up connected here.",
             page);
    mwin_->PopupMessage(text);
  } else {
    snprintf(text, sizeof(text),
             "An email could not be sent to your friend.\n\nYou will need to tell them to download the game from "
             "here:\n\n%s\n\nThe will need to view their profile within the game to show up connected here.",
             page);
    mwin_->PopupMessage(EngLanguagesGetStringIfExists("Common_Error", "Error"), text);
  }
}

void FConnsCC::DeleteCB() {
  if (!friends_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (!Conns) {
    DebugStandardError(__PRETTY_FUNCTION__, IER2);
    return;
  }
  if (Conns->GetNumSelectedRows() != 1) {
    if (mwin_) mwin_->PopupMessage("Select an entry to delete first.");
    return;
  }
  // Table rows and active friends share one numbering, so selected row 2 is the third active
  // friend.
  if (!friends_->RemoveActiveFriend(GetAccount(), Conns->GetFirstSelectedRow())) return;
  // Marks a check as just done, so that the refresh below rebuilds the table without going online,
  // the opposite of AddFriend.
  last_check_time_ = eng_main_current_time;
  // The friends after the removed one may move up, and a selection left in place would point at
  // another entry.
  Conns->ClearSel();
  StartingCB(nullptr);
}

void FConnsCC::DoneCB() {
  // The next new connection then reads the contacts afresh.
  DropAddressBook();
  if (screens_) screens_->GoBack();
}

// ---- the registrar

FriendsScreens::FriendsScreens(MWinScreens* screens) : screens_(screens), conns_(nullptr) {
  DebugAssertAlt(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
  conns_ = new FConnsCC(screens);
}

FriendsScreens::~FriendsScreens() { delete conns_; }

char FriendsScreens::AddScreens() {
  return screens_ && conns_ ? screens_->AddScreen(FRIENDS_CONNECTIONS_SCREEN_ID, conns_) : 0;
}

// Only forgets the control pointers; the friends list, address book and check time stay.
void FriendsScreens::ResetAllVars() {
  if (conns_) conns_->RemoveVars();
}

char FriendsScreens::CreateGraphics() {
  // Returns 1 when the screen is not shown, since having nothing to create counts as success.
  if (!conns_ || !screens_ || screens_->GetCurrentScreen() != FRIENDS_CONNECTIONS_SCREEN_ID) return 1;
  return conns_->CreateGraphics();
}

void FriendsScreens::DestroyGraphics() {
  if (conns_) conns_->DestroyGraphics();
}
