/*
 * Fetches a player's level, counts and recent games for a room and game type, reports quitters,
 * and keeps the account's list of rating entries. Each data query goes out through Query, and its
 * result table goes to a reader that checks the cells before it stores them. The Account methods
 * work on one current entry: SetCurrentRoomAndGameType finds or creates it and keeps its index in
 * current_rating_, so it must run before UpdateCurrentRatingsFromServer. The needs_update flag is
 * set for new entries and finished games, and is cleared once the ratings have been read.
 */
#include "AccountRatings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "AccountSession.h"
#include "AccountWeb.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngSettings.h"

namespace {

const char* kRatingsPath = "/cgi-bin/network/GetRatings.cgi";
const char* kGamesPath = "/cgi-bin/network/GetGames.cgi";
const char* kQuitterPath = "/cgi-bin/network/UpdateStatsIG.cgi";
const EngUInt32 kShortReplySize = 16;
// Columns 0 to 3 hold the player names and 4 to 7 their scores, so player i pairs with column i +
// 4.
enum { kGameColumns = 11, kDateColumn = 8, kMaskColumn = 10 };

// A whole decimal number of the cell within [low, high]; false otherwise.
bool ReadNumber(const char* cell, long long low, long long high, long long* out) {
  // An empty cell must be refused here: strtoll gives 0 for it with end on the terminator, which
  // could pass for a real 0.
  if (!cell || !cell[0]) return false;
  // strtoll reports overflow through errno but does not clear it, so a stale error would refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long long v = strtoll(cell, &end, 10);
  // Text after the digits also fails, so "12x" is refused and not read as 12; out is then
  // untouched.
  if (errno != 0 || !end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

// Checks the column but not the row, so callers must keep row below num_rows. A table with too few
// columns reads as missing cells.
const char* Cell(const DataQueryResult* r, EngUInt32 row, EngUInt32 column) {
  if (column >= r->num_cols || !r->rows || !r->rows[row]) return nullptr;
  return r->rows[row][column];
}

bool HasText(const char* cell) { return cell && cell[0]; }

// The query object of both scripts.
json::Object RatingQuery(const char* program, const char* room, int game_type, const char* user_name) {
  json::Object q;
  q["program"] = json::String(program);
  q["room_name"] = json::String(room);
  q["game_type"] = json::Number(game_type);
  q["user_name"] = json::String(user_name);
  return q;
}

// The caller owns the result and frees it with DataFreeQueryResult.
DataQueryResult* Query(const char* path, const char* key, const json::Object& q) {
  char url[1024];
  if (!DataMakeWebServiceUrl(path, url, sizeof(url))) return nullptr;
  return DataQueryURL(url, &q, key, 0);
}

}  // namespace

char Account_ReadRatingsResult(const DataQueryResult* result, const char* func, EngUInt32* played, EngUInt32* won,
                               EngUInt32* lost, EngUInt16* level) {
  if (!result) return 0;
  // Tested before the table's shape, because this reply need not have the one row demanded below.
  if (result->result_code == 0) return 1;
  if (result->num_rows != 1) {
    DebugErrorAlt(func, "Rows: %d.", static_cast<int>(result->num_rows));
    return 0;
  }
  if (result->num_cols != 5) {
    DebugErrorAlt(func, "Cols: %d.", static_cast<int>(result->num_cols));
    return 0;
  }
  // All four numbers are parsed before an out is written, so a bad last cell cannot leave a
  // half-updated rating. Column 0 is not read.
  long long v[5] = {0, 0, 0, 0, 0};
  for (EngUInt32 c = 1; c < 5; c++) {
    // The level goes into 16 bits and the counts into 32; a value beyond that is refused, where
    // the casts below would cut 65536 to 0.
    const long long high = c == 1 ? 0xFFFF : 0xFFFFFFFFLL;
    if (!ReadNumber(Cell(result, 0, c), 0, high, &v[c])) {
      DebugErrorAlt(func, "Problem in data");
      return 0;
    }
  }
  if (level) *level = static_cast<EngUInt16>(v[1]);
  if (played) *played = static_cast<EngUInt32>(v[2]);
  if (won) *won = static_cast<EngUInt32>(v[3]);
  if (lost) *lost = static_cast<EngUInt32>(v[4]);
  return 1;
}

char Account_ReadNetGamesResult(const DataQueryResult* result, const char* user_name, AccountRating* rating) {
  const char* func = __PRETTY_FUNCTION__;
  if (!result || !rating) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  rating->num_games = 0;
  for (EngUInt32 row = 0; row < result->num_rows && rating->num_games < ACCOUNT_MAX_NET_GAMES; row++) {
    // num_games moves on only for an accepted row, so the row after a dropped one reuses the same
    // slot; hence the memset.
    AccountNetGame* game = &rating->games[rating->num_games];
    memset(game, 0, sizeof(*game));
    if (!HasText(Cell(result, row, 0)) || !HasText(Cell(result, row, 4))) {
      DebugErrorAlt(func, "Game has no players.");
      continue;
    }
    int players = 1;
    // Stops at the first gap: with names and scores for players 0, 1 and 3, the count is 2 and
    // player 3 is ignored.
    while (players < ACCOUNT_MAX_GAME_PLAYERS && HasText(Cell(result, row, static_cast<EngUInt32>(players))) &&
           HasText(Cell(result, row, static_cast<EngUInt32>(players + 4))))
      players++;
    long long scores[ACCOUNT_MAX_GAME_PLAYERS] = {0, 0, 0, 0};
    long long mask = 0;
    // An empty mask counts as 0, nobody left. 15 is the highest value because there is one bit for
    // each of four players.
    bool ok = HasText(Cell(result, row, kMaskColumn)) ? ReadNumber(Cell(result, row, kMaskColumn), 0, 15, &mask)
                                                      : true;
    for (int i = 0; ok && i < players; i++)
      ok = ReadNumber(Cell(result, row, static_cast<EngUInt32>(i + 4)), SHRT_MIN, SHRT_MAX, &scores[i]);
    if (!ok) {
      DebugErrorAlt(func, "Game %u has bad data.", static_cast<unsigned>(row));
      continue;
    }
    game->num_players = static_cast<EngInt8>(players);
    const char* date = Cell(result, row, kDateColumn);
    EngSafeStrcpy(game->date, date ? date : "", sizeof(game->date));
    char* space = strchr(game->date, ' ');
    // Only the part before the first space is kept.
    if (space) *space = 0;
    for (int i = 0; i < players; i++) {
      AccountNetGamePlayer* p = &game->players[i];
      EngSafeStrcpy(p->name, Cell(result, row, static_cast<EngUInt32>(i)), sizeof(p->name));
      p->score = static_cast<EngInt16>(scores[i]);
      // A mask of 5 (binary 0101) marks players 0 and 2 as having left.
      p->left = static_cast<EngUInt8>((mask >> i) & 1);
    }
    // Top and bottom compare with the first and last player who stayed.
    int first = -1, last = -1;
    for (int i = 0; i < players; i++) {
      if (game->players[i].left) continue;
      if (first < 0) first = i;
      last = i;
    }
    // With scores 30, 20, 20, 5 and the fourth player gone, first is 0 and last is 2, so top is 30
    // and bottom is 20; players 1 and 2 are then both marked bottom. If everyone left, both values
    // are 0.
    const EngInt16 top = first >= 0 ? game->players[first].score : 0;
    const EngInt16 bottom = last >= 0 ? game->players[last].score : 0;
    for (int i = 0; i < players; i++) {
      AccountNetGamePlayer* p = &game->players[i];
      p->me = user_name && strcmp(p->name, user_name) == 0;
      p->top = p->score == top;
      p->bottom = p->score == bottom;
    }
    rating->num_games++;
  }
  return 1;
}

char Account_GetRatingsFromServer(const char* program, const char* room, int game_type, const char* user_name,
                                  EngUInt32* played, EngUInt32* won, EngUInt32* lost, EngUInt16* level) {
  const char* func = __PRETTY_FUNCTION__;
  // The room may be empty, while the program and user name need text.
  if (!program || !program[0] || !room || !user_name || !user_name[0] || game_type < 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  DataQueryResult* result =
      Query(kRatingsPath, EngSettingsGetString(ACCOUNT_SETTING_RATINGS_KEY, ACCOUNT_DEFAULT_RATINGS_KEY),
            RatingQuery(program, room, game_type, user_name));
  if (!result) return 0;
  const char ok = Account_ReadRatingsResult(result, func, played, won, lost, level);
  DataFreeQueryResult(result);
  return ok;
}

char Account_ReportQuitter(const char* quitter, const char* program, const char* room_short, int game_type,
                           const char* reporter) {
  const char* func = __PRETTY_FUNCTION__;
  if (!quitter || !quitter[0] || !program || !program[0] || !room_short || game_type < 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  // A player without a reporter reports itself: its own token is sent, while the "reporter" field
  // stays empty.
  const char* reporting = reporter && reporter[0] ? reporter : quitter;
  const char* token = AccountSessionGetToken(reporting);
  json::Object report;
  report["version"] = json::Number(1);
  report["quitter"] = json::String(quitter);
  report["program"] = json::String(program);
  report["room_short"] = json::String(room_short);
  report["game_type"] = json::Number(game_type);
  report["reporter"] = json::String(reporter ? reporter : "");
  report["tk"] = json::String(token ? token : "");
  const AccountWebReply r = AccountWebPostPackedJson(
      "AccRep", kQuitterPath, EngSettingsGetString(ACCOUNT_SETTING_QUITTER_KEY, ACCOUNT_DEFAULT_QUITTER_KEY), report,
      kShortReplySize, func);
  if (!r.connected) {
    DebugErrorAlt(func, "Problem reporting.");
    return 0;
  }
  // compare copes with a reply shorter than two characters; it is simply unequal and counts as an
  // error.
  if (r.text.compare(0, 2, "Y ") != 0) {
    DebugErrorAlt(func, "Error reporting.");
    return 0;
  }
  return 1;
}

// ---- the account's entries

AccountRating* Account::GetRatingForRoomNameAndGameType(const char* room, int game_type, int* index, char report) {
  // Set before the checks, so each failing return leaves -1.
  if (index) *index = -1;
  if (!room || game_type < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  for (size_t i = 0; i < ratings_.size(); i++) {
    AccountRating& r = ratings_[i];
    if (r.game_type >= 0 && r.game_type == game_type && strcmp(r.room_name, room) == 0) {
      if (index) *index = static_cast<int>(i);
      // Points into ratings_, so it goes stale when an entry is added or erased.
      return &r;
    }
  }
  if (report) DebugStandardError(__PRETTY_FUNCTION__, DNEX);
  return nullptr;
}

char Account::SetCurrentRoomAndGameType(const char* room, int game_type) {
  // Cleared first, so refused arguments leave no current entry instead of the previous one.
  current_rating_ = -1;
  // The type is stored in an EngInt8; 128 would turn negative there, which GetCurrentRating takes
  // for an invalid entry.
  if (!room || game_type < 0 || game_type > 127) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  int index = -1;
  if (GetRatingForRoomNameAndGameType(room, game_type, &index, 0)) {
    current_rating_ = index;
    return 1;
  }
  AccountRating r;
  memset(&r, 0, sizeof(r));
  EngSafeStrcpy(r.room_name, room, sizeof(r.room_name));
  r.game_type = static_cast<EngInt8>(game_type);
  r.needs_update = 1;
  ratings_.push_back(r);
  current_rating_ = static_cast<int>(ratings_.size()) - 1;
  return 1;
}

AccountRating* Account::GetCurrentRating(char report) {
  if (current_rating_ < 0 || current_rating_ >= static_cast<int>(ratings_.size())) {
    current_rating_ = -1;
    if (report) DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  AccountRating* r = &ratings_[static_cast<size_t>(current_rating_)];
  if (r->game_type < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid rating %d.", current_rating_);
    // Erasing moves the later entries down one place, so the index has to be dropped with it.
    ratings_.erase(ratings_.begin() + current_rating_);
    current_rating_ = -1;
    return nullptr;
  }
  return r;
}

char Account::NetworkGameHasBeenFinished(const char* room, int game_type) {
  if (!room || game_type < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Also makes the finished game's entry the current one, adding it if needed, so the index used
  // below is valid.
  if (!SetCurrentRoomAndGameType(room, game_type)) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  ratings_[static_cast<size_t>(current_rating_)].needs_update = 1;
  return 1;
}

char Account::UpdateCurrentRatingsFromServer() {
  AccountRating* r = GetCurrentRating(1);
  if (!r) return 0;
  // Needed because a reply with result code 0 succeeds without writing the outs; the old counts
  // would otherwise remain.
  r->played = r->won = r->lost = 0;
  r->level = 0;
  r->needs_update = 1;
  r->num_games = 0;
  if (!Account_GetRatingsFromServer(program_name_, r->room_name, r->game_type, GetUserName(), &r->played, &r->won,
                                    &r->lost, &r->level)) {
    r->played = r->won = r->lost = 0;
    r->level = 0;
    // needs_update is still 1 here, so the entry stays marked as out of date.
    return 0;
  }
  // The result is not used: a failed games query leaves the fresh ratings standing.
  UpdateCurrentNetGamesFromServer(r);
  r->needs_update = 0;
  return 1;
}

char Account::UpdateCurrentNetGamesFromServer(AccountRating* rating) {
  if (!rating) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  DataQueryResult* result =
      Query(kGamesPath, EngSettingsGetString(ACCOUNT_SETTING_GAMES_KEY, ACCOUNT_DEFAULT_GAMES_KEY),
            RatingQuery(program_name_, rating->room_name, rating->game_type, GetUserName()));
  if (!result) return 0;
  const char ok = Account_ReadNetGamesResult(result, GetUserName(), rating);
  DataFreeQueryResult(result);
  return ok;
}
