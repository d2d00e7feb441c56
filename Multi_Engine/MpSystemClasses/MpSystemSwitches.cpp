/*
 * Keeps three process-wide flags, all off at the start, behind plain getters; the rule on rankings
 * is worked out from them at each call.
 */
#include "MpSystemSwitches.h"

#include "EngDebug.h"

char mps_competitive_and_casual_games_enabled = 0;
char mps_casual_games_have_rankings = 0;
char mps_enable_test_games = 0;

void MpSystemEnableCompetitiveAndCausalGames(char on, char) { mps_competitive_and_casual_games_enabled = on; }

char MpSystemAreCompetitiveAndCausalGamesEnabled() { return mps_competitive_and_casual_games_enabled; }

char MpSystemDoCasualGamesHaveRankings() { return mps_casual_games_have_rankings; }

char MpSystemAreTestGamesAvailable() { return mps_enable_test_games; }

char MpSystemAreRankingsOnlyInCompetitiveGames() {
  if (mps_enable_test_games) return 0;
  // With test games off, only the pair 1 and 1 gives 0; both kinds offered without casual rankings
  // (1 and 0) still gives 1.
  return !mps_competitive_and_casual_games_enabled || !mps_casual_games_have_rankings;
}

const char* MpSystem_GetGameTypeAsString(int type, char brackets, char report) {
  switch (type) {
    case MPS_GAME_TYPE_OLD: return brackets ? " (Old)" : "Old";
    case MPS_GAME_TYPE_COMPETITIVE: return brackets ? " (Competitive)" : "Competitive";
    case MPS_GAME_TYPE_CASUAL: return brackets ? " (Casual)" : "Casual";
    case MPS_GAME_TYPE_PRIVATE: return brackets ? " (Private)" : "Private";
    case MPS_GAME_TYPE_LOCAL: return brackets ? " (Local)" : "Local";
    // MPS_GAME_TYPE_TEST (4) has no case of its own and so ends here too.
    default:
      if (report) DebugGameError("MPS", __PRETTY_FUNCTION__, "Invalid game type %d.", type);
      return "";
  }
}
