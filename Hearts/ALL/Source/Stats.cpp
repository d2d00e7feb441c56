#include "Stats.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscString.h"
#include "UserClass.h"

const float kStatsVersion = 2.2f;

enum { STATS_PATH_SIZE = USER_FILE_NAME_SIZE };

Stats::Stats(Game* game) : m_game(game), m_path(nullptr), m_filter(-1) {
  m_path = static_cast<ENG_CHAR*>(EngMalloc(STATS_PATH_SIZE, "Stats", 1));
  if (m_path) m_path[0] = 0;
}

Stats::~Stats() {
  Free();
  if (m_path) EngFree(m_path, 1, "Stats");
}

void Stats::Exit() { Free(); }

void Stats::Free() {
  m_games.clear();
  m_filter = -1;
}

const char* Stats::GetGameTypeAsString(int type) {
  switch (type) {
    case STATS_GT_LOCAL: return "Games vs. Computer";
    case STATS_GT_OLD_NETWORK: return "Older Network Games";
    case STATS_GT_COMPETITIVE: return "Competitive Network Games";
    case STATS_GT_CASUAL: return "Casual Network Games";
    case STATS_GT_PRIVATE: return "Private Network Games";
    default: return "?";
  }
}

eint Stats::EncodeDate(EngUInt32 year, int month, int day) {
  return static_cast<eint>(year * 416 + month * 32 + day);
}

void Stats::DecodeDate(eint value, EngUInt32* year, EngInt8* month, EngInt8* day) {
  if (value < 0) value = 0;
  *year = static_cast<EngUInt32>(value / 416);
  *month = static_cast<EngInt8>((value % 416) / 32);
  *day = static_cast<EngInt8>(value % 32);
}

// Rules bytes 0..5, 7 and 8 as letters from 'A'; byte 6 and the spare bytes
// are not stored.
void Stats::EncodeRules(const GameRules* rules, char out[STATS_GR_LENGTH + 1]) {
  const EngUInt8* b = reinterpret_cast<const EngUInt8*>(rules);
  for (int i = 0; i < 6; i++) out[i] = static_cast<char>('A' + b[i]);
  out[6] = static_cast<char>('A' + b[7]);
  out[7] = static_cast<char>('A' + b[8]);
  for (int i = 8; i < STATS_GR_LENGTH; i++) out[i] = 'X';
  out[STATS_GR_LENGTH] = 0;
}

void Stats::DecodeRules(const char* text, GameRules* rules) {
  memset(rules, 0, sizeof(*rules));
  if (!text || strlen(text) < 8) return;
  EngUInt8* b = reinterpret_cast<EngUInt8*>(rules);
  for (int i = 0; i < 6; i++) b[i] = static_cast<EngUInt8>(text[i] - 'A');
  b[7] = static_cast<EngUInt8>(text[6] - 'A');
  b[8] = static_cast<EngUInt8>(text[7] - 'A');
}

char Stats::IsStatsGameOk(const StatsGame* g) {
  if (!g) return 0;
  if (g->year >= 2000 && g->month >= 1 && g->month <= 12 && g->day >= 1 && g->day <= 31 &&
      g->num_players >= 0 && g->num_players <= STATS_MAX_PLAYERS && g->hands_played >= 0 &&
      g->rules.game_length < 3)
    return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sg [%d %d %d] [%d %d %d].", static_cast<int>(g->year), g->month,
                g->day, g->num_players, g->hands_played, g->rules.game_length);
  return 0;
}

const StatsGame* Stats::GetStatsGame(int index, char must_exist) const {
  if (index < 0 || index >= GetNumStatsGames()) {
    if (must_exist) DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  return &m_games[index];
}

int Stats::DidPlayerWinOrLoseGame(const StatsGame* game, int seat) {
  if (!game || seat < 0 || seat >= game->num_players || game->num_players > STATS_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  int low = game->players[0].score, high = game->players[0].score;
  for (int i = 1; i < game->num_players; i++) {
    if (game->players[i].score < low) low = game->players[i].score;
    if (game->players[i].score > high) high = game->players[i].score;
  }
  int score = game->players[seat].score;
  if (score == low) return 1;
  if (score == high) return -1;
  return 0;
}

const ENG_CHAR* Stats::GetFilename() {
  UserClass* user = UserFromGame(m_game);
  if (!m_path || !user || !user->IsLoaded()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not loaded");
    return nullptr;
  }
  return UserGetUserFileName(user->GetInfo()->name, m_path, ".sta");
}

char Stats::CheckFileOk() {
  const ENG_CHAR* path = GetFilename();
  if (!path || !EngFileExists(path, 0)) return 0;
  json::Object doc;
  char ok = EngJsonReadCompressedAndEncryptedObjectFromFile(&doc, path);
  if (ok) {
    float version = 0;
    if (!EngJsonGetFloatFromObject(doc, "Version", &version) || !EngMiscFloatsAreNearlyEqual(version, kStatsVersion)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Got version %f not %f", version, kStatsVersion);
      ok = 0;
    }
  }
  if (ok) return 1;
  // A file that cannot be read is kept beside the new one rather than lost,
  // and every earlier copy set aside stays ("<file>.bad", ".bad.2", ...).
  char aside[STATS_PATH_SIZE + 16];
  char text[2 * STATS_PATH_SIZE + 200];
  if (EngFileSetAside(path, ".bad", aside, sizeof(aside))) {
    snprintf(text, sizeof(text),
             "Your statistics file could not be read. It was kept as\n%s\nand new statistics start with your next "
             "game.",
             aside);
  } else if (m_unreadable_told != path) {
    // Where it cannot be moved, no new file can be written beside it either.
    snprintf(text, sizeof(text), "Your statistics file\n%s\ncould not be read.", path);
    m_unreadable_told = path;
  } else {
    return 0;
  }
  EngMiscTellPlayer("Statistics Damaged", text);
  return 0;
}

char Stats::LoadGameType(int game_type, char keep, const ENG_CHAR* path, const void* data, euint data_size,
                         char* user_name) {
  std::vector<StatsGame> before;
  if (keep)
    before = m_games;
  else
    m_games.clear();
  m_filter = static_cast<EngInt8>(game_type);
  if (LoadGamesFromFile(game_type, path, data, data_size, user_name)) return 1;
  m_games.clear();
  if (keep) m_games = before;
  m_filter = -1;
  return 0;
}

namespace {

// Records are zero-filled before they are filled, so their bytes are their
// identity: the set holds indexes into the list and compares the records.
struct RecordBytesHash {
  const std::vector<StatsGame>* games;
  size_t operator()(size_t i) const {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(&(*games)[i]), sizeof(StatsGame)));
  }
};
struct RecordBytesEqual {
  const std::vector<StatsGame>* games;
  bool operator()(size_t a, size_t b) const { return memcmp(&(*games)[a], &(*games)[b], sizeof(StatsGame)) == 0; }
};
typedef std::unordered_set<size_t, RecordBytesHash, RecordBytesEqual> RecordSet;

}  // namespace

// Reads a member into an integer field; a missing member or one of another
// kind gives 0.
template <typename T>
static void ReadInt(const json::Object& o, const char* name, T* out) {
  eint v = 0;
  EngJsonGetEIntFromObjectElement(o, name, &v, 0);
  *out = static_cast<T>(v);
}

char Stats::LoadGamesFromFile(int game_type, const ENG_CHAR* path, const void* data, euint data_size,
                              char* user_name) {
  if (game_type < -1 || game_type >= STATS_NUM_GAME_TYPES) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  json::Object doc;
  if (data) {
    if (!EngJsonReadCompressedAndEncryptedObjectFromData(&doc, data, data_size)) return 0;
  } else {
    if (!path) path = GetFilename();
    if (!path || !EngFileExists(path, 0)) return 0;
    if (!EngJsonReadCompressedAndEncryptedObjectFromFile(&doc, path)) return 0;
  }
  try {
    float version = 0;
    EngJsonGetFloatFromObjectElement(doc, "Version", &version, 0);
    if (!EngMiscFloatsAreNearlyEqual(version, kStatsVersion)) {
      DebugNote(0, "Bad version %f (not %f).", version, kStatsVersion);
      return 0;
    }
    if (user_name) {
      user_name[0] = 0;
      const char* name = EngJsonGetStringFromObjectElement(doc, "User", 0);
      if (name) EngSafeStrcpy(user_name, name, STATS_NAME_SIZE);
    }
    if (!EngJsonDoesElementExistInObject(doc, "SGames", 0)) return 1;
    const json::Array& games = doc["SGames"];
    // A record already held (or met earlier in the file) is not added again;
    // the set keeps that check constant in time, as files hold many games.
    RecordSet held(m_games.size() + games.Size(), RecordBytesHash{&m_games}, RecordBytesEqual{&m_games});
    for (size_t i = 0; i < m_games.size(); i++) held.insert(i);
    unsigned repeated = 0;
    for (json::Array::const_iterator it = games.Begin(); it != games.End(); ++it) {
      const json::Object& o = *it;
      StatsGame g;
      memset(&g, 0, sizeof(g));
      eint date = 0;
      ReadInt(o, "Date", &date);
      DecodeDate(date, &g.year, &g.month, &g.day);
      ReadInt(o, "GT", &g.game_type);
      ReadInt(o, "NP", &g.num_players);
      ReadInt(o, "LP", &g.local_seat);
      ReadInt(o, "NHP", &g.hands_played);
      const char* gr = EngJsonGetStringFromObjectElement(o, "GR", 0);
      if (gr) DecodeRules(gr, &g.rules);
      if (g.num_players > STATS_MAX_PLAYERS) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players %d.", g.num_players);
        return 0;
      }
      if (EngJsonDoesElementExistInObject(o, "Players", 0)) {
        const json::Array& players = o["Players"];
        int n = 0;
        for (json::Array::const_iterator p = players.Begin(); p != players.End() && n < STATS_MAX_PLAYERS; ++p, ++n) {
          const json::Object& po = *p;
          StatsPlayer* sp = &g.players[n];
          ReadInt(po, "CPI", &sp->ai_index);
          ReadInt(po, "AIL", &sp->ai_level);
          const char* un = EngJsonGetStringFromObjectElement(po, "UN", 0);
          if (un) EngSafeStrcpy(sp->name, un, STATS_NAME_SIZE);
          ReadInt(po, "UID", &sp->user_id);
          ReadInt(po, "SC", &sp->score);
          ReadInt(po, "SM", &sp->moons);
        }
      }
      if (!IsStatsGameOk(&g)) continue;
      if (game_type != -1 && g.game_type != game_type) continue;
      m_games.push_back(g);
      if (!held.insert(m_games.size() - 1).second) {
        m_games.pop_back();
        repeated++;
      }
    }
    if (repeated) {
      DebugInfo("Have %u entries already [L:%u F:%u]", repeated, static_cast<unsigned>(m_games.size()),
                static_cast<unsigned>(games.Size()));
    }
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
  return 1;
}

void* Stats::SaveGamesToFileOrData(euint* size_out, const ENG_CHAR* path, const char* user_name) {
  if (m_games.empty()) return nullptr;
  json::Object doc;
  try {
    EngJsonAddFloatToObject(&doc, "Version", kStatsVersion);
    json::Array games;
    for (const StatsGame& g : m_games) {
      if (!IsStatsGameOk(&g)) continue;
      json::Object o;
      EngJsonAddInt32ToObject(&o, "Date", EncodeDate(g.year, g.month, g.day));
      EngJsonAddInt32ToObject(&o, "GT", g.game_type);
      EngJsonAddInt32ToObject(&o, "NP", g.num_players);
      EngJsonAddInt32ToObject(&o, "LP", g.local_seat);
      EngJsonAddInt32ToObject(&o, "NHP", g.hands_played);
      char gr[STATS_GR_LENGTH + 1];
      EncodeRules(&g.rules, gr);
      EngJsonAddStringToObject(&o, "GR", gr);
      json::Array players;
      for (int i = 0; i < g.num_players; i++) {
        const StatsPlayer& p = g.players[i];
        json::Object po;
        EngJsonAddInt32ToObject(&po, "CPI", p.ai_index);
        EngJsonAddInt32ToObject(&po, "AIL", p.ai_level);
        char name[STATS_NAME_SIZE];
        EngSafeStrcpy(name, p.name, sizeof(name));
        EngJsonAddStringToObject(&po, "UN", name);
        EngJsonAddInt32ToObject(&po, "UID", p.user_id);
        EngJsonAddInt32ToObject(&po, "SC", p.score);
        EngJsonAddInt32ToObject(&po, "SM", p.moons);
        players.Insert(std::move(po));
      }
      o["Players"] = std::move(players);
      games.Insert(std::move(o));
    }
    doc["SGames"] = std::move(games);
    if (user_name) EngJsonAddStringToObject(&doc, "User", user_name);
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return nullptr;
  }
  if (size_out) {
    *size_out = 0;
    return EngJsonWriteCompressedAndEncryptedObjectToData(doc, size_out);
  }
  if (!path) path = GetFilename();
  if (!path) return nullptr;
  // The writer replaces the file through a temporary one, so a failed write
  // keeps the old records.
  if (!EngJsonWriteCompressedAndEncryptedObjectToFile(doc, path)) return nullptr;
  return this;  // non-null for success; nothing to free
}

char Stats::SaveGamesToFile(const ENG_CHAR* path, const char* user_name) {
  if (m_games.empty()) return 1;
  return SaveGamesToFileOrData(nullptr, path, user_name) != nullptr;
}

void* Stats::SaveGamesToData(euint* size_out, const char* user_name) {
  if (!size_out) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  return SaveGamesToFileOrData(size_out, nullptr, user_name);
}

void Stats::DeleteAll() {
  Free();
  const ENG_CHAR* path = GetFilename();
  if (path) EngFileDeleteIfExists(path, 0);
}

char StatsIsUserLoaded(Game* game) {
  UserClass* user = UserFromGameIfAny(game);
  return user && user->IsLoaded();
}
