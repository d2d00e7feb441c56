// The facade's submissions of a finished game to the web service: the
// result (queued in MpResultOutbox until the service answers with the
// players' new levels) and the chat lines.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Account.h"
#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngZlibUtils.h"
#include "Mp.h"
#include "MpPreGame.h"
#include "MpResultOutbox.h"
#include "MpSystemSwitches.h"
#include "NetworkGameHost.h"

namespace {

const char kSubmitChatPath[] = "cgi-bin/network/SubmitChatTexts.cgi";
const EngUInt32 kReplySize = 128;
const int kTimeOut = 15;
// The sort direction for Mp_SortPlayersCB. qsort hands its comparison no context, so
// SubmitGameResult sets this just before it sorts.
char mp_sort_lower_first = 1;

// The packed text of the text with its zero byte; "" on failure.
std::string Packed(const char* key, const std::string& text, const char* prefix) {
  const EngUInt32 prefix_length = prefix ? static_cast<EngUInt32>(strlen(prefix)) : 0;
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(key, text.c_str(), static_cast<EngUInt32>(text.size() + 1),
                                                             0, prefix_length, prefix);
  if (!packed) return std::string();
  std::string out = packed;
  // The packed buffer belongs to this function: its text is copied into out first, then it is
  // freed.
  EngFree(packed, 1, __PRETTY_FUNCTION__);
  return out;
}

}  // namespace

// Skips the first two characters of the reply and scans count numbers after them: with count 2, "Y
// 1200 1100" gives 1200 and 1100 and returns 2. Any count outside 2 to 4 scans nothing and returns
// 0, so the caller must compare the result with its count before it uses the values.
int Mp_ReadSubmittedRatings(const char* reply, int count, unsigned values[4]) {
  if (!reply || !values || strnlen(reply, 5) < 5) return 0;
  const char* numbers = reply + 2;
  int scanned = 0;
  if (count == 4)
    scanned = sscanf(numbers, "%u %u %u %u", &values[0], &values[1], &values[2], &values[3]);
  else if (count == 3)
    scanned = sscanf(numbers, "%u %u %u", &values[0], &values[1], &values[2]);
  else if (count == 2)
    scanned = sscanf(numbers, "%u %u", &values[0], &values[1]);
  // sscanf returns EOF, a negative value, when the text ends before the first number; that counts
  // as none scanned.
  return scanned < 0 ? 0 : scanned;
}

// Orders by score in the direction of mp_sort_lower_first: of 10 and 20, 10 comes first when it is
// set and 20 when it is not. Equal scores go by name, ascending in both directions, so that the
// order does not depend on how the players were passed in.
int Mp_SortPlayersCB(const void* a, const void* b) {
  const MpResultPlayer* x = static_cast<const MpResultPlayer*>(a);
  const MpResultPlayer* y = static_cast<const MpResultPlayer*>(b);
  if (x->score == y->score) return strcmp(x->name, y->name);
  const int ascending = x->score < y->score ? -1 : 1;
  return mp_sort_lower_first ? ascending : -ascending;
}

// Stores the id the next ranked result will carry and starts counting the room's games afresh. A
// bad id is refused and leaves the earlier one in place. result_gid_ and result_games_ are touched
// only under gid_mutex_.
void Mp::SetResultGameId(const char* gid) {
  if (!MpResultIsGameIdValid(gid)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad game id from the lobby.");
    return;
  }
  std::lock_guard<std::mutex> lock(gid_mutex_);
  result_gid_.assign(gid, MP_RESULT_GID_LENGTH);
  result_games_ = 0;
}

void Mp::ClearResultGameId() {
  std::lock_guard<std::mutex> lock(gid_mutex_);
  result_gid_.clear();
  result_games_ = 0;
}

std::string Mp::GetResultGameId() const {
  std::lock_guard<std::mutex> lock(gid_mutex_);
  return result_gid_;
}

// Called as a game starts. The first start after SetResultGameId keeps the id; the second clears
// it, so SubmitGameResult then finds none and submits nothing. Without an id the count does not
// move.
void Mp::ResultGameStarting() {
  std::lock_guard<std::mutex> lock(gid_mutex_);
  if (result_gid_.empty()) return;
  if (++result_games_ == 1) return;
  // The lobby recorded the start it saw, the room's first game: the players
  // left the lobby for the room, so no later game of it has a recorded start.
  DebugInfoAlt(__PRETTY_FUNCTION__, "The room's next game is not ranked: the lobby recorded only its first.");
  result_gid_.clear();
}

// Queues the result and returns 1 once the outbox has taken it, not when the service has answered;
// the answer is fetched later by TakeSubmittedResultAnswer. Returns 0 without an error in the log
// for game types that are not ranked and for a game without a recorded id.
char Mp::SubmitGameResult(const char* rules, const MpResultPlayer* players, int count, char lower_score_first) {
  const char* func = __PRETTY_FUNCTION__;
  if (!rules || !players) {
    DebugErrorAlt(func, "Bad parameters.");
    return 0;
  }
  Account* account = game_ ? game_->GetAccount() : nullptr;
  if (!account || game_type_ == 0) {
    DebugErrorAlt(func, "Not setup.");
    return 0;
  }
  if (count < 1 || count > 11) {
    DebugErrorAlt(func, "Internal error.");
    return 0;
  }
  if (game_type_ < MP_GAME_TYPE_COMPETITIVE || game_type_ > 4) return 0;
  if (game_type_ == MP_GAME_TYPE_CASUAL && !MpSystemDoCasualGamesHaveRankings()) return 0;
  // The service counts a result only for a game the lobby saw start, known
  // by the id the lobby gave that start; the id is used once.
  std::string gid;
  {
    // The swap reads and clears the id in one locked step, so two submissions cannot both use it.
    std::lock_guard<std::mutex> lock(gid_mutex_);
    gid.swap(result_gid_);
  }
  if (gid.empty()) {
    DebugInfoAlt(func, "The result is not submitted: the lobby did not record the game's start.");
    return 0;
  }

  // Sorts a copy, because the caller's order is still needed to map the ratings back. The names
  // are ended with a zero byte first, since the comparison and the JSON strings read up to it.
  std::vector<MpResultPlayer> sorted(players, players + count);
  for (MpResultPlayer& p : sorted) p.name[sizeof(p.name) - 1] = 0;
  mp_sort_lower_first = lower_score_first;
  qsort(sorted.data(), sorted.size(), sizeof(MpResultPlayer), Mp_SortPlayersCB);

  json::Object o;
  o["vr"] = json::Number(1.1f);
  o["pr"] = json::String(account->GetProgramName());
  o["rn"] = json::String(room_);
  o["gt"] = json::Number(game_type_);
  o["ru"] = json::String(rules);
  char member[16];
  // Members are numbered from 1 in sorted order: two players give u1, s1, c1 and u2, s2, c2, where
  // u1 is the first after sorting.
  for (int k = 1; k <= count; k++) {
    const MpResultPlayer& p = sorted[static_cast<size_t>(k - 1)];
    snprintf(member, sizeof(member), "u%d", k);
    o[member] = json::String(p.name);
    snprintf(member, sizeof(member), "s%d", k);
    o[member] = json::Number(p.score);
    snprintf(member, sizeof(member), "c%d", k);
    o[member] = json::Number(p.state);
  }
  o["gid"] = json::String(gid);
  const EngUInt32 ticket = MpResultOutboxAdd(account->GetUserName(), gid.c_str(), o);
  if (!ticket) return 0;
  // The ticket and both lists belong together: the answer comes in sorted order, and
  // result_players_ holds the player numbers it is mapped back to.
  result_ticket_ = ticket;
  result_sorted_ = sorted;
  result_players_.assign(players, players + count);
  return 1;
}

// Returns 0 while there is no answer or no submission, -1 when the result was refused and 1 when
// it was accepted. An accepted result may still lack usable ratings, so ratings is filled only
// when applied is set to 1; it needs room for one entry per submitted player.
int Mp::TakeSubmittedResultAnswer(EngUInt16* ratings, char* applied) {
  const char* func = __PRETTY_FUNCTION__;
  if (applied) *applied = 0;
  if (!result_ticket_) return 0;
  std::string reply;
  const MpResultOutcome outcome = MpResultOutboxTakeOutcome(result_ticket_, &reply);
  if (outcome == MP_RESULT_PENDING) return 0;
  // The outcome is final from here on; clearing the ticket makes sure it is handed out only once.
  result_ticket_ = 0;
  if (outcome == MP_RESULT_REFUSED) return -1;
  const int count = static_cast<int>(result_sorted_.size());
  if (reply.size() < 5) {
    DebugInfoAlt(func, "No ratings returned.");
    return 1;
  }
  unsigned v[4] = {0, 0, 0, 0};
  const int scanned = Mp_ReadSubmittedRatings(reply.c_str(), count, v);
  // Also guards v, which has four entries: for 5 players nothing is scanned, 0 differs from 5, and
  // the loop below is not reached.
  if (scanned != count) {
    DebugErrorAlt(func, "Only scanned %d ratings not %d.", scanned, count);
    return 1;
  }
  // Rating k belongs to sorted entry k; found back by name and user id.
  EngUInt16 found[MP_PG_MAX_PLAYERS] = {0};
  // If the sorted list is player 1, then player 0, and the reply holds 1300 and 1250, found[1]
  // becomes 1300 and found[0] 1250.
  for (int k = 0; k < count; k++) {
    int number = -1;
    for (const MpResultPlayer& p : result_players_)
      if (strcmp(p.name, result_sorted_[static_cast<size_t>(k)].name) == 0 &&
          p.user_id == result_sorted_[static_cast<size_t>(k)].user_id)
        number = p.player_number;
    if (number < 0 || number >= count || number >= MP_PG_MAX_PLAYERS) {
      DebugErrorAlt(func, "Internal error.");
      return 1;
    }
    // Capped because the cast alone would wrap: 70000 would turn into 4464.
    found[number] = static_cast<EngUInt16>(v[k] > 65535 ? 65535 : v[k]);
  }
  if (ratings) memcpy(ratings, found, sizeof(EngUInt16) * static_cast<size_t>(count));
  if (applied) *applied = 1;
  return 1;
}

// Polls for the answer and passes new levels to the room. Levels are indexed by player number, so
// they are dropped when the room no longer has as many players as the result.
void Mp::CheckSubmittedResult() {
  if (!result_ticket_) return;
  EngUInt16 ratings[MP_PG_MAX_PLAYERS] = {0};
  char applied = 0;
  const int count = static_cast<int>(result_sorted_.size());
  const int answer = TakeSubmittedResultAnswer(ratings, &applied);
  if (answer > 0) {
    DebugNote(1, "Submitted game to server.");
    // The room the levels belong to is the one the result came from.
    if (applied && pre_game_ && pre_game_->GetNumPlayers() == count)
      pre_game_->UpdatePlayersRatings(static_cast<EngInt16>(count), ratings);
  } else if (answer < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not submit games to server.");
  }
}

// Returns 1 also when nothing needed sending, for no lines or fewer than min_lines that count;
// sent tells the cases apart and becomes 1 only after the service has answered with 'Y'.
char Mp::SubmitGameChatTexts(const MpChatLogLine* lines, int num_lines, const char* const* player_names,
                             int num_players, EngUInt32 min_lines, char* sent) {
  const char* func = __PRETTY_FUNCTION__;
  if (sent) *sent = 0;
  Account* account = game_ ? game_->GetAccount() : nullptr;
  if (!account || game_type_ == 0 || (num_players > 0 && !player_names)) {
    DebugErrorAlt(func, "Not setup.");
    return 0;
  }
  if (!lines || num_lines <= 0) return 1;
  // A line counts with a sender of 0 or more and 1 to 99 characters, unless it contains "
  // started.". strnlen stops at 100, so a result of 100 means too long. The same test picks the
  // lines to send, so the number checked against min_lines is the number sent.
  auto counts = [](const MpChatLogLine& l) {
    if (l.player < 0 || !l.text) return false;
    const size_t n = strnlen(l.text, 100);
    return n >= 1 && n <= 99 && !strstr(l.text, " started.");
  };
  EngUInt32 counting = 0;
  for (int i = 0; i < num_lines; i++)
    if (counts(lines[i])) counting++;
  if (counting < min_lines) return 1;

  std::string text;
  char piece[128];
  // snprintf returns the length the full text would have had, not what fitted: for 140 only the
  // 127 characters in piece are appended, and a negative result appends nothing.
  auto add = [&](int n) { text.append(piece, static_cast<size_t>(n < 0 ? 0 : std::min(n, 127))); };
  add(snprintf(piece, sizeof(piece), "#VER:%.3f", 1.0));
  add(snprintf(piece, sizeof(piece), "#PR:%s", account->GetProgramName()));
  add(snprintf(piece, sizeof(piece), "#RO:%s", room_));
  add(snprintf(piece, sizeof(piece), "#GT:%d", game_type_));
  for (int i = 0; i < num_players; i++)
    add(snprintf(piece, sizeof(piece), "#UN%d:%s", i + 1, player_names[i] ? player_names[i] : ""));
  for (int i = 0; i < num_lines; i++)
    if (counts(lines[i])) add(snprintf(piece, sizeof(piece), "_#P_%d_#T_%s", lines[i].player, lines[i].text));
  text += "##";

  const std::string query = Packed(EngSettingsGetString(MP_SETTING_SUBMIT_CHAT_KEY, MP_DEFAULT_SUBMIT_CHAT_KEY),
                                   text, "c=");
  char url[1024];
  if (query.empty() || !DataMakeWebServiceUrl(kSubmitChatPath, url, sizeof(url))) {
    DebugStandardError(func, IERR);
    return 0;
  }
  CurlInterface request("PMG_SubmitGame");
  if (!request.DownloadFromUrl(url, query.c_str(), kReplySize, 1, kTimeOut, nullptr)) {
    DebugErrorAlt(func, "Could not connect to server.");
    return 0;
  }
  const char* data = request.GetDownloadedData();
  const EngUInt32 size = request.GetDownloadedDataSize();
  if (!data || size == 0 || !data[0]) {
    DebugErrorAlt(func, "No data received from server.");
    return 0;
  }
  if (data[0] != 'Y') {
    DebugErrorAlt(func, "Data: <%.100s>", data);
    return 0;
  }
  if (sent) *sent = 1;
  return 1;
}

// Builds the result from the room's players. scores and states are indexed by player number and
// must hold an entry for each player in the room.
char Mp::SubmitGameToServer(const char* rules, const EngInt16* scores, const EngInt8* states,
                            char lower_score_first) {
  const char* func = __PRETTY_FUNCTION__;
  if (!rules || !scores || !states) {
    DebugErrorAlt(func, "Bad parameters.");
    return 0;
  }
  if (!game_ || !game_->GetAccount() || !pre_game_ || game_type_ == 0) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  const int count = pre_game_->GetNumPlayers();
  if (count < 1 || count > MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(func, "Internal error.");
    return 0;
  }
  MpResultPlayer players[MP_PG_MAX_PLAYERS];
  for (int i = 0; i < count; i++) {
    const MpPgPlayerDetails* d = pre_game_->GetPlayerDetails(static_cast<char>(i));
    if (!d) return 0;
    MpResultPlayer& p = players[i];
    p.player_number = i;
    memcpy(p.name, d->name, sizeof(p.name));
    p.name[sizeof(p.name) - 1] = 0;
    p.user_id = d->user_id;
    p.score = scores[i];
    // A state outside 0 to 2 stops the whole submission before SubmitGameResult has taken the game
    // id.
    if (states[i] < 0 || states[i] > 2) {
      DebugErrorAlt(func, "Bad end state %d of player %d.", states[i], i);
      return 0;
    }
    p.state = states[i];
  }
  return SubmitGameResult(rules, players, count, lower_score_first);
}

char Mp::SubmitGameChatTextsToServer(EngUInt32 min_lines, EngUInt16, EngUInt16) {
  const char* func = __PRETTY_FUNCTION__;
  if (!game_ || !game_->GetAccount() || !pre_game_ || game_type_ == 0) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  // The room's log holds each relayed chat message as it travelled: the
  // sender (signed) in byte 0, the text's length at bytes 4 and 5, the text
  // from byte 6 and its zero byte.
  const std::vector<unsigned char>& log = pre_game_->GetGameChatLog();
  std::vector<MpChatLogLine> lines;
  // An entry takes at least 7 bytes: 6 before the text and the zero byte after it. The length has
  // its high byte first, so bytes 1 and 4 mean 260; a text of 5 moves at on by 12.
  for (size_t at = 0; at + 7 <= log.size();) {
    const size_t n = (static_cast<size_t>(log[at + 4]) << 8) | log[at + 5];
    // The size test must come first, as it keeps the read of the closing zero byte inside the log.
    // A bad entry ends the reading, but the lines found before it are still submitted.
    if (at + 7 + n > log.size() || log[at + 6 + n] != 0) {
      DebugErrorAlt(func, "Bad chat log entry at %zu.", at);
      break;
    }
    // The text pointer leads into the room's log, so the log must stay unchanged until the lines
    // are sent. The signed cast turns a sender byte of 255 into -1, which SubmitGameChatTexts
    // leaves out.
    lines.push_back({static_cast<signed char>(log[at]), reinterpret_cast<const char*>(&log[at + 6])});
    at += 7 + n;
  }
  if (lines.empty()) return 1;
  const int count = pre_game_->GetNumPlayers() < 0 ? 0 : pre_game_->GetNumPlayers();
  std::vector<const char*> names;
  for (int i = 0; i < count && i < MP_PG_MAX_PLAYERS; i++) {
    const char* name = pre_game_->GetPlayerName(static_cast<char>(i));
    names.push_back(name ? name : "");
  }
  char sent = 0;
  if (!SubmitGameChatTexts(lines.data(), static_cast<int>(lines.size()), names.data(), static_cast<int>(names.size()),
                           min_lines, &sent))
    return 0;
  // Emptied only once the service has accepted the texts; after a failure, or with too few lines,
  // they stay for a later call.
  if (sent) pre_game_->RemoveGameChatTexts();
  return 1;
}
