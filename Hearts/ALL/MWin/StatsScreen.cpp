/*
 * Adds up the player's finished games of one kind into a table of figures and draws the selected
 * figure as a graph, game by game. Records() picks the games, StatsUseEntry cuts them to the
 * range, and a set must pass through StatsInitSet, StatsAddGameToSet and StatsFinaliseSet in that
 * order before it is read. Kind, range and row are kept in the user's options: a new kind or range
 * refreshes everything through UpdateAll, a new row just the graph. The table fetches its texts
 * through stcc_current, and TickCB repeats the update when loading ends.
 */
#include "StatsScreen.h"

#include <cstdio>
#include <cstring>

#include "EngColours.h"
#include "EngDebug.h"
#include "EngMath.h"
#include "Game.h"
#include "HeartsLayout.h"
#include "MWinGraph.h"
#include "MWinTabPanel.h"
#include "Stats.h"
#include "UserClass.h"

// The row order is shared with the texts in StatsRowText, the cases of StatsRowValue and the row
// numbers tested in UpdateGraph, so a row moved here must move there too. Row 7, for instance, is
// "Hands Played", hands_text and hands.
const char* const m_panel_title_strs[STATS_NUM_ROWS] = {
    "Games Played",      "Games Won",       "Won Percentage", "Games Placed",
    "Placed Percentage", "Games Lost",      "Lost Percentage", "Hands Played",
    "Times You Shot the Moon", "Your Shooting Percentage", "Times They Shot the Moon", "Their Shooting Percentage"};
const char* const sc_range_strs[STATS_NUM_RANGES] = {"All Games", "Last Game", "Last 5 Games", "Last 10 Games",
                                                     "Last 25 Games"};

namespace {

// Runs parallel to sc_range_strs and is indexed by the user's stats_panel: entry 2, "Last 5
// Games", gives 5. The -1 for "All Games" relies on StatsUseEntry taking zero or less as no limit.
const int ranges[STATS_NUM_RANGES] = {-1, 1, 5, 10, 25};
const ColourRGBA s_left_column_col = {1, 0.9255f, 0.8902f, 0.8f};
const ColourRGBA s_main_column_col = {0.6941f, 1, 0.5569f, 0.8f};
const ColourRGBA s_title_col = {1, 0.8118f, 0.3608f, 0.8f};

// The table's callbacks carry no context: they reach the shown screen here.
StatsCC* stcc_current = nullptr;

const ENG_CHAR* FillMainPanelCB(int row, int column, MWinTabPanel*) {
  return stcc_current ? stcc_current->EntryText(row, column) : nullptr;
}

const ColourRGBA* GetMainPanelTextColsCB(int row, int column, MWinTabPanel*) {
  if (row < 0) return &s_title_col;
  if (row >= STATS_NUM_ROWS) return nullptr;
  if (column == 0) return &s_left_column_col;
  if (column == 1) return &s_main_column_col;
  return nullptr;
}

const ENG_CHAR* FillGameTypeListCB(int entry, MWinButton*, void*) { return Stats::GetGameTypeAsString(entry); }

// The caller must rule out a whole of zero. The text is made from the rounded value, so table and
// graph agree: 2 of 3 gives 66.67, which is stored as 67 and written "67%". Each share is rounded
// by itself, so three equal thirds show 33% each and add up to 99.
void Percent(float* value, char* text, size_t size, double part, double whole) {
  *value = static_cast<float>(EngMathRound(static_cast<float>(part * 100.0f / whole)));
  snprintf(text, size, "%d%%", static_cast<int>(*value));
}

}  // namespace

char StatsInitSet(ScCurStats* set) {
  if (!set) return 0;
  memset(set, 0, sizeof(*set));
  return 1;
}

// Game and hands are counted before the seat is checked, so a record with a bad seat raises those
// totals but falls under none of won, placed and lost, which can then add up to less than games.
// The result is still 1; 0 is returned for a null argument.
char StatsAddGameToSet(ScCurStats* set, const StatsGame* g) {
  if (!set || !g) return 0;
  set->num_players = g->num_players;
  set->games++;
  // Sums over a file of many records stop at the limit rather than wrap.
  set->hands = EngMathAddSaturatedUnsigned(set->hands, static_cast<EngUInt32>(g->hands_played > 0 ? g->hands_played : 0));
  // The seat and the player count decide which entries of g->players are read below, so both are
  // checked first. With num_players at 4, a local seat of 4 is refused.
  if (g->local_seat < 0 || g->local_seat >= g->num_players || g->num_players > STATS_MAX_PLAYERS) {
    DebugStandardError("char StatsCC::AddStatsEntryToStatsSet(ScCurStats *, eint)", IERR);
    return 1;
  }
  const int r = Stats::DidPlayerWinOrLoseGame(g, g->local_seat);
  if (r > 0) {
    set->won++;
  } else if (r < 0) {
    set->lost++;
  } else {
    set->placed++;
  }
  set->my_moons = EngMathAddSaturatedUnsigned(set->my_moons, g->players[g->local_seat].moons);
  for (int s = 0; s < g->num_players; s++) {
    if (s != g->local_seat) set->their_moons += g->players[s].moons;
  }
  return 1;
}

// Must run after the last record is added, since the table shows the texts written here and not
// the counts. The two moon percentages are taken per hand, the other three per game: 2 moons in 40
// hands give 5%.
char StatsFinaliseSet(ScCurStats* set) {
  if (!set) return 0;
  snprintf(set->games_text, sizeof(set->games_text), "%lu", static_cast<unsigned long>(set->games));
  snprintf(set->hands_text, sizeof(set->hands_text), "%lu", static_cast<unsigned long>(set->hands));
  // Games and hands are the divisors below, so neither may be zero. Otherwise the other ten texts
  // are left blank, the games and hands texts written above still show their numbers, and the
  // percentage values stay at the zero StatsInitSet gave them.
  if (set->games && set->hands && set->num_players > 0) {
    Percent(&set->won_perc, set->won_perc_text, sizeof(set->won_perc_text), set->won, set->games);
    Percent(&set->placed_perc, set->placed_perc_text, sizeof(set->placed_perc_text), set->placed, set->games);
    Percent(&set->lost_perc, set->lost_perc_text, sizeof(set->lost_perc_text), set->lost, set->games);
    Percent(&set->my_moon_perc, set->my_moon_perc_text, sizeof(set->my_moon_perc_text), set->my_moons, set->hands);
    Percent(&set->their_moon_perc, set->their_moon_perc_text, sizeof(set->their_moon_perc_text), set->their_moons,
            set->hands);
    snprintf(set->won_text, sizeof(set->won_text), "%lu", static_cast<unsigned long>(set->won));
    snprintf(set->placed_text, sizeof(set->placed_text), "%lu", static_cast<unsigned long>(set->placed));
    snprintf(set->lost_text, sizeof(set->lost_text), "%lu", static_cast<unsigned long>(set->lost));
    snprintf(set->my_moons_text, sizeof(set->my_moons_text), "%lu", static_cast<unsigned long>(set->my_moons));
    snprintf(set->their_moons_text, sizeof(set->their_moons_text), "%.0f", set->their_moons);
  } else {
    set->won_text[0] = set->placed_text[0] = set->lost_text[0] = set->my_moons_text[0] = 0;
    set->won_perc_text[0] = set->placed_perc_text[0] = set->lost_perc_text[0] = 0;
    set->my_moon_perc_text[0] = set->their_moons_text[0] = set->their_moon_perc_text[0] = 0;
  }
  return 1;
}

// The text returned lies inside the set, so it is valid as long as the set is and changes when the
// set is filled again.
const char* StatsRowText(const ScCurStats* s, int row) {
  if (!s) return nullptr;
  const char* texts[STATS_NUM_ROWS] = {s->games_text,         s->won_text,          s->won_perc_text,
                                       s->placed_text,        s->placed_perc_text,  s->lost_text,
                                       s->lost_perc_text,     s->hands_text,        s->my_moons_text,
                                       s->my_moon_perc_text,  s->their_moons_text,  s->their_moon_perc_text};
  return row >= 0 && row < STATS_NUM_ROWS ? texts[row] : nullptr;
}

double StatsRowValue(const ScCurStats* s, int row) {
  if (!s) return 0;
  switch (row) {
    case 1: return s->won;
    case 2: return s->won_perc;
    case 3: return s->placed;
    case 4: return s->placed_perc;
    case 5: return s->lost;
    case 6: return s->lost_perc;
    case 7: return s->hands;
    case 8: return s->my_moons;
    case 9: return s->my_moon_perc;
    case 10: return s->their_moons;
    case 11: return s->their_moon_perc;
    default: return 0;
  }
}

// Records are ordered oldest first, so the most recent ones have the highest n. With 12 records
// and a limit of 5, n from 7 to 11 count; with 3 records the bound is -2 and all three count.
char StatsUseEntry(int n, int count, int last_games_count) {
  if (n < 0 || n >= count) return 0;
  if (last_games_count <= 0) return 1;
  return n >= count - last_games_count;
}

// ---- the layout

char StatsCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 30, 640, 450, "Statistics", "Back", nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Stats", &spec, this, &collection_);
  if (!MainWin) return 0;
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 0.9f, 0.95f, MWIN_ALIGN_CENTRE};
  const char* def = "MWIN_TEXBUT_DEFAULT";
  const char* none = "MWIN_TEXBUT_NONE";
  MainBg = HeartsAddStyledButton(MainWin, "MainBg", MWIN_BT_PUSH, "Back2", "", 82.5f, 10, 475, 430, &style);
  Time = HeartsAddStyledButton(MainWin, "Time", MWIN_BT_PANEL, def, "Time", 90, 185, 185, 110, &style);
  RangeText = HeartsAddStyledButton(MainWin, "RangeText", MWIN_BT_PUSH, none, "Range", 90, 170, 185, 15, &style);
  StatsTable = MainWin->AddTabPanel("Stats", "Back3", 285, 25, 265, 270);
  HeartsStyleButton(StatsTable, &style);
  GameTypeText = HeartsAddStyledButton(MainWin, "GameTypeText", MWIN_BT_PUSH, none, "Show", 90, 20, 185, 15, &style);
  GameType = HeartsAddStyledButton(MainWin, "GameType", MWIN_BT_PANEL, def, "Row 1", 90, 40, 185, 120, &style);
  Reset = HeartsAddStyledButton(MainWin, "Reset", MWIN_BT_PUSH, def, "Reset", 565, 15, 70, 25, &style);
  GraphBg = HeartsAddStyledButton(MainWin, "GraphBg", MWIN_BT_PUSH, "Back3", "", 90, 300, 460, 130, &style);
  Graph = MainWin->AddGraph("Graph", none, 145, 320, 390, 95);
  HeartsStyleButton(Graph, &style);
  GraphNoDataText = HeartsAddStyledButton(MainWin, "GraphNoDataText", MWIN_BT_PUSH, none, "Not enough data.", 560,
                                          350, 65, 45, &style);
  if (!MainBg || !Time || !RangeText || !StatsTable || !GameTypeText || !GameType || !Reset || !GraphBg || !Graph ||
      !GraphNoDataText) {
    // A missing control is logged but the screen still counts as built; the handler tests the
    // control pointers for null before it uses them.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 1;
  }
  MainBg->SetTextColour(0, 0, 0, 0.7f);
  MainBg->SetTextScale(0.9f, 1.8f);
  Time->SetTextScale(1, 1.1f);
  GameType->SetTextScale(1, 1.1f);
  RangeText->SetButtonColour(1, 1, 1, 0.597f);
  GameTypeText->SetButtonColour(1, 1, 1, 0.597f);
  return 1;
}

void StatsCollectionController::RemoveVars() {
  // The table callbacks go through this pointer, so it is cleared along with the controls; from
  // then on FillMainPanelCB returns null instead of reaching a closed screen.
  if (stcc_current == static_cast<void*>(this)) stcc_current = nullptr;
  collection_ = nullptr;
  MainWin = nullptr;
  MainBg = Time = RangeText = GameTypeText = GameType = Reset = GraphBg = GraphNoDataText = nullptr;
  StatsTable = nullptr;
  Graph = nullptr;
}

// ---- the handler

StatsCC::StatsCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
  StatsInitSet(&main_set_);
}

StatsCC::~StatsCC() = default;

const char* StatsCC::EntryText(int row, int column) const {
  if (row < 0 || row >= STATS_NUM_ROWS) return nullptr;
  if (column == 0) return m_panel_title_strs[row];
  // While the statistics load, no figure is shown: a count of the games read
  // so far would read as the player's whole record.
  if (column == 1) return IsLoading() ? "" : StatsRowText(&main_set_, row);
  return nullptr;
}

void StatsCC::StartingCB(void*) {
  UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  if (!o) {
    DebugStandardError("virtual void StatsCC::StartingCB(void *)", NOGM);
    return;
  }
  // The stored type becomes a panel position further down, so a value outside the list falls back
  // to 0. The stored range gets a similar check before it is bound to its panel.
  if (o->stats_game_type < 0 || o->stats_game_type >= Stats::GetNumGameTypes()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad sc_last_game_type %d.", o->stats_game_type);
    o->stats_game_type = 0;
  }
  if (Time) {
    Time->PanelSetStrings(STATS_NUM_RANGES, STATS_NUM_RANGES, const_cast<const ENG_CHAR**>(sc_range_strs));
    if (o->stats_panel >= STATS_NUM_RANGES) o->stats_panel = 0;
    Time->PanelRegisterCharVariable(reinterpret_cast<char*>(&o->stats_panel), 0);
  }
  if (StatsTable) {
    // Set before the callbacks are registered, because FillMainPanelCB has no other way to find
    // this screen's figures.
    stcc_current = this;
    StatsTable->SetPreferences(0, 1, 0, 1, 0, 0, 0);
    // Back and dividers drawn, 2-unit margins, unselected rows drawn at full
    // alpha with a heading back; a negative value keeps the table's own.
    const MWinTabPanelRenderPreferences render = {1, 2, 2, 0, 1, -1, -1, 1, 1, 1, -1};
    StatsTable->SetRenderPreferences(&render);
    StatsTable->SetEntryCallback(STATS_NUM_ROWS, 2, STATS_NUM_ROWS, FillMainPanelCB);
    StatsTable->SetColumnWidthPercentage(0, 70);
    StatsTable->SetColumnTextAlign(0, MWIN_ALIGN_LEFT);
    StatsTable->SetColumnWidthPercentage(1, 30);
    StatsTable->SetColumnTextAlign(1, MWIN_ALIGN_CENTRE);
    StatsTable->SetEntryTextColourCallback(GetMainPanelTextColsCB);
    StatsTable->RegisterCharVariable(reinterpret_cast<char*>(&o->stats_tab), 0);
  }
  // Moves the message from its place beside the graph onto the graph's background, where it stands
  // in for the bars.
  if (GraphNoDataText && GraphBg) GraphNoDataText->SetOrigArea(GraphBg->GetOrigArea());
  if (GameType) {
    GameType->PanelSetStringsCallback(Stats::GetNumGameTypes(), Stats::GetNumGameTypes(), FillGameTypeListCB, this);
    GameType->PanelSetPos(o->stats_game_type, 0, 0);
  }
  // Has to follow PanelSetPos, because GameTypeCB reads the type back from the panel. It also
  // makes the first update of table and graph.
  GameTypeCB();
  if (Reset) Reset->Hide();
}

void StatsCC::GameTypeCB() {
  if (!GameType) return;
  const int type = GameType->PanelGetPos();
  if (type < 0) return;
  if (game_ && game_->GetUser()) UserOptionsFromGame(game_)->stats_game_type = static_cast<EngInt8>(type);
  UpdateAll();
}

// The pointers lead into the vector owned by Stats, so they hold only until that vector changes.
// Callers fetch a new list for each update and do not keep it.
std::vector<const StatsGame*> StatsCC::Records() const {
  std::vector<const StatsGame*> out;
  Stats* stats = game_ ? game_->GetStats() : nullptr;
  const std::vector<StatsGame>* games = stats ? stats->GetPlayerGames() : nullptr;
  const int type = GameType ? GameType->PanelGetPos() : -1;
  if (!games || type < 0) return out;
  for (const StatsGame& g : *games) {
    if (g.game_type == type) out.push_back(&g);
  }
  return out;
}

char StatsCC::IsLoading() const {
  Stats* stats = game_ ? game_->GetStats() : nullptr;
  return stats && stats->IsPlayerLoading();
}

// Besides showing the message, this stores the percentage in shown_percent_, where a value of 0 or
// more tells TickCB that a load is being followed. The text is rebuilt only when the percentage
// has changed.
char StatsCC::ShowLoading() {
  if (!IsLoading()) return 0;
  Stats* stats = game_->GetStats();
  const int percent = stats->GetPlayerLoadPercent();
  if (GraphNoDataText) {
    if (percent != shown_percent_) {
      char text[64];
      snprintf(text, sizeof(text), "Loading statistics... %d%%", percent);
      GraphNoDataText->SetText(text);
    }
    GraphNoDataText->Show();
  }
  shown_percent_ = percent;
  return 1;
}

// Does nothing until ShowLoading has stored a percentage. On the first tick after the load ends,
// shown_percent_ goes back to -1, so the full update below runs once and not on each tick.
void StatsCC::TickCB() {
  if (shown_percent_ < 0) return;
  if (ShowLoading()) return;
  // Loaded: the figures replace the progress.
  shown_percent_ = -1;
  if (GraphNoDataText) GraphNoDataText->SetText("Not enough data.");
  UpdateAll();
}

void StatsCC::UpdateAll() {
  UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  const int range = o && o->stats_panel < STATS_NUM_RANGES ? o->stats_panel : 0;
  last_games_count_ = ranges[range];
  UpdateMainPanel();
  UpdateGraph();
  // Comes last because UpdateGraph may have hidden GraphNoDataText, which is needed for the
  // progress message while a load runs.
  ShowLoading();
}

void StatsCC::UpdateMainPanel() {
  if (!StatsTable) return;
  StatsInitSet(&main_set_);
  const std::vector<const StatsGame*> records = Records();
  const int count = static_cast<int>(records.size());
  for (int n = 0; n < count; n++) {
    // n and count refer to the records of the chosen type alone, so "Last 5 Games" means the last
    // five of that type, whatever else was played between them.
    if (StatsUseEntry(n, count, last_games_count_)) StatsAddGameToSet(&main_set_, records[n]);
  }
  StatsFinaliseSet(&main_set_);
  UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  if (o) StatsTable->SelectRow(o->stats_tab, 1, 0, 0);
}

void StatsCC::TurnOffGraph() {
  if (Graph) {
    Graph->SetTexts(nullptr, nullptr, nullptr, nullptr);
    Graph->SetMarks(0, 1, 2, 0, 1, 2);
    Graph->SetMarkValue(0, 0);
    Graph->SetMarkValue(1, 0);
    Graph->Hide();
  }
  if (GraphNoDataText) GraphNoDataText->Show();
}

void StatsCC::UpdateGraph() {
  if (!Graph) return;
  UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  if (!o) return;
  const int row = o->stats_tab;
  if (row >= STATS_NUM_ROWS) {
    TurnOffGraph();
    o->stats_tab = 0;
    return;
  }
  // "Games Played" has no value per game to draw. TurnOffGraph shows the "Not enough data." text,
  // so it is hidden again here and the area stays empty.
  if (row == 0) {
    TurnOffGraph();
    if (GraphNoDataText) GraphNoDataText->Hide();
    return;
  }
  const std::vector<const StatsGame*> records = Records();
  const int count = static_cast<int>(records.size());
  int first = -1, last = -1;
  for (int n = 0; n < count; n++) {
    if (!StatsUseEntry(n, count, last_games_count_)) continue;
    if (first < 0) first = n;
    last = n;
  }
  if (first < 0) {
    TurnOffGraph();
    return;
  }
  const int shown = last - first + 1;
  const int m = shown < STATS_GRAPH_MAX_BARS ? shown : STATS_GRAPH_MAX_BARS;
  // Keeps the newest games when there are more than fit. With 200 records and no limit, last is
  // 199 and m is 80, so the bars run from record 120 to 199.
  const int start = last - m + 1;
  if (GraphNoDataText) GraphNoDataText->Hide();
  // Each bar is the figure of a set holding a single game, so it follows the same rules as the
  // table: "Games Won" gives 0 or 1, "Won Percentage" 0 or 100.
  auto value_of = [&](int n) {
    ScCurStats one;
    StatsInitSet(&one);
    StatsAddGameToSet(&one, records[n]);
    StatsFinaliseSet(&one);
    return StatsRowValue(&one, row);
  };
  // Both ends start at zero, so zero is part of the scale even when every game has a higher value.
  double low = 0, high = 0;
  for (int k = 0; k < m; k++) {
    const double v = value_of(start + k);
    if (v < low) low = v;
    if (v > high) high = v;
  }
  Graph->SetColours(0.4549f, 0.3569f, 0.2549f, 0.4549f, 0.3569f, 0.2549f, 0.5553f, 0.8f, 0.4455f);
  Graph->SetBlocksOffset(0.05f, 0.9f);
  Graph->Show();
  Graph->SetStyle(2, -1, m <= 26 ? 2 : 0, -1, -1, -1, 2, 4, 0);
  Graph->SetMarks(0, m - 1, m, low, high, 2);
  const char* percent = (row == 2 || row == 6 || row == 9 || row == 11) ? "%" : "";
  char top[32], bottom[32];
  snprintf(top, sizeof(top), "%ld%s", static_cast<long>(high), percent);
  snprintf(bottom, sizeof(bottom), "%ld%s", static_cast<long>(low), percent);
  Graph->SetTexts(top, bottom, nullptr, nullptr);
  for (int k = 0; k < m; k++) Graph->SetMarkValue(k, value_of(start + k));
}

char StatsCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == Time) {
    UpdateAll();
  } else if (button == StatsTable) {
    UpdateGraph();
  } else if (button == GameType) {
    GameTypeCB();
  } else if (MainWin && button == MainWin->GetHideButton()) {
    DoneCB();
  } else {
    return 0;
  }
  return 1;
}

void StatsCC::DoneCB() {
  // Ends the following of a load, so TickCB stays idle after the player leaves; UpdateAll takes it
  // up again when the screen is next started.
  shown_percent_ = -1;
  if (screens_) screens_->GoBack();
}
