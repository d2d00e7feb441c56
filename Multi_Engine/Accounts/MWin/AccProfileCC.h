// The profile screen 'aPRO' (collection "AccProfile"): the signed-in
// player's online account (name, e-mail, country, picture), the level and
// game counts, and the recent network games, each in a table whose cells the
// screen fills. From it the player changes details (the registration
// screen's details mode), asks whether the account is verified and has the
// activation mail sent again, signs out, updates the level and opens the
// friend connections screen.
#pragma once

#include "EngTypes.h"
#include "MWinScreens.h"

class Account;
class MWinTabPanel;
struct AccountOptions;
struct AccountRating;

class AccProfileCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~AccProfileCollectionController() = default;
  MWinButton *ProfileBg = nullptr, *Avatar = nullptr, *Change = nullptr, *Verify = nullptr, *Disconnect = nullptr,
             *GamesBg = nullptr, *RankingBg = nullptr, *RankingsInfo = nullptr, *RankingsUpdate = nullptr,
             *Friends = nullptr;
  MWinTabPanel *Info = nullptr, *Games = nullptr, *Rankings = nullptr;
};

class AccProfileCC final : public AccProfileCollectionController {
 public:
  explicit AccProfileCC(MWinScreens* screens);
  ~AccProfileCC() = default;

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void UpdateButtons();
  void UpdateRankingsCB();
  // Reads the current rating again from the server (with the notice the
  // Update button shows).
  void RefreshRating();
  void ChangeCB();
  void VerifyCB();
  void DisconnectCB();
  void BackCB();
  void AfterVerifyPopupCB(char answer);
  void AfterDisconnectPopupCB(char answer);

  // The tables' cells (row -1: the heading); null for an empty cell.
  const char* FillInfoCB(int row, int column);
  const ColourRGBA* GetInfoTextColourCB(int row, int column);
  const char* FillRankingsCB(int row, int column);
  const ColourRGBA* GetRankingsTextColourCB(int row, int column);
  const char* FillGamesCB(int row, int column);
  const ColourRGBA* GetGamesTextColourCB(int row, int column);
  // "%u (%.1f%%)" of the count and its share of the total; "%u" for a total of 0.
  const char* SetupRankingsRetString(EngUInt32 count, EngUInt32 total);

  // The year and date order the dates are shown in (set at each start).
  void SetDateStyle(int this_year, bool month_first) {
    this_year_ = this_year;
    month_first_ = month_first;
  }
  MWinButton* GetButton(const char* id) const;
  MWinTabPanel* GetTable(const char* id) const;

 private:
  int GameType() const;

  Account* account_ = nullptr;
  AccountOptions* options_ = nullptr;
  AccountRating* rating_ = nullptr;
  bool refreshed_ = false;
  char cell_text_[48] = {0};
  char email_text_[103] = {0};
  int this_year_ = 0;
  bool month_first_ = false;
  ColourRGBA label_, value_, top_dim_, top_, middle_dim_, middle_, bottom_dim_, bottom_, left_;
};

// The level information popup (the profile's "?" and the rankings screen's).
void AccProfileCC_RankingsInfoCB(MWin* mwin);
