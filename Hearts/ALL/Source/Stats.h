// The loaded player's statistics: one record per finished game, kept in the
// player's ".sta" file in the "Users" folder as a JSON document that the
// engine compresses and encrypts, read and written a piece at a time
// (EngJsonStream.h) so that files of any number of games load, and a game
// is added at the file's end. The statistics screen reads the list; the
// awards count from it; the same format, with the player's name added,
// carries awards between installations.
#pragma once
#include <string>
#include <vector>

#include "EngTypes.h"
#include "GameRules.h"

class Game;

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
  // Records the game just finished (see the table's game-over path): the
  // record is added at the end of the player's file (AddGameToFile) and
  // handed to the awards; the file is not read again, so a game's end costs
  // the same whatever the number of games before it.
  void GameOver();
  // Adds one record to the statistics file of path (null: the player's own),
  // which is made when missing. A file written in the form that takes a game
  // at its end changes at its end only; an older file is read and written
  // whole once, in that form. 0, with the file as it was, on failure (errno
  // holds a failed write's reason).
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
  // given, else to path, else to the player's own file. An empty list writes
  // nothing and gives null.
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
  Game* m_game;
  ENG_CHAR* m_path;
  std::vector<StatsGame> m_games;
  EngInt8 m_filter;
  // The unreadable file the player was told of that could not be set aside.
  std::string m_unreadable_told;
  // The file found readable by CheckFileOk: a game's end checks a file once.
  std::string m_checked_path;
  unsigned m_generation = 0;
};
