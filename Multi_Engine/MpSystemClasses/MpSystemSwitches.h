// The lobby client's process-wide switches that the accounts and the screens
// read before any lobby connection exists: whether the lobby offers separate
// competitive and casual games, whether casual games have rankings, whether
// test games are enabled, and the names of the game types.
#pragma once

extern char mps_competitive_and_casual_games_enabled;
extern char mps_casual_games_have_rankings;
extern char mps_enable_test_games;

// Game types of lobby games.
enum {
  MPS_GAME_TYPE_OLD = 1,
  MPS_GAME_TYPE_COMPETITIVE = 2,
  MPS_GAME_TYPE_CASUAL = 3,
  MPS_GAME_TYPE_TEST = 4,
  MPS_GAME_TYPE_PRIVATE = 10,
  MPS_GAME_TYPE_LOCAL = 11,
};

// Records whether the lobby offers both competitive and casual games (the
// second value is ignored).
void MpSystemEnableCompetitiveAndCausalGames(char on, char ignored);
char MpSystemAreCompetitiveAndCausalGamesEnabled();
char MpSystemDoCasualGamesHaveRankings();
char MpSystemAreTestGamesAvailable();
// False while test games are enabled; otherwise true when competitive and
// casual games are not both offered or casual games have no rankings.
char MpSystemAreRankingsOnlyInCompetitiveGames();
// "Old", "Competitive", "Casual", "Private", "Local" for the types 1, 2, 3,
// 10, 11 (with brackets " (Old)" and so on); "" for any other type, logged
// as "Invalid game type %d." with report.
const char* MpSystem_GetGameTypeAsString(int type, char brackets, char report);
