// The game's side of the awards: the thirteen Hearts award tasks, their
// counting from the player's statistics, the ".awd" file, the award letters
// that travel with a player's details in network games and their drawing,
// and the transfer of awards between installations.
#pragma once
#include "Awards.h"
#include "EngMath.h"
#include "EngTypes.h"

class Game;
class Stats;

enum {
  HEARTS_AWARDS_NUM_TASKS = 13,
  HEARTS_AWARDS_NAME_SIZE = 32,
  HEARTS_AWARDS_DESC_SIZE = 64,
};

struct HeartsAwardsTask {
  EngInt32 row;
  EngUInt32 id;
  EngInt32 thresholds[4];  // unlock, bronze, silver, gold
  EngInt32 network_pos;    // -1: not sent in network games
  EngInt32 all_pos;
  char name[HEARTS_AWARDS_NAME_SIZE];
  char description[HEARTS_AWARDS_DESC_SIZE];
};

extern const HeartsAwardsTask _ha_tasks[HEARTS_AWARDS_NUM_TASKS];

// The counters the tasks measure, in table row order.
struct HeartsAwardsCounts {
  EngInt32 values[HEARTS_AWARDS_NUM_TASKS];
};

struct StatsGame;

// The counters kept up record by record, in the statistics' order: the
// streaks of local and of network games and the span of days played.
class HeartsAwardsTally {
 public:
  void Reset() { *this = HeartsAwardsTally(); }
  void Add(const StatsGame* game);
  void Fill(HeartsAwardsCounts* counts) const;

 private:
  // Running counts over the records of one kind of game.
  struct Streaks {
    EngInt32 played = 0, not_last = 0, won = 0, moons = 0;
    EngInt32 win_run = 0, best_win_run = 0, not_last_run = 0, best_not_last_run = 0;
    void Add(int result, int moons_shot);
  };
  Streaks local_, network_;
  long first_ = 0, last_ = 0;
  char have_date_ = 0;
};

class HeartsAwards {
 public:
  // The awards count from the game's statistics, which outlive this object;
  // the award popups are titled in the font (the program's, which outlives it).
  HeartsAwards(Game* game, Stats* stats, EngFont* font);
  ~HeartsAwards();
  HeartsAwards(const HeartsAwards&) = delete;
  HeartsAwards& operator=(const HeartsAwards&) = delete;

  Awards* GetAwards() { return m_awards; }
  char CreateGraphics();
  void DestroyGraphics();
  // The award popups: ticked and drawn over everything each frame. Tick
  // answers 1 when a popup's frame must be drawn.
  char Tick() { return m_awards->Tick(); }
  void Render() { m_awards->Render(); }

  // Fills the engine with the thirteen tasks, loads the player's ".awd" file
  // and counts the tasks. 0 only when the path buffer is missing.
  char AfterUserLoaded();
  char Save();
  // Counts the tasks again and saves a level gained. The counters come from
  // the statistics file once for the player (again after an import); after
  // that each recorded game adds to them (GameRecorded), so a game's end
  // does not read the file.
  void CheckForNewAwards();
  void GameRecorded(const StatsGame& game);
  // The player's statistics have loaded (Stats::TickPlayerLoad): counted
  // from them, and a level gained is shown and saved.
  void PlayerStatsLoaded();
  void* StoreIfNeeded() { return nullptr; }

  // The engine's check callback: counts from the statistics and raises levels.
  static void TasksCheckCB(Awards* awards, void* context);
  // The counters of every task from a list of records.
  static void CountFromStats(const Stats* stats, HeartsAwardsCounts* counts);
  // Raises the engine's tasks from the counters (four passes, so one check
  // can climb several levels) and sets their percentages. 0 for an unknown row.
  static char ApplyCounts(Awards* awards, const HeartsAwardsCounts* counts);

  // Award letters in a player's extra info: kind 1 the network letters ('u'
  // then one letter per network task), kind 2 all thirteen tasks.
  char FillUserExtraInfo(char* text, int pos, int last, int kind);
  // Draws the medals of the letters after the remembered position, centred
  // in the area.
  void DrawAwardsFromUserInfo(const Dimension* area, const char* text, int length);

  // The two transfer actions through the file "HeartsAwards.dat" in the given
  // folder (the Downloads folder); each returns the message to show.
  const char* ExportAwards(const ENG_CHAR* folder);
  const char* ImportAwards(const ENG_CHAR* folder);

  // The awards screen's transfer (the engine's transfer callback): an
  // explaining popup, then Export / Import / Cancel, a "Working..." notice,
  // the action on the Downloads folder and its message.
  static void TransferCB(Awards* awards, void* context);

 private:
  const ENG_CHAR* GetFilename();

  Game* m_game;
  Stats* m_stats;
  // The counters and the statistics' generation they were counted at.
  HeartsAwardsTally m_tally;
  char m_tally_valid = 0;
  unsigned m_tally_generation = 0;
  Awards* m_awards;
  ENG_CHAR* m_path;
  EngInt16 m_info_pos;
  char m_message[256];
};
