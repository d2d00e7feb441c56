// The load player screen "uLOD" and the list of player files the three player
// screens share: every "<name>.usr" of the players' folder in folder order,
// each with the country read from a check of its profile. A player loads or
// is deleted from here; a profile that cannot be loaded can be reset (the
// profile re-created under its name, the statistics kept) or deleted.
#pragma once

#include <vector>

#include "MWinScreens.h"

class UserScreens;

// One player of the list: the name (at most 24 characters) and its two-letter
// country, all zero when the profile failed its check.
struct UserListEntry {
  char name[25];
  char country[3];
};
static_assert(sizeof(UserListEntry) == 28, "a player list entry is 28 bytes");

// The listing filter: names longer than 4 characters ending in ".usr" exactly.
char UserLoadFilenameMatchCB(EngInt32 index, const char* name, const char* dir, void* user_data);

class UserLoadCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~UserLoadCollectionController() = default;
  MWinButton* Panel = nullptr;
  MWinButton* Load = nullptr;
  MWinButton* Back = nullptr;
  MWinButton* SolTextPic = nullptr;
  MWinButton* LoadProgress = nullptr;
  MWinButton* Settings = nullptr;
  MWinButton* Delete = nullptr;
};

class UserLoadCC final : public UserLoadCollectionController {
 public:
  UserLoadCC(MWinScreens* screens, UserScreens* users);
  ~UserLoadCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void DeleteCB();
  void LoadCB();
  void DoUserDeleteOrReset(char reset);
  void AfterDeletePopupCB(char result);
  void AfterLoadFailedPopupCB(char result);

  // The list.
  void SetupUserNameList();
  int GetNumUsers() const { return static_cast<int>(list_.size()); }
  const char* GetUsersLocalName(int n) const;
  const char* GetUsersDisplayName(int n) const { return GetUsersLocalName(n); }
  const char* GetUsersCountryCode(int n) const;
  // The flag of the entry's country, looked up when the list was made (-1 none).
  int GetUsersCountryNum(int n) const;
  // Rebuilds the list and checks the last player of the start-up settings;
  // its name passes the player-name rule before it becomes a path.
  char IsLastUserLoadedOk(char* always_start, char* country_code);
  void Cleanup() {
    list_.clear();
    flags_.clear();
  }
  MWinButton* GetPanel() const { return Panel; }
  MWinButton* GetLoadButton() const { return Load; }
  MWinButton* GetDeleteButton() const { return Delete; }

 private:
  const char* CurrentName() const;
  UserScreens* users_;
  std::vector<UserListEntry> list_;
  std::vector<int> flags_;  // one a list entry
};

// The panel's entry text: the entry's name, or "".
const char* UserLoadFillPanelCB(int entry, MWinButton* panel, void* context);
// Draws the entry's country flag inside the right edge of its row.
void UserSelectPanelExtraRenderCB(MWinButton* panel, Dimension* area, MWinTextureState state, int entry,
                                  void* context);
