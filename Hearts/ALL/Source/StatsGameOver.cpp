// Recording a finished game: the record built from the server state, and
// Stats::GameOver, which needs the table and the clock of the game.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "Game.h"
#include "GameProtocol.h"
#include "HeartsAwards.h"
#include "Mp.h"
#include "NetworkGame.h"
#include "Stats.h"

// Turns the server state of a finished game into a statistics record and passes it on to the
// player's file, records and awards. GameOver works out the game type, checks that the game can be
// recorded and has not been already, and has StatsFillGameRecord build the record with today's
// local date. RecordGame then either queues the record while the player's file is still loading or
// stores it at once. The table state's recorded_in_stats flag keeps repeated calls from counting a
// game twice.
char StatsFillGameRecord(const GameServerVars* vars, const GameRules* rules, int game_type, int local_seat,
                         EngUInt32 year, int month, int day, StatsGame* out) {
  if (!vars || !rules || !out) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Clearing comes before the state checks, so a refused state leaves an all-zero record. Seats
  // from num_players up stay zero, and the moon count below starts from this zero.
  memset(out, 0, sizeof(*out));
  if (vars->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return 0;
  }
  const int n = vars->num_players;
  if (n < 1 || n > STATS_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players %d.", n);
    return 0;
  }
  out->year = year;
  out->month = static_cast<EngInt8>(month);
  out->day = static_cast<EngInt8>(day);
  out->game_type = static_cast<EngInt8>(game_type);
  out->num_players = static_cast<EngInt8>(n);
  out->local_seat = static_cast<EngInt8>(local_seat);
  out->rules = *rules;
  out->hands_played = vars->hands_played;
  // The row count is held to 0..GS_HISTORY_SIZE because it bounds the reads of moon_history below.
  int rows = vars->history_count;
  if (rows < 0) rows = 0;
  if (rows > static_cast<int>(GS_HISTORY_SIZE)) rows = GS_HISTORY_SIZE;
  for (int p = 0; p < n; p++) {
    const GameServerPlayerVars& v = vars->players[p];
    StatsPlayer& s = out->players[p];
    s.ai_index = v.persona;
    s.ai_level = v.ai_level;
    EngSafeStrcpy(s.name, v.name, sizeof(s.name));
    s.user_id = v.user_id;
    s.score = static_cast<EngInt16>(v.total_score);
    // One moon for each row that names this seat: rows 2, 0, 2 give seat 2 two moons and seat 0
    // one.
    for (int h = 0; h < rows; h++) {
      if (vars->moon_history[h] == p) s.moons++;
    }
  }
  return 1;
}

void Stats::GameOver() {
  if (!m_game) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return;
  }
  Hearts* hearts = m_game->GetHearts();
  int game_type = STATS_GT_LOCAL;
  if (hearts->GetGameType() != HEARTS_GAME_LOCAL) {
    // A network game is recorded by the type of the online play it came from.
    NetworkGame* network = m_game->GetNetworkGame();
    Mp* mp = network ? network->GetMp(1) : nullptr;
    if (!mp) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No mp.");
      return;
    }
    switch (mp->GetGameType()) {
      case MP_GAME_TYPE_COMPETITIVE: game_type = STATS_GT_COMPETITIVE; break;
      case MP_GAME_TYPE_CASUAL: game_type = STATS_GT_CASUAL; break;
      case MP_GAME_TYPE_PRIVATE: game_type = STATS_GT_PRIVATE; break;
      default:
        DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported game type %d.", mp->GetGameType());
        return;
    }
  }
  const GameServerVars* vars = hearts->GetVars();
  if (!vars || vars->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  if (!StatsIsUserLoaded(m_game)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not loaded");
    return;
  }
  TableState* state = hearts->GetState();
  // The flag is saved with the table, so a finished game that is loaded again is still known as
  // recorded.
  if (state->recorded_in_stats) {
    DebugInfo("Game already added to stats.");
    return;
  }
  // Set only after the checks above, so a call that stopped at one of them leaves a later call
  // free to record the game.
  state->recorded_in_stats = 1;
  const time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  m_game->GetGameTime()->UpdateTimeStr(1);
  StatsGame record;
  // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and month 3.
  if (!StatsFillGameRecord(vars, hearts->Rules(), game_type, hearts->GetLocalSeat(),
                           static_cast<EngUInt32>(t.tm_year + 1900), t.tm_mon + 1, t.tm_mday, &record)) {
    return;
  }
  RecordGame(record);
}

void Stats::RecordGame(const StatsGame& record) {
  const ENG_CHAR* name = GetFilename();
  if (!name) return;
  const std::string path = name;
  if (IsLoadRunningFor(path)) {
    // The player's file is still being read: the game is written, and
    // counted, once it has been.
    DebugInfo("Stats> The game waits for the statistics to load.");
    m_pending.push_back(record);
    return;
  }
  // A load still held here has finished or is for another path. Taking it first writes the games
  // that waited for it before this one.
  if (m_load) TakePlayerLoad(1);
  // The file takes the game only when it read whole (AddGameToFile).
  if (!AddGameToFile(record, path.c_str())) {
    EngMiscTellPlayerNotSaved("Statistics Not Saved", "This game's statistics", errno);
  }
  // Reached after a failed write too, so the game still counts in the records in memory and in the
  // awards.
  AddToPlayerGames(path, record);
  if (m_awards) m_awards->GameRecorded(record);
}
