/*
 * Turns the player's recorded Hearts games into levels for thirteen award tasks, keeps those
 * levels in the player's awards file, and packs them as letters for user details. Each record goes
 * through HeartsAwardsTally into a HeartsAwardsCounts, which ApplyCounts measures against the
 * table's thresholds. AfterUserLoaded must run first, because it registers the tasks and the check
 * callback that later checks use. The tally is kept between checks and is trusted only while its
 * generation matches that of the statistics. Export and import move game records, not levels, so
 * the receiving side counts the levels again.
 */
#include "HeartsAwards.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngLayouts.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscDate.h"
#include "MWin.h"
#include "PrefFolder.h"
#include "Stats.h"
#include "UserClass.h"

// Packs four characters into 32 bits with the first in the top byte, so 'C','P','L','G' becomes
// 0x43504C47.
#define HA_ID(a, b, c, d) \
  ((static_cast<EngUInt32>(a) << 24) | (static_cast<EngUInt32>(b) << 16) | (static_cast<EngUInt32>(c) << 8) | (d))

// A task's index here is also its index in the engine and in HeartsAwardsCounts::values, and
// kNetworkRows refers to it too. Moving a row therefore means changing its row field,
// HeartsAwardsTally::Fill and kNetworkRows together.
const HeartsAwardsTask _ha_tasks[HEARTS_AWARDS_NUM_TASKS] = {
    {0, HA_ID('C', 'P', 'L', 'G'), {1, 10, 50, 250}, -1, 0, "A.I. Experience", "Complete # game$ against the A.I."},
    {1, HA_ID('C', 'D', 'L', 'G'), {1, 5, 25, 100}, -1, 1, "A.I. Competitor",
     "Don't come last in # game$ against the A.I."},
    {2, HA_ID('C', 'W', 'N', 'G'), {1, 3, 15, 50}, -1, 2, "A.I. Master", "Win # game$ against the A.I."},
    {3, HA_ID('C', 'B', 'U', 'R'), {1, 3, 10, 25}, -1, 3, "A.I. Burner",
     "Shoot the moon # time$ when playing the A.I."},
    {4, HA_ID('C', 'N', 'L', 'S'), {2, 5, 10, 25}, -1, 4, "A.I. Streak",
     "Don't come last # time$ in a row against the A.I."},
    {5, HA_ID('C', 'W', 'N', 'S'), {2, 3, 5, 10}, -1, 5, "A.I. Winning Streak",
     "Win # game$ in a row against the A.I."},
    {6, HA_ID('O', 'P', 'L', 'G'), {1, 10, 50, 250}, 0, 6, "Online Experience", "Complete # network game$"},
    {7, HA_ID('O', 'D', 'L', 'G'), {1, 5, 25, 100}, 1, 7, "Online Competitor", "Don't come last in # network game$"},
    {8, HA_ID('O', 'W', 'N', 'G'), {1, 3, 15, 50}, 2, 8, "Online Master", "Win # network game$"},
    {9, HA_ID('O', 'B', 'U', 'R'), {1, 3, 10, 25}, 3, 9, "Online Burner", "Shoot the moon # time$ in network games"},
    {10, HA_ID('O', 'N', 'L', 'S'), {2, 5, 10, 25}, 4, 10, "Online Streak",
     "Don't come last # times in a row in network game$"},
    {11, HA_ID('O', 'W', 'N', 'S'), {2, 3, 5, 10}, 5, 11, "Online Winning Streak", "Win # network game$ in a row"},
    {12, HA_ID('O', 'T', 'I', 'M'), {7, 30, 180, 365}, -1, 12, "Old Timer", "Play the game over a time of # day$."},
};

// The six tasks whose letters travel with a player in network games, in
// letter order.
static const int kNetworkRows[] = {6, 7, 8, 9, 10, 11};

enum { HA_PATH_SIZE = USER_FILE_NAME_SIZE };

// Medal spacing and size of the award letters per screen layout (desktop,
// handheld portrait and landscape, tablet portrait and landscape).
static const float award_widths[5] = {10, 10, 10, 12, 12};
static const float award_sizes[5] = {12, 12, 12, 14, 14};

HeartsAwards::HeartsAwards(Game* game, Stats* stats, EngFont* font)
    : m_game(game), m_stats(stats), m_awards(nullptr), m_path(nullptr), m_info_pos(0) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game.");
  m_awards = new Awards(game, font);
  m_path = static_cast<ENG_CHAR*>(EngMalloc(HA_PATH_SIZE, "HeartsAwards", 1));
  m_message[0] = 0;
  // The statistics hold a plain pointer back to this object, which the destructor takes away
  // again.
  if (m_stats) m_stats->SetAwards(this);
}

HeartsAwards::~HeartsAwards() {
  // Cleared only while it still points here, so that another awards object registered since then
  // keeps its place.
  if (m_stats && m_stats->GetAwards() == this) m_stats->SetAwards(nullptr);
  delete m_awards;
  if (m_path) EngFree(m_path, 1, "HeartsAwards");
}

char HeartsAwards::CreateGraphics() { return m_awards->CreateGraphics(); }

void HeartsAwards::DestroyGraphics() { m_awards->DestroyGraphics(); }

namespace {

// Days since a fixed point, so that two dates' difference counts days.
long DayNumber(EngUInt32 year, int month, int day) {
  // Days from civil (proleptic Gregorian).
  long y = static_cast<long>(year) - (month <= 2);
  // C++ division rounds toward zero, so negative years are shifted by 399 to round down: y = -1
  // gives era -1 and yoe 399, which keeps yoe within 0 to 399.
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  // The year is counted from 1 March, which puts the leap day at its end and out of the month
  // arithmetic. April is month 1 here: (153 + 2) / 5 = 31 days before it.
  long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 Gregorian years. Only differences matter to the caller: 28
  // February 2024 to 1 March 2024 gives 2, since that year has a leap day.
  return era * 146097 + doe;
}

}  // namespace

// Records must arrive in playing order, as the runs depend on it. A win (1) also counts as not
// last, 0 ends only the win run, and -1 ends both runs. The results 1, 1, 0, 1, -1 give a best win
// run of 2 and a best not-last run of 4.
void HeartsAwardsTally::Streaks::Add(int result, int moons_shot) {
  played++;
  if (result == 1) {
    won++;
    win_run++;
    if (win_run > best_win_run) best_win_run = win_run;
  } else {
    win_run = 0;
    if (result == -1) not_last_run = 0;
  }
  if (result >= 0) {
    not_last++;
    not_last_run++;
    if (not_last_run > best_not_last_run) best_not_last_run = not_last_run;
  }
  // A file of many records must not wrap the sum.
  moons = EngMathAddSaturated(moons, moons_shot);
}

void HeartsAwardsTally::Add(const StatsGame* g) {
  if (!g) return;
  long d = DayNumber(g->year, g->month, g->day);
  // have_date_ marks the first record, so the initial zeros are not taken for a date. Taking the
  // minimum and maximum makes the span independent of the order of the records.
  if (!have_date_ || d < first_) first_ = d;
  if (!have_date_ || d > last_) last_ = d;
  have_date_ = 1;
  // The return comes after the dates are updated, so a game left out of the streaks still widens
  // the span of days.
  if (g->game_type < STATS_GT_LOCAL || g->game_type > STATS_GT_CASUAL) return;  // private games not counted
  int seat = g->local_seat;
  int result = Stats::DidPlayerWinOrLoseGame(g, seat);
  // A seat outside the players of the game gives no moons instead of an access beyond them.
  int moons = (seat >= 0 && seat < g->num_players) ? g->players[seat].moons : 0;
  (g->game_type == STATS_GT_LOCAL ? local_ : network_).Add(result, moons);
}

// The indices must follow the rows of _ha_tasks: 0 to 5 local games, 6 to 11 network games, 12 the
// days.
void HeartsAwardsTally::Fill(HeartsAwardsCounts* counts) const {
  EngInt32* v = counts->values;
  v[0] = local_.played;
  v[1] = local_.not_last;
  v[2] = local_.won;
  v[3] = local_.moons;
  v[4] = local_.best_not_last_run;
  v[5] = local_.best_win_run;
  v[6] = network_.played;
  v[7] = network_.not_last;
  v[8] = network_.won;
  v[9] = network_.moons;
  v[10] = network_.best_not_last_run;
  v[11] = network_.best_win_run;
  // Both end days count: a single day gives 1, and dates six days apart give 7, which meets the
  // first threshold of row 12. Days without a game in between count as well.
  v[12] = have_date_ ? static_cast<EngInt32>(1 + last_ - first_) : 0;
}

void HeartsAwards::CountFromStats(const Stats* stats, HeartsAwardsCounts* counts) {
  // Cleared before the null test, so missing statistics give zero for every task. The counts
  // pointer itself must not be null.
  memset(counts, 0, sizeof(*counts));
  if (!stats) return;
  HeartsAwardsTally tally;
  for (int i = 0; i < stats->GetNumStatsGames(); i++) tally.Add(stats->GetStatsGame(i, 0));
  tally.Fill(counts);
}

char HeartsAwards::ApplyCounts(Awards* awards, const HeartsAwardsCounts* counts) {
  if (!awards || !counts) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // A pass raises a task by one level at most. With 12 games in row 0, a task at level 0 passes
  // the thresholds 1 and 10 in two passes, then stays at level 2 with 12 * 100 / 50 = 24 percent.
  for (int pass = 0; pass < 4; pass++) {
    for (eint i = 0; i < awards->GetNumTasks(); i++) {
      AwardsTask* task = awards->GetTask(i, 0);
      if (!task) continue;
      // An engine task beyond the table has no counter or thresholds to read, so the work stops
      // here. The rows before it have already had their first pass.
      if (i >= HEARTS_AWARDS_NUM_TASKS) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown task %d 0x%x.", static_cast<int>(i), task->id);
        return 0;
      }
      // The id test keeps a task from being measured against another row's counter. Gold is the
      // last level and has no further threshold.
      if (task->id != _ha_tasks[i].id || task->level >= AWARDS_LEVEL_GOLD) continue;
      EngInt32 value = counts->values[i];
      EngInt32 threshold = _ha_tasks[i].thresholds[task->level < 0 ? 0 : task->level];
      // Worked out before the level rises, so after a gain the next pass replaces it with the
      // percentage toward the following threshold.
      task->percent = (threshold > 0 && value >= 0) ? value * 100 / threshold : 0;
      if (value >= threshold) task->level++;
    }
  }
  return 1;
}

void HeartsAwards::TasksCheckCB(Awards* awards, void* context) {
  HeartsAwards* self = static_cast<HeartsAwards*>(context);
  Stats* stats = self ? self->m_stats : nullptr;
  if (!stats) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  // GameRecorded moves the tally and its generation forward together, so the check after an
  // ordinary game finds them equal and goes straight to Fill.
  if (!self->m_tally_valid || self->m_tally_generation != stats->GetGeneration()) {
    // Once for the player (again when a file was written otherwise than a
    // game added): every record of the player's, in the file's order. While
    // they load the levels stay as the awards file has them; the load's end
    // counts (PlayerStatsLoaded).
    const std::vector<StatsGame>* games = stats->GetPlayerGames();
    if (!games) return;
    // Add only accumulates, so without the reset a recount would count the earlier records twice.
    self->m_tally.Reset();
    for (const StatsGame& g : *games) self->m_tally.Add(&g);
    self->m_tally_valid = 1;
    self->m_tally_generation = stats->GetGeneration();
  }
  HeartsAwardsCounts counts;
  self->m_tally.Fill(&counts);
  ApplyCounts(awards, &counts);
}

// The parameter last is the highest index that may be written, terminator included: kind 1 needs
// last >= pos + 7 and kind 2 needs last >= pos + 13. When 0 is returned the text may be partly
// filled and without a terminator.
char HeartsAwards::FillUserExtraInfo(char* text, int pos, int last, int kind) {
  if (!text || kind <= 0 || (kind == 1 && pos >= 51)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // DrawAwardsFromUserInfo looks for the 'u' at this same index in the text it is given, so that
  // text must have been built with the same position.
  m_info_pos = static_cast<EngInt16>(pos);
  if (last < pos) return 0;
  int at = pos;
  if (kind == 1) text[at++] = 'u';
  int count = kind == 1 ? 6 : HEARTS_AWARDS_NUM_TASKS;
  for (int k = 0; k < count; k++) {
    int row = kind == 1 ? kNetworkRows[k] : k;
    if (kind != 1 && kind != 2) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad eit:%d", kind);
      continue;
    }
    const HeartsAwardsTask* t = &_ha_tasks[row];
    if ((kind == 1 && t->network_pos != k) || (kind == 2 && t->all_pos != k)) {
      DebugStandardError(__PRETTY_FUNCTION__, IERR);
      continue;
    }
    AwardsTask* task = m_awards->GetTaskFromID(t->id);
    if (!task || at > last) return 0;
    // Level 0 is 'A' and level 2 is 'C'; drawing subtracts 'A' to get the level back.
    text[at++] = static_cast<char>('A' + task->level);
  }
  if (at > last) return 0;
  text[at] = 0;
  return 1;
}

void HeartsAwards::DrawAwardsFromUserInfo(const Dimension* area, const char* text, int length) {
  if (!area || !text || m_info_pos < 0 || m_info_pos >= length || text[m_info_pos] != 'u') return;
  // Everything after the 'u' up to length counts as letters: position 10 and length 17 give 6.
  int n = length - m_info_pos - 1;
  if (n <= 0) return;
  int layout = EngLayoutsGetLayout(-1);
  if (layout < 0 || layout > 4) layout = 0;
  float spacing = award_widths[layout];
  float size = award_sizes[layout];
  // There are n - 1 gaps between n medals, so six medals 10 apart start 25 left of the centre and
  // end 25 right of it.
  float x = area->x + area->width / 2 - (n - 1) * spacing / 2;
  float y = area->y + area->height / 2;
  for (int i = 0; i < n; i++, x += spacing) {
    char c = text[m_info_pos + 1 + i];
    // A character that is no capital letter is not drawn but keeps its slot, because the loop
    // header still advances x.
    if (c < 'A' || c > 'Z') continue;
    m_awards->DrawAward(c - 'A', x, y, size, 0, 0.8f, 1.0f);
  }
}

// ---------------------------------------------------------------------------
// The player's awards file and the transfer between installations

static const float kAwardsFileVersion = 2.2f;
// The name is spelled out again in kTransferName for the messages, so the two must change
// together.
static const char* const kTransferFile = "HeartsAwards.dat";
static const char* const kTransferName = "file named \"HeartsAwards.dat\" in your Downloads folder";

// Built anew on each call because it depends on the name of the loaded user. On null,
// AfterUserLoaded skips the loading and Save returns 0.
const ENG_CHAR* HeartsAwards::GetFilename() {
  UserClass* user = UserFromGame(m_game);
  if (!m_path || !user || !user->IsLoaded()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not loaded");
    return nullptr;
  }
  return UserGetUserFileName(user->GetInfo()->name, m_path, ".awd");
}

char HeartsAwards::AfterUserLoaded() {
  if (!m_path) return 0;
  m_tally_valid = 0;  // another player's statistics
  m_awards->SetCheckTasksCompletedCallback(TasksCheckCB, this);
  m_awards->RemoveAllTasks();
  for (int i = 0; i < HEARTS_AWARDS_NUM_TASKS; i++) {
    const HeartsAwardsTask& t = _ha_tasks[i];
    // ApplyCounts uses one index for both the engine's tasks and the table, so a task may only be
    // added when its row equals the number already there.
    if (t.row != m_awards->GetNumTasks()) {
      DebugStandardError(__PRETTY_FUNCTION__, IERR);
      continue;
    }
    m_awards->AddTask(t.id, t.thresholds[0], t.thresholds[1], t.thresholds[2], t.thresholds[3], t.name,
                      t.description);
  }
  m_awards->FinishedAddingTasks();
  const ENG_CHAR* path = GetFilename();
  // Read after the tasks are in place and before the check, so that the check starts from the
  // saved levels.
  if (path && EngFileExists(path, 0)) m_awards->LoadFromFile(kAwardsFileVersion, path);
  // Levels the statistics reach beyond the file (or without one) are
  // announced once and written at once, not announced again at every load.
  CheckForNewAwards();
  m_awards->SetTransferCallback(TransferCB, this);
  return 1;
}

char HeartsAwards::Save() {
  const ENG_CHAR* path = GetFilename();
  if (!path) return 0;
  if (m_awards->SaveToFile(kAwardsFileVersion, path)) return 1;
  // errno has to be passed on directly after the failed save, before another call can change it.
  EngMiscTellPlayerNotSaved("Awards Not Saved", "Your awards", errno);
  return 0;
}

void HeartsAwards::GameRecorded(const StatsGame& game) {
  // The game just added to the file is the only change since the counting.
  if (m_tally_valid && m_stats && m_stats->GetGeneration() == m_tally_generation + 1) {
    m_tally.Add(&game);
    m_tally_generation++;
  }
  CheckForNewAwards();
}

void HeartsAwards::PlayerStatsLoaded() {
  // Forces a full count of the loaded records, even if the generation happens to match.
  m_tally_valid = 0;
  CheckForNewAwards();
}

void HeartsAwards::CheckForNewAwards() {
  // Runs TasksCheckCB, which AfterUserLoaded registered with the engine.
  m_awards->CheckTasksCompleted();
  // A level gained during the check is written at once.
  if (m_awards->HasChanged()) Save();
}

// The returned text is a literal or m_message, which the next transfer overwrites. Null means that
// levels exist but no game records were found, and the caller then shows no message.
const char* HeartsAwards::ExportAwards(const ENG_CHAR* folder) {
  char any = 0;
  for (eint i = 0; i < m_awards->GetNumTasks(); i++) {
    AwardsTask* task = m_awards->GetTask(i, 0);
    if (task && task->level > AWARDS_LEVEL_NONE) any = 1;
  }
  if (!any) return "You have no awards to export.";
  UserClass* user = UserFromGame(m_game);
  if (!m_stats || !folder || !user || !user->IsLoaded()) return "Could not export your awards.";
  m_stats->FinishPlayerLoad();  // the games that end meanwhile are in the file
  // Loading with -1 replaces the selection of games in the shared statistics, so the filter is
  // remembered here and loaded again before returning.
  int filter = m_stats->GetGameTypeFilter();
  const char* result = nullptr;
  m_stats->LoadGameType(-1, 0);
  if (m_stats->GetNumStatsGames() == 0) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "No stats games.");
  } else {
    std::string path = std::string(folder) + "/" + kTransferFile;
    // Removes an earlier export first, so that it does not stay behind under the same name.
    EngFileDeleteIfExists(path.c_str(), 0);
    if (m_stats->SaveGamesToFile(path.c_str(), user->GetInfo()->name)) {
      snprintf(m_message, sizeof(m_message), "Your awards have been saved to a\n%s.", kTransferName);
      result = m_message;
    } else {
      result = "Could not export your awards.";
    }
  }
  m_stats->LoadGameType(filter, 0);
  return result;
}

const char* HeartsAwards::ImportAwards(const ENG_CHAR* folder) {
  // The null test of folder is needed here already, since a std::string must not be built from a
  // null pointer.
  std::string path = std::string(folder ? folder : "") + "/" + kTransferFile;
  if (!folder || !EngFileExists(path.c_str(), 0)) {
    snprintf(m_message, sizeof(m_message), "A %s was not found.\n\nPlace the previously exported file there and try again.",
             kTransferName);
    return m_message;
  }
  UserClass* user = UserFromGame(m_game);
  if (!m_stats || !user || !user->IsLoaded()) return "There was a problem importing your awards.";
  m_stats->FinishPlayerLoad();
  int filter = m_stats->GetGameTypeFilter();
  const char* result = "There was a problem importing your awards.";
  // The file is first loaded into separate statistics to read its owner, so a file of another user
  // is turned down before the player's own records are touched.
  Stats file_stats(m_game);
  char owner[STATS_NAME_SIZE] = {0};
  if (!file_stats.LoadGameType(-1, 0, path.c_str(), nullptr, 0, owner)) {
    // result stays the problem message
  } else if (strcmp(owner, user->GetInfo()->name) != 0) {
    result = "These awards are not for your user.";
  } else {
    m_stats->LoadGameType(-1, 0);
    // The save runs only when the transfer file has loaded, so a failed load does not rewrite the
    // player's statistics file.
    if (m_stats->LoadGameType(-1, 1, path.c_str()) && m_stats->SaveGamesToFile(nullptr, nullptr)) {
      CheckForNewAwards();
      result = "Your awards have been imported.";
    }
  }
  // Reached after success and failure alike. The returns above it come before the filter could
  // have changed.
  m_stats->LoadGameType(filter, 0);
  return result;
}

// --- Transfer popups -----------------------------------------------------------

namespace {

// Compares the wording itself, so an error text changed in ExportAwards or ImportAwards must be
// changed here too. Other texts, such as the one for a file not found, appear as ordinary
// messages.
bool IsTransferError(const char* message) {
  static const char* const kErrors[] = {"Could not export your awards.", "These awards are not for your user.",
                                        "There was a problem importing your awards."};
  for (const char* e : kErrors) {
    if (strcmp(message, e) == 0) return true;
  }
  return false;
}

void TransferChoiceCB(MWin* mwin, signed char result, void* data) {
  HeartsAwards* self = static_cast<HeartsAwards*>(data);
  // Here 1 stands for export and 2 for import; any other answer ends the transfer without action.
  if (!mwin || !self || (result != 1 && result != 2)) return;
  mwin->PopupNoticeShowItAndRemoveIt(nullptr, "Working...");
  // The folder functions share their buffers: the path is copied before the
  // statistics code looks up other folders.
  const ENG_CHAR* downloads = PrefFolderGetDownloadsFolder();
  std::string folder = downloads ? downloads : "";
  const char* message = folder.empty() ? (result == 1 ? "Could not export your awards."
                                                      : "There was a problem importing your awards.")
                        : (result == 1 ? self->ExportAwards(folder.c_str()) : self->ImportAwards(folder.c_str()));
  if (!message) return;
  DebugNote(0, "Awards transfer (%s): %s", result == 1 ? "export" : "import", message);
  if (IsTransferError(message)) {
    mwin->PopupErrorMessage(nullptr, message, nullptr, nullptr);
  } else {
    mwin->PopupMessage(nullptr, message, nullptr, nullptr);
  }
}

void TransferExplainedCB(MWin* mwin, signed char, void* data) {
  if (!mwin) return;
  // The texts apply to the next popup only, so this call must come directly before it.
  mwin->PopupChangeButtonTextsForNextPopup("Export", "Import", "Cancel");
  mwin->PopupYesNoCancel(nullptr, "Export your current awards or\nimport previously exported awards?\n",
                         TransferChoiceCB, data);
}

}  // namespace

void HeartsAwards::TransferCB(Awards*, void* context) {
  HeartsAwards* self = static_cast<HeartsAwards*>(context);
  UserClass* user = self ? UserFromGameIfAny(self->m_game) : nullptr;
  MWin* mwin = self ? UserMWinFromGameIfAny(self->m_game) : nullptr;
  // Does not start while another popup is showing. The object's pointer travels through the popups
  // as plain data, so it must stay alive until the last one is answered.
  if (!user || !user->IsLoaded() || !mwin || mwin->PopupIsOn()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  mwin->PopupMessage("Trasferring Awards",
                     "You can transfer your awards between apps on this device here.\n\nFirst, on the app that has "
                     "your awards, you export your awards.\n\nThen, in the app you want your awards in, you import "
                     "your awards.",
                     TransferExplainedCB, self);
}
