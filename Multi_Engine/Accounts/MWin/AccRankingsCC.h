// The rankings screen 'aRNK' (collection "AccRankings"): the online rankings
// of network players, competitive and (where casual games are ranked) casual,
// fetched when a list is first shown and every 120 seconds of engine time
// while it stays shown; the table sorts by a click on a heading. The lists
// live as long as the account screens. Main thread only.
#pragma once

#include "AccountRankings.h"
#include "EngTypes.h"
#include "MWinScreens.h"

class MWinTabPanel;

class AccRankingsCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~AccRankingsCollectionController() = default;
  MWinButton *Which = nullptr, *WhichPanel = nullptr;
  MWinTabPanel* Rankings = nullptr;
  // Over the table while it has no rows: why.
  MWinButton* EmptyText = nullptr;
};

class AccRankingsCC final : public AccRankingsCollectionController {
 public:
  explicit AccRankingsCC(MWinScreens* screens);
  ~AccRankingsCC() = default;

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // One request for the list shown (under the notice "Updating...").
  bool GetRankings();
  // Sorts the list shown and shows it, centred on the player's row.
  void UpdateButtons();
  void SortRankings();
  int GetUserRankingEntry() const;
  void SetChangedCB(int list);
  void BackCB();
  void InfoCB();

  const char* CellText(int row, int column);
  const ColourRGBA* RowColour(int row, int column);

  int GetListShown() const { return which_; }
  // The text over the empty table ("" while the table has rows).
  const char* GetEmptyText() const;
  AccRankingsList* GetList(int n) { return n == 0 || n == 1 ? &lists_[n] : nullptr; }
  MWinTabPanel* GetTable() const { return Rankings; }
  MWinButton* GetButton(const char* id) const;

 private:
  AccRankingsList& Shown() { return lists_[which_ == 1 ? 1 : 0]; }

  signed char which_ = 0;
  AccRankingsList lists_[2];
  bool failed_[2] = {false, false};  // the list's last request was not answered
  char cell_[64] = {0};
  ColourRGBA colour_ = {1, 1, 1, 1};
};
