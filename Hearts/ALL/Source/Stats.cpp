#include "Stats.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngJsonStream.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscString.h"
#include "EngProgram.h"
#include "HeartsAwards.h"
#include "UserClass.h"

const float kStatsVersion = 2.2f;

enum { STATS_PATH_SIZE = USER_FILE_NAME_SIZE };

Stats::Stats(Game* game) : m_game(game), m_path(nullptr), m_filter(-1) {
  m_path = static_cast<ENG_CHAR*>(EngMalloc(STATS_PATH_SIZE, "Stats", 1));
  if (m_path) m_path[0] = 0;
}

// A load of the player's file on its worker. The worker writes the results
// and then done; the main thread reads them once it has joined the worker.
struct Stats::PlayerLoad {
  std::string path;
  std::atomic<int> percent{0};
  std::atomic<char> cancel{0};
  std::atomic<char> done{0};
  char read = 0;        // the file read whole, of the format's version
  char version_ok = 0;  // of the format's version: the games are those read whole
  EngFileStamp stamp;
  std::vector<StatsGame> games;
  std::thread thread;
};

Stats::~Stats() {
  // A load still running is stopped, unless games wait for it: those are
  // written first (the game is going, so nobody is told of the load).
  if (m_load && m_pending.empty()) m_load->cancel = 1;
  if (m_load) FinishPlayerLoad(0);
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

namespace {

// Reads a statistics document: its version, its owner's name and its games,
// each handed on as it is read. A record is read as the records of the
// document model were: a missing member or one of another kind leaves 0; a
// record, a player list or the list of games of another kind than the
// format's fails the whole reading ("Bad cast").
class StatsReader : public EngJsonEvents {
 public:
  // game: each record read, or null to read the version and the name only.
  // percent, when given, follows the reading (0 to 100).
  explicit StatsReader(std::function<char(StatsGame*)> game, std::atomic<int>* percent = nullptr)
      : game_(std::move(game)), percent_(percent) {}
  float version = 0;
  std::string user;

  void Progress(double done) override {
    if (percent_) percent_->store(static_cast<int>(done * 100.0), std::memory_order_relaxed);
  }

  char StartObject() override {
    if (!Expect(kObject)) return 0;
    if (depth_ == 0) {
      Enter(kRoot);
    } else if (Top() == kGames) {
      memset(&game_record_, 0, sizeof(game_record_));
      players_ = 0;
      Enter(kGame);
    } else if (Top() == kPlayers) {
      Enter(players_ < STATS_MAX_PLAYERS ? kPlayer : kSkip);
    } else {
      Enter(kSkip);
    }
    return 1;
  }
  char EndObject() override {
    const Place place = Top();
    Leave();
    if (place == kPlayer) players_++;
    if (place != kGame || !game_) return 1;
    if (game_record_.num_players > STATS_MAX_PLAYERS) {
      DebugErrorAlt("Stats::LoadGamesFromFile", "Bad num players %d.", game_record_.num_players);
      return 0;
    }
    return game_(&game_record_);
  }
  char StartArray() override {
    if (!Expect(kArray)) return 0;
    Enter(depth_ > 0 && Top() == kRoot && key_ == "SGames" ? kGames
          : depth_ > 0 && Top() == kGame && key_ == "Players" ? kPlayers
                                                                 : kSkip);
    return 1;
  }
  char EndArray() override {
    Leave();
    return 1;
  }
  char Key(const std::string& name) override {
    key_ = name;
    return 1;
  }
  char String(const std::string& text) override {
    if (!Expect(kString)) return 0;
    if (Top() == kRoot && key_ == "User") user = text;
    if (Top() == kGame && key_ == "GR") Stats::DecodeRules(text.c_str(), &game_record_.rules);
    if (Top() == kPlayer && key_ == "UN") EngSafeStrcpy(Player()->name, text.c_str(), STATS_NAME_SIZE);
    return 1;
  }
  char Number(double value) override {
    if (!Expect(kNumber)) return 0;
    const EngInt32 v = EngJsonNumberToInt32(value);
    if (Top() == kRoot && key_ == "Version") {
      version = static_cast<float>(value);
    } else if (Top() == kGame) {
      StatsGame& g = game_record_;
      if (key_ == "Date") Stats::DecodeDate(v, &g.year, &g.month, &g.day);
      if (key_ == "GT") g.game_type = static_cast<EngInt8>(v);
      if (key_ == "NP") g.num_players = static_cast<EngInt8>(v);
      if (key_ == "LP") g.local_seat = static_cast<EngInt8>(v);
      if (key_ == "NHP") g.hands_played = static_cast<EngInt16>(v);
    } else if (Top() == kPlayer) {
      StatsPlayer* p = Player();
      if (key_ == "CPI") p->ai_index = static_cast<EngInt8>(v);
      if (key_ == "AIL") p->ai_level = static_cast<EngInt8>(v);
      if (key_ == "UID") p->user_id = static_cast<EngUInt16>(v);
      if (key_ == "SC") p->score = static_cast<EngInt16>(v);
      if (key_ == "SM") p->moons = static_cast<EngUInt8>(v);
    }
    return 1;
  }
  char Boolean(char) override { return Expect(kOther); }
  char Null() override { return Expect(kOther); }

 private:
  enum Place { kRoot, kGames, kGame, kPlayers, kPlayer, kSkip };
  enum Kind { kObject, kArray, kString, kNumber, kOther };

  Place Top() const { return depth_ > kDepth ? kSkip : places_[depth_ - 1]; }
  void Enter(Place p) {
    if (depth_ < kDepth) places_[depth_] = p;
    depth_++;
  }
  void Leave() {
    if (depth_ > 0) depth_--;
  }
  // The value's kind where the format fixes it: the root an object, the
  // games and a game's players arrays, each game and player an object.
  char Expect(Kind kind) {
    if (depth_ == 0) return kind == kObject ? 1 : BadCast();
    if (depth_ > kDepth) return 1;
    const Place top = Top();
    if (top == kRoot && key_ == "SGames" && kind != kArray) return BadCast();
    if (top == kGame && key_ == "Players" && kind != kArray) return BadCast();
    if ((top == kGames || (top == kPlayers && players_ < STATS_MAX_PLAYERS)) && kind != kObject) return BadCast();
    return 1;
  }
  char BadCast() {
    DebugErrorAlt("Stats::LoadGamesFromFile", "json::Exception <%s>", "Bad cast");
    return 0;
  }
  StatsPlayer* Player() { return &game_record_.players[players_]; }

  static const int kDepth = 8;  // the format's own depth; deeper is skipped
  std::function<char(StatsGame*)> game_;
  std::atomic<int>* percent_;
  Place places_[kDepth] = {};
  int depth_ = 0;
  std::string key_;
  StatsGame game_record_ = {};
  int players_ = 0;
};

// The JSON text of one record, the members in the format's order.
std::string RecordText(const StatsGame& g) {
  char gr[STATS_GR_LENGTH + 1];
  Stats::EncodeRules(&g.rules, gr);
  char head[160];
  snprintf(head, sizeof(head), "{\"Date\":%d,\"GT\":%d,\"NP\":%d,\"LP\":%d,\"NHP\":%d,\"GR\":",
           static_cast<int>(Stats::EncodeDate(g.year, g.month, g.day)), g.game_type, g.num_players, g.local_seat,
           g.hands_played);
  // The rules' letters are engine text like the names: a rules byte far from
  // the usual values makes a quote, a backslash or a Latin-1 letter, which
  // the text must carry as the file read it.
  std::string text = head + EngJsonStreamQuote(gr) + ",\"Players\":[";
  for (int i = 0; i < g.num_players; i++) {
    const StatsPlayer& p = g.players[i];
    char name[STATS_NAME_SIZE];
    EngSafeStrcpy(name, p.name, sizeof(name));
    char player[96];
    snprintf(player, sizeof(player), "%s{\"CPI\":%d,\"AIL\":%d,\"UN\":", i ? "," : "", p.ai_index, p.ai_level);
    text += player;
    text += EngJsonStreamQuote(name);
    snprintf(player, sizeof(player), ",\"UID\":%u,\"SC\":%d,\"SM\":%u}", p.user_id, p.score, p.moons);
    text += player;
  }
  return text + "]}";
}

const char* const kDocumentStart = "{\"Version\":2.2,\"SGames\":[";
// The close of the player's own file, before which a game is added.
const char* const kDocumentClose = "]}";

}  // namespace

static void* WriteRecords(const std::vector<StatsGame>& games, euint* size_out, const ENG_CHAR* path,
                          const char* user_name);

char Stats::CheckFileOk() {
  const ENG_CHAR* path = GetFilename();
  if (!path) return 0;
  if (!EngFileExists(path, 0)) return 0;
  // Read through without keeping anything: only the version matters here.
  StatsReader reader(nullptr);
  char ok = EngJsonStreamReadFile(path, &reader);
  if (ok && !EngMiscFloatsAreNearlyEqual(reader.version, kStatsVersion)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got version %f not %f", reader.version, kStatsVersion);
    ok = 0;
  }
  if (ok) return 1;
  SetAsideUnreadable(path);
  return 0;
}

char Stats::SetAsideUnreadable(const ENG_CHAR* path, const std::vector<StatsGame>& kept) {
  // A file that cannot be read is kept beside the new one rather than lost,
  // and every earlier copy set aside stays ("<file>.bad", ".bad.2", ...).
  // The games that read whole before the damage start the new file.
  char aside[STATS_PATH_SIZE + 16];
  char text[2 * STATS_PATH_SIZE + 200];
  if (EngFileSetAside(path, ".bad", aside, sizeof(aside))) {
    if (m_whole_path == path) m_whole_path.clear();
    const size_t n = kept.size();
    if (n && WriteRecords(kept, nullptr, path, nullptr)) {
      RememberWhole(path);
      DebugInfo("Stats> Kept %u games read before the damage of <%s>.", static_cast<unsigned>(n), aside);
      snprintf(text, sizeof(text),
               "Your statistics file could not be read to its end. The %u game%s before the damage %s kept; the "
               "whole file was kept as\n%s",
               static_cast<unsigned>(n), n == 1 ? "" : "s", n == 1 ? "was" : "were", aside);
    } else {
      if (n) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write the %u games kept to <%s>.", static_cast<unsigned>(n), path);
      snprintf(text, sizeof(text),
               "Your statistics file could not be read. It was kept as\n%s\nand new statistics start with your next "
               "game.",
               aside);
    }
    EngMiscTellPlayer("Statistics Damaged", text);
    return 1;
  }
  const int error = errno;
  if (m_unreadable_told != path) {
    // Where it cannot be moved, no new file can be written beside it either.
    snprintf(text, sizeof(text), "Your statistics file\n%s\ncould not be read.", path);
    m_unreadable_told = path;
    EngMiscTellPlayer("Statistics Damaged", text);
  }
  errno = error;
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

// Reads the records of one game type (-1 all) of a document, from data or
// else the file at path, into games after those it holds: each valid record
// once (one already held, or met earlier in the document, is not added
// again). The owner's name goes to user_name when given; percent follows the
// reading, and a cancel set stops it (a failure). 0 for a document that
// does not read whole or is of another version. version_ok, when given, says
// whether the document's version was read and is the format's: then the
// records added to games before a failure are those that read whole before
// the damage.
char ReadRecords(int game_type, const ENG_CHAR* path, const void* data, euint data_size,
                 std::vector<StatsGame>* games, char* user_name, std::atomic<int>* percent = nullptr,
                 const std::atomic<char>* cancel = nullptr, char* version_ok = nullptr) {
  // The set keeps the check constant in time, as files hold many games.
  RecordSet held(games->size() + 64, RecordBytesHash{games}, RecordBytesEqual{games});
  for (size_t i = 0; i < games->size(); i++) held.insert(i);
  unsigned repeated = 0, in_file = 0;
  StatsReader reader(
      [&](StatsGame* g) -> char {
        if (cancel && cancel->load(std::memory_order_relaxed)) return 0;
        in_file++;
        if (!Stats::IsStatsGameOk(g)) return 1;
        if (game_type != -1 && g->game_type != game_type) return 1;
        games->push_back(*g);
        if (!held.insert(games->size() - 1).second) {
          games->pop_back();
          repeated++;
        }
        return 1;
      },
      percent);
  const char read = data ? EngJsonStreamReadData(data, data_size, &reader) : EngJsonStreamReadFile(path, &reader);
  if (version_ok) *version_ok = EngMiscFloatsAreNearlyEqual(reader.version, kStatsVersion) ? 1 : 0;
  if (!read) return 0;
  if (!EngMiscFloatsAreNearlyEqual(reader.version, kStatsVersion)) {
    DebugNote(0, "Bad version %f (not %f).", reader.version, kStatsVersion);
    return 0;
  }
  if (user_name) EngSafeStrcpy(user_name, reader.user.c_str(), STATS_NAME_SIZE);
  if (repeated) {
    DebugInfo("Have %u entries already [L:%u F:%u]", repeated, static_cast<unsigned>(games->size()), in_file);
  }
  return 1;
}

}  // namespace

char Stats::LoadGamesFromFile(int game_type, const ENG_CHAR* path, const void* data, euint data_size,
                              char* user_name) {
  if (game_type < -1 || game_type >= STATS_NUM_GAME_TYPES) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (data) return ReadRecords(game_type, nullptr, data, data_size, &m_games, user_name);
  if (!path) path = GetFilename();
  if (!path || !EngFileExists(path, 0)) return 0;
  const std::string file = path;  // GetFilename's buffer is used again
  // The player's own file is not read while the load reads it.
  if (m_load) FinishPlayerLoad();
  EngFileStamp stamp;
  EngFileGetStamp(file.c_str(), &stamp);
  if (!ReadRecords(game_type, file.c_str(), nullptr, 0, &m_games, user_name)) return 0;
  // The file read whole: a game may be added at its end (AddGameToFile).
  m_whole_path = file;
  m_whole_stamp = stamp;
  m_whole_exists = 1;
  return 1;
}

// Writes the records as the format's document: into new memory when
// size_out is given, else to path (through a temporary file). The valid
// records only; without one nothing is written (null).
static void* WriteRecords(const std::vector<StatsGame>& games, euint* size_out, const ENG_CHAR* path,
                          const char* user_name) {
  EngJsonStreamWriter writer;
  if (!writer.Add(kDocumentStart)) return nullptr;
  size_t written = 0;
  for (const StatsGame& g : games) {
    if (!Stats::IsStatsGameOk(&g)) continue;
    if (!writer.Add((written++ ? "," : "") + RecordText(g))) return nullptr;
  }
  if (!written) return nullptr;
  const std::string close = user_name ? std::string("],\"User\":") + EngJsonStreamQuote(user_name) + "}" : kDocumentClose;
  if (size_out) return writer.Finish(close.c_str(), size_out);
  // The writer replaces the file through a temporary one, so a failed write
  // keeps the old records.
  static char done;
  return writer.FinishToFile(path, close.c_str()) ? &done : nullptr;  // non-null for success; nothing to free
}

void* Stats::SaveGamesToFileOrData(euint* size_out, const ENG_CHAR* path, const char* user_name) {
  if (m_games.empty()) return nullptr;
  if (size_out) *size_out = 0;
  const char own = !size_out && !path;
  if (own) path = GetFilename();
  if (!size_out && !path) return nullptr;
  if (size_out) return WriteRecords(m_games, size_out, path, user_name);
  const std::string target = path;
  if (m_load) FinishPlayerLoad();
  m_generation++;
  void* done = WriteRecords(m_games, nullptr, target.c_str(), user_name);
  if (done) RememberWhole(target);
  if (done && own) {
    // The player's file holds the list now: so do the player's records.
    m_player_games.clear();
    for (const StatsGame& g : m_games) {
      if (IsStatsGameOk(&g)) m_player_games.push_back(g);
    }
    m_player_path = target;
    m_player_loaded = 1;
  }
  return done;
}

char Stats::IsKnownWhole(const std::string& path, std::vector<StatsGame>* kept) {
  EngFileStamp now;
  if (!EngFileGetStamp(path.c_str(), &now)) return 1;  // missing: a new file starts
  if (m_whole_exists && path == m_whole_path && now == m_whole_stamp) return 1;
  // Not read here yet (or changed since): read whole once.
  std::vector<StatsGame> games;
  char version_ok = 0;
  if (!ReadRecords(-1, path.c_str(), nullptr, 0, &games, nullptr, nullptr, nullptr, &version_ok)) {
    if (kept && version_ok) *kept = std::move(games);
    return 0;
  }
  m_whole_path = path;
  m_whole_stamp = now;
  m_whole_exists = 1;
  return 1;
}

void Stats::RememberWhole(const std::string& path) {
  m_whole_path = path;
  m_whole_exists = EngFileGetStamp(path.c_str(), &m_whole_stamp);
}

char Stats::AddGameToFile(const StatsGame& game, const ENG_CHAR* path_in) {
  if (!IsStatsGameOk(&game)) return 0;
  if (!path_in) path_in = GetFilename();
  if (!path_in) return 0;
  const std::string path = path_in;
  if (m_load && path == m_load->path) FinishPlayerLoad();
  m_generation++;
  // A file that did not read whole would take the game at its end and stay
  // unreadable: it is set aside, and a new file starts with the games that
  // read whole before its damage and the game.
  std::vector<StatsGame> kept;
  if (!IsKnownWhole(path, &kept) && !SetAsideUnreadable(path.c_str(), kept)) return 0;
  char ok = 0;
  if (!EngFileExists(path.c_str(), 0)) {
    ok = WriteRecords({game}, nullptr, path.c_str(), nullptr) != nullptr;
  } else if (EngJsonStreamInsertBeforeClose(path.c_str(), kDocumentClose, "," + RecordText(game))) {
    // Added before the document's close: the file's end alone is rewritten.
    ok = 1;
  } else if (errno != 0) {
    return 0;  // it could not be written; the file is as it was
  } else {
    // A file of the older form is read once and written whole in the form
    // that takes games at its end.
    DebugInfo("Stats> Writing <%s> in the form that takes a game at its end.", path.c_str());
    std::vector<StatsGame> games;
    if (!ReadRecords(-1, path.c_str(), nullptr, 0, &games, nullptr)) return 0;
    games.push_back(game);
    ok = WriteRecords(games, nullptr, path.c_str(), nullptr) != nullptr;
  }
  if (ok) RememberWhole(path);
  return ok;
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
  if (m_load) FinishPlayerLoad();
  m_generation++;
  m_player_games.clear();
  const ENG_CHAR* path = GetFilename();
  if (path) EngFileDeleteIfExists(path, 0);
}

char StatsIsUserLoaded(Game* game) {
  UserClass* user = UserFromGameIfAny(game);
  return user && user->IsLoaded();
}

// ---------------------------------------------------------------------------
// The player's file, read whole in the background

namespace {
std::atomic<void (*)()> load_start_hook{nullptr};
}  // namespace

void Stats::SetPlayerLoadStartHook(void (*hook)()) { load_start_hook = hook; }

void Stats::RunPlayerLoad(void* data) {
  PlayerLoad* load = static_cast<PlayerLoad*>(data);
  // The load gives way to the window's thread on a busy processor: the
  // menus keep their frames while it reads (a thread's own niceness).
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10) != 0) {
    DebugInfo("Stats> The load runs at the window's priority.");
  }
  if (void (*hook)() = load_start_hook.load()) hook();
  EngFileGetStamp(load->path.c_str(), &load->stamp);
  load->read = ReadRecords(-1, load->path.c_str(), nullptr, 0, &load->games, nullptr, &load->percent, &load->cancel,
                           &load->version_ok);
  load->done.store(1, std::memory_order_release);
  // A resting main loop takes the result at once.
  EngMainWakeForTick();
}

void Stats::StartPlayerLoad() {
  if (m_load) {
    // Another player's load (or this one's again): the games that ended
    // meanwhile are written to their own file first.
    if (m_pending.empty()) m_load->cancel = 1;
    FinishPlayerLoad(0);
  }
  m_player_loaded = 0;
  m_player_games.clear();
  m_player_games.shrink_to_fit();
  const ENG_CHAR* path = GetFilename();
  if (!path) return;
  m_player_path = path;
  if (!EngFileExists(path, 0)) {
    m_player_loaded = 1;  // a new player: the next game makes the file
    return;
  }
  std::unique_ptr<PlayerLoad> load(new PlayerLoad);
  load->path = path;
  try {
    load->thread = std::thread(RunPlayerLoad, load.get());
  } catch (const std::system_error& e) {
    // Without a worker the file is read here, as before there was one.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create thread (%s)", e.what());
    RunPlayerLoad(load.get());
  }
  m_load = std::move(load);
  m_shown_percent = -1;
  if (!m_load->thread.joinable()) TakePlayerLoad(1);
}

int Stats::GetPlayerLoadPercent() const {
  if (!m_load) return 100;
  const int percent = m_load->percent.load(std::memory_order_relaxed);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

char Stats::TickPlayerLoad() {
  if (!m_load) return 0;
  if (!m_load->done.load(std::memory_order_acquire)) {
    // The progress shown moves on ten times a second.
    EngMainTickNeededBy(eng_main_current_time + 0.1);
    return 0;
  }
  TakePlayerLoad(1);
  return 1;
}

void Stats::FinishPlayerLoad(char tell_awards) {
  if (!m_load) return;
  TakePlayerLoad(tell_awards);
}

void Stats::TakePlayerLoad(char tell_awards) {
  std::unique_ptr<PlayerLoad> load = std::move(m_load);
  if (load->thread.joinable()) load->thread.join();  // at once when done is set
  std::vector<StatsGame> pending = std::move(m_pending);
  m_pending.clear();
  if (load->cancel && pending.empty()) return;
  m_player_path = load->path;
  m_player_games = std::move(load->games);
  if (load->read) {
    m_whole_path = load->path;
    m_whole_stamp = load->stamp;
    m_whole_exists = 1;
  } else {
    // Of a file that did not read whole, the games that read whole before
    // the damage are kept: they make the new file, and the whole file is
    // set aside. Nothing is kept of a file whose version was not read.
    if (!load->version_ok) m_player_games.clear();
    if (EngFileExists(load->path.c_str(), 0)) SetAsideUnreadable(load->path.c_str(), m_player_games);
  }
  m_player_loaded = 1;
  for (const StatsGame& game : pending) {
    if (!AddGameToFile(game, load->path.c_str())) {
      EngMiscTellPlayerNotSaved("Statistics Not Saved", "This game's statistics", errno);
    }
    m_player_games.push_back(game);
  }
  m_generation++;  // the records the awards count from are new
  DebugInfo("Stats> Loaded %u games of <%s>.", static_cast<unsigned>(m_player_games.size()), load->path.c_str());
  if (tell_awards && m_awards) m_awards->PlayerStatsLoaded();
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

char Stats::IsLoadRunningFor(const std::string& path) const {
  return m_load && !m_load->done.load(std::memory_order_acquire) && m_load->path == path;
}

const std::vector<StatsGame>* Stats::GetPlayerGames() {
  if (m_load || !m_player_loaded) return nullptr;
  return &m_player_games;
}

void Stats::AddToPlayerGames(const std::string& path, const StatsGame& game) {
  if (m_player_loaded && !m_load && path == m_player_path) m_player_games.push_back(game);
}
