// The friend connections screen 'fCON' (collection "FConns"): the friends
// list as a table of name, e-mail address and connection status, checked on
// the web service when the screen opens (at most every 10 seconds); the
// player adds a friend from the address book or by typing an address (a
// friend the service does not know gets an invitation mail through the
// relay) and removes one. FriendsScreens registers it. Main thread only.
#pragma once

#include "EngTypes.h"
#include "MWinScreens.h"

class Account;
class EngAddressBook;
class Friends;
class MWinTabPanel;
class UserClass;

enum : euint { FRIENDS_CONNECTIONS_SCREEN_ID = 0x66434F4Eu };  // 'fCON'

class FConnsCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~FConnsCollectionController() = default;
  MWinButton *Bg = nullptr, *ConnsTitle = nullptr, *NewConn = nullptr, *Delete = nullptr;
  MWinTabPanel* Conns = nullptr;
};

class FConnsCC final : public FConnsCollectionController {
 public:
  explicit FConnsCC(MWinScreens* screens);
  ~FConnsCC();

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // Runs the status check under the notice "Checking connections ...".
  bool CheckStatuses();
  void NewConnCB();
  void DeleteCB();
  void DoneCB();
  // Adds the friend, checks the statuses at once and invites a friend whom
  // the service does not know.
  void AddFriend(const char* name, const char* email);
  // The address checks of a new friend, each failure a popup.
  bool NewConnCheckEmailCanBeAdded(const char* email);

  // The table's cells (row -1: the headings) and the status cells' colours.
  const char* CellText(int row, int column);
  const ColourRGBA* CellColour(int row, int column);
  // Popup answers.
  void AfterConnectPopupCB(signed char answer);
  void AfterChoicePopupCB(signed char answer);
  void AfterEmailPopupCB(signed char answer);
  void AfterNamePopupCB(signed char answer);
  void AfterContactsPopupCB(signed char answer);
  const char* ContactName(int n);

  char CreateGraphics() { return 1; }
  void DestroyGraphics() {}
  MWinTabPanel* GetTable() const { return Conns; }
  MWinButton* GetButton(const char* id) const;
  double GetLastCheckTime() const { return last_check_time_; }

 private:
  Account* GetAccount() const;
  UserClass* GetUser() const;
  void OpenEmailPrompt();
  void DropAddressBook();

  Friends* friends_ = nullptr;
  EngAddressBook* address_book_ = nullptr;
  char email_[100] = {0};
  char name_[50] = {0};
  int selected_contact_ = -1;
  double last_check_time_ = 0;
};

class FriendsScreens {
 public:
  explicit FriendsScreens(MWinScreens* screens);
  ~FriendsScreens();
  FriendsScreens(const FriendsScreens&) = delete;
  FriendsScreens& operator=(const FriendsScreens&) = delete;

  char AddScreens();
  void ResetAllVars();
  char CreateGraphics();
  void DestroyGraphics();
  FConnsCC* GetConnections() const { return conns_; }

 private:
  MWinScreens* screens_;
  FConnsCC* conns_;
};
