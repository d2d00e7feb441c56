// The loaded player's statistics: one record per finished game, kept in the
// player's ".sta" file in the "Users" folder as a JSON document that the
// engine compresses and encrypts, read and written a piece at a time
// (EngJsonStream.h) so that files of any number of games load, and a game
// is added at the file's end. The player's file is read whole once, in the
// background, when the player is loaded (StartPlayerLoad); the statistics
// screen and the awards count from those records, and each game's end adds
// to them. The same format, with the player's name added, carries awards
// between installations.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "EngFile.h"
#include "EngTypes.h"
#include "GameRules.h"

class Game;
class HeartsAwards;

enum {
  STATS_MAX_PLAYERS = 5,
  STATS_NAME_SIZE = 20,
  STATS_NUM_GAME_TYPES = 5,
  STATS_GR_LENGTH = 17,
};

// Game types as recorded.
enum {
  STATS_GT_LOCAL = 0,
  STATS_GT_OLD_NETWORK = 1,
  STATS_GT_COMPETITIVE = 2,
  STATS_GT_CASUAL = 3,
  STATS_GT_PRIVATE = 4,
};

struct StatsPlayer {
  EngInt8 ai_index;
  EngInt8 ai_level;
  char name[STATS_NAME_SIZE];
  EngUInt16 user_id;
  EngInt16 score;
  EngUInt8 moons;
};

// One finished game; zero-filled before it is filled, so records compare
// field by field.
struct StatsGame {
  EngUInt32 year;
  EngInt8 month;  // 1..12
  EngInt8 day;    // 1..31
  EngInt8 game_type;
  EngInt8 num_players;
  EngInt8 local_seat;
  StatsPlayer players[STATS_MAX_PLAYERS];
  GameRules rules;
  EngInt16 hands_played;
};

struct GameServerVars;

// The record of a finished game from the server state: date, type, seats,
// the local seat, the rules, hands played, and per seat the computer persona
// and level, name, user id, total and the moons shot (hand-history rows whose
// shooter is the seat). 0 without a valid state or with a bad seat count.
char StatsFillGameRecord(const GameServerVars* vars, const GameRules* rules, int game_type, int local_seat,
                         EngUInt32 year, int month, int day, StatsGame* out);
// Whether the game has a loaded player (asks without asserting).
char StatsIsUserLoaded(Game* game);

// The file's version, written from a single-precision value.
extern const float kStatsVersion;

class Stats {
 public:
  explicit Stats(Game* game);
  ~Stats();

  void Exit();
  void Free();

  // "%s%s%s.sta" in the "Users" folder for the loaded player; null with
  // "User not loaded" when no player is loaded.
  const ENG_CHAR* GetFilename();
  // True when the player's file exists, reads and has version 2.2. A file that
  // exists but is unreadable or of another version is set aside (renamed to
  // "<file>.bad", or ".bad.2" and on when earlier copies are there), the
  // player is told (EngMiscTellPlayer) and false is returned.
  char CheckFileOk();

  // Starts reading the loaded player's file whole on a worker thread (a load
  // of another player is ended first, its games written). A missing file is
  // loaded at once, with no records. A file that does not read whole is set
  // aside when the load is taken, and the games that read whole before its
  // damage are kept as the new file; the player is told how many.
  void StartPlayerLoad();
  // Main thread, every tick: takes a load that has finished (then writes the
  // games that ended meanwhile and has the awards count). 1 on the tick it was
  // taken; while the load runs it asks for the ticks that show its progress.
  char TickPlayerLoad();
  // Waits for a load in progress and takes it; with tell_awards clear the
  // awards are not asked to count (the game is going).
  void FinishPlayerLoad(char tell_awards = 1);
  char IsPlayerLoading() const { return m_load != nullptr; }
  // How much of the player's file the load has read, 0 to 100.
  int GetPlayerLoadPercent() const;
  // The loaded player's records: every game type, in the file's order, then
  // the games recorded since. Null while the load runs, or when the records
  // held are not the loaded player's.
  const std::vector<StatsGame>* GetPlayerGames();

  // Records the game just finished (see the table's game-over path): the
  // record is added at the end of the player's file (AddGameToFile), to the
  // player's records and handed to the awards; the file is not read again,
  // so a game's end costs the same whatever the number of games before it.
  // A game that ends while the player's file is being loaded is kept and
  // written when the load is taken.
  void GameOver();
  // GameOver's second half: the record of a finished game of the loaded
  // player into the file, the player's records and the awards.
  void RecordGame(const StatsGame& record);
  // The awards that count from these statistics (HeartsAwards registers
  // itself): told of each game recorded and of the player's load.
  void SetAwards(HeartsAwards* awards) { m_awards = awards; }
  HeartsAwards* GetAwards() const { return m_awards; }
  // Tests: called on the worker before it reads the file (a test holds a
  // load there to end a game meanwhile). Null: none.
  static void SetPlayerLoadStartHook(void (*hook)());
  // Adds one record to the statistics file of path (null: the player's own),
  // which is made when missing. Only a file known to have read whole (loaded
  // by this object, or read now, once) takes a game: one that does not read
  // is set aside with a message and a new file starts with the game. A file
  // written in the form that takes a game at its end changes at its end
  // only; an older file is written whole once, in that form. 0, with the file
  // as it was, on failure (errno holds a failed write's reason).
  char AddGameToFile(const StatsGame& game, const ENG_CHAR* path = nullptr);

  // Loads the records of one game type (-1 all) from data, else path, else the
  // player's own file. With keep clear the list is emptied first; with keep
  // set the records are added to those held. On failure the list is emptied
  // (with keep: restored) and the filter returns to -1.
  char LoadGameType(int game_type, char keep, const ENG_CHAR* path = nullptr, const void* data = nullptr,
                    euint data_size = 0, char* user_name = nullptr);
  char LoadGamesFromFile(int game_type, const ENG_CHAR* path, const void* data, euint data_size,
                         char* user_name);
  // Writes the list: into new memory (free with EngFree) when size_out is
  // given, else to path, else to the player's own file (whose records are
  // then the list). An empty list writes nothing and gives null.
  void* SaveGamesToFileOrData(euint* size_out, const ENG_CHAR* path, const char* user_name);
  char SaveGamesToFile(const ENG_CHAR* path, const char* user_name);
  void* SaveGamesToData(euint* size_out, const char* user_name);

  int GetNumStatsGames() const { return static_cast<int>(m_games.size()); }
  const StatsGame* GetStatsGame(int index, char must_exist) const;
  // Appends a record as it is (the list only; nothing is written).
  void AddStatsGame(const StatsGame& game) { m_games.push_back(game); }
  int GetGameTypeFilter() const { return m_filter; }
  // Counts the writes of statistics files: what was counted from a file is
  // current while this is as it was then.
  unsigned GetGeneration() const { return m_generation; }
  // 1 when the seat shares the lowest score, -1 when it has the highest, else 0.
  static int DidPlayerWinOrLoseGame(const StatsGame* game, int seat);
  // Empties the list and deletes the player's file.
  void DeleteAll();

  static char IsStatsGameOk(const StatsGame* game);
  static const char* GetGameTypeAsString(int type);
  static int GetNumGameTypes() { return STATS_NUM_GAME_TYPES; }

  // The record encodings of the file: the date value and the 17-character
  // rules text.
  static eint EncodeDate(EngUInt32 year, int month, int day);
  static void DecodeDate(eint value, EngUInt32* year, EngInt8* month, EngInt8* day);
  static void EncodeRules(const GameRules* rules, char out[STATS_GR_LENGTH + 1]);
  static void DecodeRules(const char* text, GameRules* rules);

 private:
  struct PlayerLoad;
  static void RunPlayerLoad(void* data);
  // Sets an unreadable file aside and tells the player (once for a file that
  // cannot be moved); the games kept (those that read whole before the
  // damage) are written as the new file at path, and the player is told how
  // many. 1 when it was moved.
  char SetAsideUnreadable(const ENG_CHAR* path, const std::vector<StatsGame>& kept = {});
  // Whether the file at path is the one last read whole or written here (or
  // is missing); a file not known is read whole now. For one that does not
  // read whole, the games that read whole before its damage go to kept.
  char IsKnownWhole(const std::string& path, std::vector<StatsGame>* kept = nullptr);
  void RememberWhole(const std::string& path);
  void TakePlayerLoad(char tell_awards);
  // Whether a load of the file at path has not finished yet.
  char IsLoadRunningFor(const std::string& path) const;
  void AddToPlayerGames(const std::string& path, const StatsGame& game);

  Game* m_game;
  HeartsAwards* m_awards = nullptr;
  ENG_CHAR* m_path;
  std::vector<StatsGame> m_games;
  EngInt8 m_filter;
  // The unreadable file the player was told of that could not be set aside.
  std::string m_unreadable_told;
  // The file last read whole or written here, and its stamp then: only that
  // file, unchanged, takes a game at its end without being read.
  std::string m_whole_path;
  EngFileStamp m_whole_stamp;
  char m_whole_exists = 0;
  // The player's records, of the file at m_player_path, once loaded.
  std::string m_player_path;
  std::vector<StatsGame> m_player_games;
  char m_player_loaded = 0;
  std::unique_ptr<PlayerLoad> m_load;
  // Games that ended while the player's file was being loaded.
  std::vector<StatsGame> m_pending;
  int m_shown_percent = -1;
  unsigned m_generation = 0;
};
