/*
 * Fetches an account's rankings from the web service and prepares them for display as a table. The
 * request goes out packed, and the unpacked reply is checked and turned into rows by
 * AccRankings_ReadReply. Each row carries its own position, so the list can be sorted by any
 * column and the player's row still be found afterwards. The cell texts and row colours are worked
 * out on demand and change nothing in the list.
 */
#include "AccountRankings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Account.h"
#include "AccountWeb.h"
#include "EngColours.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngZlibUtils.h"

namespace {

const char* kTag = "ACCR";
const EngUInt32 kReplySize = 51200;
const char* const kHeadings[ACC_RANKINGS_COLUMNS] = {"Pos.", "Name", "Played", "Won", "Placed", "Lost", "Ranking"};

// The same key packs the query and unpacks the reply.
const char* Key() { return EngSettingsGetString(ACC_RANKINGS_SETTING_KEY, ACC_RANKINGS_DEFAULT_KEY); }

// A JSON number as an integer, truncated toward zero and held within the
// 32-bit range (the conversion of a larger double is undefined).
EngInt64 Whole(double v) {
  // NaN has to go first: its comparisons are all false, so it would reach the cast. Values out of
  // range come back as one past the limit, which lets ReadRow tell them from a true maximum: 3e9
  // gives 2147483648 and is refused there.
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return 2147483648LL;
  if (v < -2147483648.0) return -2147483649LL;
  return static_cast<EngInt64>(v);
}

// Games neither won nor lost: 10 played, 3 won and 5 lost give 2. Widening before the subtraction
// avoids a 32-bit overflow; the result is negative when the counts do not add up.
EngInt64 Placed(const AccRankingsEntry& e) {
  return static_cast<EngInt64>(e.played) - e.won - e.lost;
}

// The column's value for the descending sorts.
EngInt64 Value(const AccRankingsEntry& e, int column) {
  // Columns 0 and 1 never get here, as the sort compares positions and names itself.
  switch (column) {
    case 2: return e.played;
    case 3: return e.won;
    case 4: return Placed(e);
    case 5: return e.lost;
    default: return e.ranking;
  }
}

// Reads one row [name, ranking, played, won, lost]; 1 kept, 0 dropped
// (logged), -1 a malformed reply (the row has the wrong length). Throws
// json::Exception for a name that is not a string or a value that is not a
// number.
int ReadRow(const json::UnknownElement& element, int index, EngInt32 position, AccRankingsEntry* out) {
  const char* func = "AccRankings_ReadReply";
  const json::Array& row = element;
  if (row.Size() != 5) {
    DebugErrorAlt(func, "Row %d: Bad data (nrv: %d != 5).", index, static_cast<int>(row.Size()));
    return -1;
  }
  const std::string& name = static_cast<const json::String&>(row[0]);
  EngInt64 values[4];
  // All values are converted before the name is looked at, so a value of the wrong kind fails the
  // whole reply even in a row that would be dropped for its empty name.
  for (int i = 0; i < 4; i++) values[i] = Whole(static_cast<const json::Number&>(row[static_cast<size_t>(i + 1)]));
  if (name.empty()) {
    DebugErrorAlt(func, "Row %d: Bad name.", index);
    return 0;
  }
  for (int i = 0; i < 4; i++) {
    // A value beyond the 32-bit range is refused like a negative one.
    if (values[i] < 0 || values[i] > 2147483647LL) {
      // Only for the log: the value is brought back into the range of an int, so 2147483648 is
      // shown as 2147483647.
      const EngInt64 shown = std::max<EngInt64>(-2147483647LL - 1, std::min<EngInt64>(2147483647LL, values[i]));
      DebugErrorAlt(func, "Row %d: Val %d: Bad entry %d.", index, i + 1, static_cast<int>(shown));
      return 0;
    }
  }
  memset(out, 0, sizeof(*out));
  out->position = position;
  EngSafeStrcpy(out->name, name.c_str(), sizeof(out->name));
  out->ranking = static_cast<EngUInt16>(values[0]);
  out->played = static_cast<EngInt32>(values[1]);
  out->won = static_cast<EngInt32>(values[2]);
  out->lost = static_cast<EngInt32>(values[3]);
  return 1;
}

}  // namespace

char AccRankings_ReadReply(const char* json_text, AccRankingsList* list) {
  const char* func = __PRETTY_FUNCTION__;
  if (!list) return 0;
  json::Object root;
  if (!json_text || !json_text[0] || !EngJsonReadObjectFromString(&root, json_text)) return 0;
  // The "range" array holds the first position, the last one and the player's. Entries it lacks
  // stay 0, while a fourth entry or one that is not a number refuses the reply.
  EngInt64 range[3] = {0, 0, 0};
  const json::UnknownElement* r = EngJsonGetElementFromObject(root, "range", 0);
  bool range_ok = r && r->GetKind() == json::UnknownElement::kArray;
  if (range_ok) {
    const json::Array& a = *r;
    for (size_t i = 0; range_ok && i < a.Size(); i++) {
      if (i >= 3) {
        DebugErrorAlt(func, "Bad entry num %d (%d).", static_cast<int>(i), static_cast<int>(a.Size()));
        range_ok = false;
      } else if (a[i].GetKind() != json::UnknownElement::kNumber) {
        range_ok = false;
      } else {
        range[i] = Whole(static_cast<const json::Number&>(a[i]));
      }
    }
  }
  if (!range_ok) {
    DebugErrorAlt(func, "Bad data (r).");
    return 0;
  }
  const EngInt64 first = range[0], last = range[1], player = range[2];
  // A last position just below the first is the valid way to say "no rows": 0 and -1 give n = 0,
  // while 10 and 19 give n = 10. Anything lower is malformed.
  if (last - first < -1) {
    DebugErrorAlt(func, "Bad data: %d %d %d", static_cast<int>(first), static_cast<int>(last),
                  static_cast<int>(player));
    return 0;
  }
  // Refusals above leave the caller's list as it was; from here on its old rows are gone, even if
  // the reply fails later.
  list->Drop();
  const EngInt64 n = last - first + 1;
  if (n == 0) return 1;
  // Stands in for a missing array, so the references below always have something to bind to.
  // Missing "values" then fail the count check, whereas a missing "top" merely adds no rows.
  static const json::Array kEmpty;
  const json::UnknownElement* v = EngJsonGetElementFromObject(root, "values", 0);
  const json::Array& values =
      v && v->GetKind() == json::UnknownElement::kArray ? static_cast<const json::Array&>(*v) : kEmpty;
  if (static_cast<EngInt64>(values.Size()) != n) {
    DebugErrorAlt(func, "Bad data (nr: %d != %d).", static_cast<int>(values.Size()), static_cast<int>(n));
    return 0;
  }
  const json::UnknownElement* t = EngJsonGetElementFromObject(root, "top", 0);
  const json::Array& top =
      t && t->GetKind() == json::UnknownElement::kArray ? static_cast<const json::Array&>(*t) : kEmpty;
  list->rows.reserve(top.Size() + values.Size());
  try {
    const json::Array* parts[2] = {&top, &values};
    for (int part = 0; part < 2; part++) {
      const json::Array& rows = *parts[part];
      for (size_t i = 0; i < rows.Size(); i++) {
        // Positions count from 0. The top rows start at 0 and the others at first, so with first =
        // 20 the third of them gets 22. A dropped row still uses up its position, which keeps
        // those after it right.
        const EngInt64 position = part == 0 ? static_cast<EngInt64>(i) : first + static_cast<EngInt64>(i);
        AccRankingsEntry entry;
        const int kept = ReadRow(rows[i], static_cast<int>(i), static_cast<EngInt32>(position), &entry);
        if (kept < 0) return 0;
        if (kept) list->rows.push_back(entry);
      }
    }
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s>", e.what());
    list->Drop();
    return 0;
  }
  // Reached when rows came but each was dropped; that counts as success with an empty list.
  if (list->rows.empty()) {
    DebugNoteAlt(0, func, "Got no rankings");
    list->Drop();
    return 1;
  }
  list->player_position = static_cast<EngInt32>(player);
  return 1;
}

AccRankingsResult AccRankings_Request(const Account* account, int list, AccRankingsList* out) {
  const char* func = __PRETTY_FUNCTION__;
  if (!Account_AreRatingsAvailable()) {
    DebugStandardError(func, NAVL);
    return ACC_RANKINGS_FAILED;
  }
  if (!account || !out) {
    DebugStandardError(func, IERR);
    return ACC_RANKINGS_FAILED;
  }
  if (!account->IsSetup()) {
    DebugStandardError(func, NSTP);
    return ACC_RANKINGS_FAILED;
  }
  if (list != 0 && list != 1) {
    DebugStandardError(func, IERR);
    return ACC_RANKINGS_FAILED;
  }
  json::Object q;
  q["program"] = json::String(account->GetProgramName() ? account->GetProgramName() : "");
  q["room_name"] = json::String("");
  q["game_type"] = json::Number(list == 0 ? 2 : 3);
  const char* user = account->GetUserName();
  q["user_name"] = json::String(user ? user : "");
  const AccountWebReply reply = AccountWebPostPackedJson(kTag, ACC_RANKINGS_PATH, Key(), q, kReplySize, func);
  if (!reply.connected) return ACC_RANKINGS_FAILED;
  if (reply.text.empty()) {
    DebugErrorAlt(func, "No data");
    return ACC_RANKINGS_FAILED;
  }
  // Only a reply that starts with "Y " carries packed data, which begins at the third character.
  // "Exiting." gets a result of its own, so the caller can tell it from a plain failure.
  if (reply.text.compare(0, 2, "Y ") != 0) {
    if (reply.text.compare(0, 8, "Exiting.") == 0) {
      DebugErrorAlt(func, "Need to re-enter screen.");
      return ACC_RANKINGS_EXITING;
    }
    DebugErrorAlt(func, "Could not get data.");
    return ACC_RANKINGS_FAILED;
  }
  EngUInt32 length = 0;
  unsigned char* data = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(Key(), reply.text.c_str() + 2, &length);
  if (!data || length == 0 || !data[0]) {
    DebugErrorAlt(func, "No dec data");
    if (data) EngFree(data, 1, func);
    return ACC_RANKINGS_FAILED;
  }
  // The rows hold their own copies of the names, so the buffer can be freed right afterwards.
  const char ok = AccRankings_ReadReply(reinterpret_cast<const char*>(data), out);
  EngFree(data, 1, func);
  return ok ? ACC_RANKINGS_OK : ACC_RANKINGS_FAILED;
}

// Positions and names ascend by default and the number columns descend; a nonzero direction turns
// that round. Ties are settled by ascending name in both directions, so two players with 7 won
// always stand in name order. Equal elements compare false either way, as std::sort demands.
void AccRankings_Sort(AccRankingsList* list, int column, int direction) {
  if (!list || list->rows.size() < 2) return;
  if (column < 0) column = 0;
  const bool reverse = direction != 0;
  std::sort(list->rows.begin(), list->rows.end(), [column, reverse](const AccRankingsEntry& a,
                                                                    const AccRankingsEntry& b) {
    const int names = strcmp(a.name, b.name);
    if (column == 1) return reverse ? names > 0 : names < 0;
    EngInt64 x, y;
    if (column == 0) {
      x = a.position, y = b.position;
      if (x != y) return reverse ? x > y : x < y;
    } else {
      x = Value(a, column), y = Value(b, column);
      if (x != y) return reverse ? x < y : x > y;
    }
    return names < 0;
  });
}

// The index holds only until the next sort. It is -1 also when the player's own row was dropped,
// and if the top rows and the others overlap, the first match in the present order counts.
int AccRankings_PlayerRow(const AccRankingsList& list) {
  if (list.rows.empty() || list.player_position == -1) return -1;
  for (size_t i = 0; i < list.rows.size(); i++)
    if (list.rows[i].position == list.player_position) return static_cast<int>(i);
  return -1;
}

// Callers must use the returned pointer and not the buffer: headings and names are returned
// directly and leave the buffer untouched. A name's pointer lasts only while the list is
// unchanged. Row -1 is the heading line and needs no buffer.
const char* AccRankings_CellText(const AccRankingsList& list, int row, int column, char* buffer, int size) {
  if (column < 0 || column >= ACC_RANKINGS_COLUMNS) return nullptr;
  if (row == -1) return kHeadings[column];
  if (row < 0 || static_cast<size_t>(row) >= list.rows.size() || !buffer || size <= 0) return nullptr;
  const AccRankingsEntry& e = list.rows[static_cast<size_t>(row)];
  switch (column) {
    // Positions count from 0 but are shown from 1, so position 0 reads "1.".
    case 0: snprintf(buffer, static_cast<size_t>(size), "%u.", static_cast<unsigned>(e.position + 1)); break;
    case 1: return e.name;
    case 2: snprintf(buffer, static_cast<size_t>(size), "%u", static_cast<unsigned>(e.played)); break;
    case 3: snprintf(buffer, static_cast<size_t>(size), "%u", static_cast<unsigned>(e.won)); break;
    case 4: {
      // Counts that do not add up show 0 places rather than a wrapped number.
      const EngInt64 placed = Placed(e);
      snprintf(buffer, static_cast<size_t>(size), "%u", static_cast<unsigned>(placed > 0 ? placed : 0));
      break;
    }
    case 5: snprintf(buffer, static_cast<size_t>(size), "%u", static_cast<unsigned>(e.lost)); break;
    default: snprintf(buffer, static_cast<size_t>(size), "%u", static_cast<unsigned>(e.ranking)); break;
  }
  return buffer;
}

// The first 50 positions have fixed colours whatever u is: alpha falls from 1 at p = 1 to 0.6 at p
// = 9, then from 1 at p = 10 to 0.61 at p = 49. Further down, rows fade with their distance from
// u: p = 102 and u = 100 give 0.7. At a distance of 4 this reaches 0.5, the value of all rows
// beyond, so there is no visible step.
ColourRGBA AccRankings_RowColour(int p, int u) {
  if (p == 0) return {0.6941f, 1, 0.5569f, 1};
  if (p >= 1 && p <= 9) return {0.5553f, 0.8f, 0.4455f, std::max(0.4f, 1 - 0.05f * static_cast<float>(p - 1))};
  if (p >= 10 && p <= 49) return {0.8745f, 1, 0.4431f, std::max(0.4f, 1 - 0.01f * static_cast<float>(p - 10))};
  if (u == -1) return eng_inactive_colour;
  const int d = std::abs(p - u);
  if (d == 0) return {1, 1, 1, 1};
  if (d <= 4) return {1, 1, 1, 0.9f - 0.1f * static_cast<float>(d)};
  return {1, 1, 1, 0.5f};
}
