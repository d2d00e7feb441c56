// The statistics screen "STAT": twelve figures of the player's finished games
// of one kind over all or the most recent 1, 5, 10 or 25 games, and a bar
// graph of one figure game by game (at most the last 80 games). It shows the
// records the game loaded for the player (Stats::GetPlayerGames); while they
// load, the graph's place says how far the load has come.
#pragma once

#include <vector>

#include "EngTypes.h"
#include "MWinScreens.h"

class MWinGraph;
class MWinTabPanel;
class Stats;
struct StatsGame;

enum { STATS_NUM_ROWS = 12, STATS_NUM_RANGES = 5, STATS_GRAPH_MAX_BARS = 80 };

// A statistics set: counts over the records added and the texts shown.
struct ScCurStats {
  EngInt8 num_players;
  EngUInt32 games;
  char games_text[24];
  EngUInt32 won;
  char won_text[24];
  float won_perc;
  char won_perc_text[8];
  EngUInt32 placed;
  char placed_text[24];
  float placed_perc;
  char placed_perc_text[8];
  EngUInt32 lost;
  char lost_text[24];
  float lost_perc;
  char lost_perc_text[8];
  EngUInt32 hands;
  char hands_text[24];
  EngUInt32 my_moons;
  char my_moons_text[24];
  float my_moon_perc;
  char my_moon_perc_text[8];
  float their_moons;
  char their_moons_text[28];
  float their_moon_perc;
  char their_moon_perc_text[8];
};

extern const char* const m_panel_title_strs[STATS_NUM_ROWS];
extern const char* const sc_range_strs[STATS_NUM_RANGES];

char StatsInitSet(ScCurStats* set);
// Adds a record; a local seat outside the seats counts the game and its hands only.
char StatsAddGameToSet(ScCurStats* set, const StatsGame* game);
char StatsFinaliseSet(ScCurStats* set);
// The text of a table row (0..11), or null.
const char* StatsRowText(const ScCurStats* set, int row);
// The value a row's bar shows (row 0 has none: 0).
double StatsRowValue(const ScCurStats* set, int row);
// Whether record n of count counts under a range of the most recent
// last_games_count records (0 or less: all).
char StatsUseEntry(int n, int count, int last_games_count);

class StatsCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~StatsCollectionController() = default;
  MWinButton *MainBg = nullptr, *Time = nullptr, *RangeText = nullptr, *GameTypeText = nullptr,
             *GameType = nullptr, *Reset = nullptr, *GraphBg = nullptr, *GraphNoDataText = nullptr;
  MWinTabPanel* StatsTable = nullptr;
  MWinGraph* Graph = nullptr;
};

class StatsCC final : public StatsCollectionController {
 public:
  explicit StatsCC(MWinScreens* screens);
  ~StatsCC();
  void StartingCB(void* data) override;
  // Follows the load of the player's statistics and shows them once loaded.
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void GameTypeCB();
  void UpdateAll();
  void UpdateMainPanel();
  void UpdateGraph();
  void TurnOffGraph();
  void DoneCB();
  const ScCurStats* GetMainSet() const { return &main_set_; }
  MWinGraph* GetGraph() const { return Graph; }
  MWinButton* GetNoDataText() const { return GraphNoDataText; }
  // A cell of the figures table: the row's name, and its figure (none while
  // the statistics load).
  const char* EntryText(int row, int column) const;
  MWinTabPanel* GetTable() const { return StatsTable; }

 private:
  // The shown game type's records, oldest first; empty while they load.
  std::vector<const StatsGame*> Records() const;
  // Whether the player's statistics are still loading.
  char IsLoading() const;
  // Shows how far the load has come; 1 while it runs.
  char ShowLoading();

  int last_games_count_ = -1;
  int shown_percent_ = -1;
  ScCurStats main_set_;
};
