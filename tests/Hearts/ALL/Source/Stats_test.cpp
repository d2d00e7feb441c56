#include "Stats.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EngEncryption.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngSettings.h"
#include "EngTestFiles.h"
#include "EngZlibUtils.h"
#include "UserClass.h"
#include "../../../Multi_Engine/Modules/ModulesTestFolder.h"

namespace {

StatsGame MakeGame(EngUInt32 year, int month, int day, std::initializer_list<int> scores, int type = 0) {
  StatsGame g;
  memset(&g, 0, sizeof(g));
  g.year = year;
  g.month = static_cast<EngInt8>(month);
  g.day = static_cast<EngInt8>(day);
  g.game_type = static_cast<EngInt8>(type);
  g.num_players = static_cast<EngInt8>(scores.size());
  g.local_seat = 0;
  g.hands_played = 7;
  RulesSetDefaultRules(&g.rules);
  g.rules.starter = 0;  // not stored in the file
  int i = 0;
  for (int s : scores) {
    StatsPlayer* p = &g.players[i];
    snprintf(p->name, sizeof(p->name), "Player %d", i);
    p->ai_index = static_cast<EngInt8>(i);
    p->ai_level = 2;
    p->user_id = static_cast<EngUInt16>(100 + i);
    p->score = static_cast<EngInt16>(s);
    p->moons = static_cast<EngUInt8>(i == 1);
    i++;
  }
  return g;
}

// Packs a hand-made document the way the statistics file is stored.
std::string PackDocument(const json::Object& doc) {
  euint size = 0;
  unsigned char* data = EngJsonWriteCompressedAndEncryptedObjectToData(doc, &size);
  std::string out(reinterpret_cast<char*>(data), size);
  EngFree(data, 1, "test");
  return out;
}

}  // namespace

TEST(Stats, DateAndRulesEncodings) {
  EXPECT_EQ(Stats::EncodeDate(2026, 3, 2), 2026 * 416 + 3 * 32 + 2);
  EngUInt32 y;
  EngInt8 m, d;
  Stats::DecodeDate(2026 * 416 + 3 * 32 + 2, &y, &m, &d);
  EXPECT_EQ(y, 2026u);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 2);

  GameRules r;
  memset(&r, 0, sizeof(r));
  const EngUInt8 bytes[9] = {1, 1, 1, 0, 2, 0, 1, 2, 0};
  memcpy(&r, bytes, 9);
  char gr[STATS_GR_LENGTH + 1];
  Stats::EncodeRules(&r, gr);
  EXPECT_STREQ(gr, "BBBACACAXXXXXXXXX");
  GameRules back;
  Stats::DecodeRules(gr, &back);
  const EngUInt8 expect[9] = {1, 1, 1, 0, 2, 0, 0, 2, 0};  // byte 6 is not stored
  EXPECT_EQ(memcmp(&back, expect, 9), 0);
}

TEST(Stats, WinOrLoseTable) {
  StatsGame g = MakeGame(2026, 1, 1, {40, 40, 75, 90});
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 0), 1);
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 1), 1);
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 2), 0);
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 3), -1);
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(&g, 4), 0);
  EXPECT_EQ(Stats::DidPlayerWinOrLoseGame(nullptr, 0), 0);
}

TEST(Stats, RoundTripKeepsEveryFieldAndSkipsDuplicates) {
  Stats out(nullptr);
  out.AddStatsGame(MakeGame(2026, 3, 2, {40, 40, 75, 90}));
  out.AddStatsGame(MakeGame(2025, 12, 31, {10, 20, 30}, 2));
  euint size = 0;
  void* data = out.SaveGamesToData(&size, "Bob");
  ASSERT_NE(data, nullptr);
  ASSERT_GT(size, 0u);

  Stats in(nullptr);
  char user[STATS_NAME_SIZE] = "x";
  ASSERT_TRUE(in.LoadGameType(-1, 0, nullptr, data, size, user));
  EXPECT_STREQ(user, "Bob");
  ASSERT_EQ(in.GetNumStatsGames(), 2);
  for (int i = 0; i < 2; i++)
    EXPECT_EQ(memcmp(in.GetStatsGame(i, 1), out.GetStatsGame(i, 1), sizeof(StatsGame)), 0) << i;

  // The same export loaded again with keep adds nothing.
  LogReset();
  ASSERT_TRUE(in.LoadGameType(-1, 1, nullptr, data, size, nullptr));
  EXPECT_EQ(in.GetNumStatsGames(), 2);
  EXPECT_TRUE(LogContains("Have 2 entries already"));

  // A type filter keeps only that type.
  Stats typed(nullptr);
  ASSERT_TRUE(typed.LoadGameType(2, 0, nullptr, data, size, nullptr));
  ASSERT_EQ(typed.GetNumStatsGames(), 1);
  EXPECT_EQ(typed.GetStatsGame(0, 1)->year, 2025u);
  EXPECT_EQ(typed.GetGameTypeFilter(), 2);
  EngFree(data, 1, "test");
}

// A file of many records, each twice, and a list that already holds some:
// every record is kept once, in file order, and the repeats are logged once.
TEST(Stats, ManyRecordsAreKeptOnceAndRepeatsLoggedOnce) {
  Stats out(nullptr);
  const int distinct = 400;
  for (int copy = 0; copy < 2; copy++) {
    for (int i = 0; i < distinct; i++) {
      StatsGame g = MakeGame(2000 + i / 40, 1 + i % 12, 1 + (i / 12) % 25, {i % 100, 26, 52, 78});
      out.AddStatsGame(g);
    }
  }
  euint size = 0;
  void* data = out.SaveGamesToData(&size, "Bob");
  ASSERT_NE(data, nullptr);
  Stats in(nullptr);
  in.AddStatsGame(*out.GetStatsGame(5, 1));
  in.AddStatsGame(MakeGame(2030, 1, 1, {1, 2, 3}));
  LogReset();
  ASSERT_TRUE(in.LoadGameType(-1, 1, nullptr, data, size, nullptr));
  EngFree(data, 1, "test");
  ASSERT_EQ(in.GetNumStatsGames(), distinct + 1);
  EXPECT_EQ(memcmp(in.GetStatsGame(2, 1), out.GetStatsGame(0, 1), sizeof(StatsGame)), 0);
  EXPECT_EQ(memcmp(in.GetStatsGame(distinct, 1), out.GetStatsGame(distinct - 1, 1), sizeof(StatsGame)), 0);
  EXPECT_EQ(LogCount("entries already"), 1);
  EXPECT_TRUE(LogContains("Have 401 entries already"));
}

TEST(Stats, FileRoundTripAndEmptyList) {
  ASSERT_TRUE(EngEncryptionInit(
      EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  TempDir dir;
  std::string path = dir / "Bob.sta";
  Stats empty(nullptr);
  EXPECT_TRUE(empty.SaveGamesToFile(path.c_str(), nullptr));  // nothing to write
  EXPECT_FALSE(FileExistsAt(path));

  Stats out(nullptr);
  out.AddStatsGame(MakeGame(2026, 6, 15, {26, 0, 0, 0}));
  ASSERT_TRUE(out.SaveGamesToFile(path.c_str(), nullptr));
  Stats in(nullptr);
  ASSERT_TRUE(in.LoadGameType(-1, 0, path.c_str()));
  ASSERT_EQ(in.GetNumStatsGames(), 1);
  EXPECT_EQ(memcmp(in.GetStatsGame(0, 1), out.GetStatsGame(0, 1), sizeof(StatsGame)), 0);
}

TEST(Stats, InvalidRecordsAreSkippedAndBadFilesRefused) {
  Stats out(nullptr);
  out.AddStatsGame(MakeGame(1999, 3, 2, {1, 2, 3}));  // before 2000
  out.AddStatsGame(MakeGame(2026, 3, 2, {1, 2, 3}));
  LogReset();
  euint size = 0;
  void* data = out.SaveGamesToData(&size, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(LogContains("Invalid sg [1999 3 2] [3 7 "));
  Stats in(nullptr);
  ASSERT_TRUE(in.LoadGameType(-1, 0, nullptr, data, size));
  EXPECT_EQ(in.GetNumStatsGames(), 1);
  EngFree(data, 1, "test");

  // More than five players fails the whole load; with keep the list held
  // before survives.
  json::Object doc;
  EngJsonAddFloatToObject(&doc, "Version", 2.2f);
  json::Array games;
  json::Object g;
  EngJsonAddInt32ToObject(&g, "Date", Stats::EncodeDate(2026, 1, 1));
  EngJsonAddInt32ToObject(&g, "NP", 6);
  games.Insert(g);
  doc["SGames"] = games;
  std::string bad = PackDocument(doc);
  LogReset();
  EXPECT_FALSE(in.LoadGameType(-1, 1, nullptr, bad.data(), static_cast<euint>(bad.size())));
  EXPECT_TRUE(LogContains("Bad num players 6."));
  EXPECT_EQ(in.GetNumStatsGames(), 1);
  EXPECT_EQ(in.GetGameTypeFilter(), -1);
  EXPECT_FALSE(in.LoadGameType(-1, 0, nullptr, bad.data(), static_cast<euint>(bad.size())));
  EXPECT_EQ(in.GetNumStatsGames(), 0);

  // Another version is refused; garbage is refused.
  json::Object v;
  EngJsonAddFloatToObject(&v, "Version", 2.1f);
  std::string old = PackDocument(v);
  LogReset();
  EXPECT_FALSE(in.LoadGameType(-1, 0, nullptr, old.data(), static_cast<euint>(old.size())));
  EXPECT_TRUE(LogContains("Bad version"));
  const char junk[] = "not a statistics file at all";
  EXPECT_FALSE(in.LoadGameType(-1, 0, nullptr, junk, sizeof(junk)));
  EXPECT_FALSE(in.LoadGameType(7, 0, nullptr, junk, sizeof(junk)));
}

// The player's own file: a damaged one is set aside beside the new one, never
// silently lost.
class StatsPlayerFileTest : public ModulesDataFolderTest {
 protected:
  // "Ann" made as the game's player, with her folder.
  void MakeAnn() {
    user_.reset(new UserClass(game_, "Hearts", 0, USER_FILE_ENCRYPTED));
    UserClassSetGameUser(game_, user_.get(), nullptr);
    ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
    MakeDirs(Users(""));
  }
  void TearDown() override {
    UserClassSetGameUser(nullptr, nullptr, nullptr);
    user_.reset();
    ModulesDataFolderTest::TearDown();
  }

  int token_ = 0;
  Game* game_ = reinterpret_cast<Game*>(&token_);
  std::unique_ptr<UserClass> user_;
};

TEST_F(StatsPlayerFileTest, DamagedFileIsSetAsideAndANewOneStarts) {
  ASSERT_NO_FATAL_FAILURE(MakeAnn());
  Game* game = game_;

  Stats stats(game);
  ASSERT_NE(stats.GetFilename(), nullptr);
  EXPECT_EQ(std::string(stats.GetFilename()), Users("Ann.sta"));
  EXPECT_FALSE(stats.CheckFileOk());  // missing

  WriteFileBytes(Users("Ann.sta"), "damaged statistics");
  EXPECT_FALSE(stats.CheckFileOk());
  EXPECT_FALSE(FileExistsAt(Users("Ann.sta")));
  EXPECT_EQ(ReadFileBytes(Users("Ann.sta.bad")), "damaged statistics");

  stats.AddStatsGame(MakeGame(2026, 2, 3, {1, 2, 3, 4}));
  ASSERT_TRUE(stats.SaveGamesToFile(nullptr, nullptr));
  EXPECT_TRUE(stats.CheckFileOk());
  Stats again(game);
  ASSERT_TRUE(again.LoadGameType(-1, 0));
  EXPECT_EQ(again.GetNumStatsGames(), 1);

  again.DeleteAll();
  EXPECT_FALSE(FileExistsAt(Users("Ann.sta")));
  EXPECT_TRUE(FileExistsAt(Users("Ann.sta.bad")));

  // A second damaged file keeps the copy of the first; the player is told
  // each time what happened and where the copy is.
  WriteFileBytes(Users("Ann.sta"), "damaged again");
  EXPECT_FALSE(stats.CheckFileOk());
  EXPECT_EQ(ReadFileBytes(Users("Ann.sta.bad")), "damaged statistics");
  EXPECT_EQ(ReadFileBytes(Users("Ann.sta.bad.2")), "damaged again");
  char title[128], text[1024];
  for (const char* copy : {"Ann.sta.bad", "Ann.sta.bad.2"}) {
    ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text))) << copy;
    EXPECT_STREQ(title, "Statistics Damaged");
    EXPECT_NE(std::string(text).find(Users(copy) + "\n"), std::string::npos) << text;
  }
  EXPECT_FALSE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
}

namespace {

// One record as the document model holds it.
json::Object RecordObject(const StatsGame& g) {
  json::Object o;
    EngJsonAddInt32ToObject(&o, "Date", Stats::EncodeDate(g.year, g.month, g.day));
    EngJsonAddInt32ToObject(&o, "GT", g.game_type);
    EngJsonAddInt32ToObject(&o, "NP", g.num_players);
    EngJsonAddInt32ToObject(&o, "LP", g.local_seat);
    EngJsonAddInt32ToObject(&o, "NHP", g.hands_played);
    char gr[STATS_GR_LENGTH + 1];
    Stats::EncodeRules(&g.rules, gr);
    EngJsonAddStringToObject(&o, "GR", gr);
    json::Array players;
    for (int i = 0; i < g.num_players; i++) {
      json::Object p;
      EngJsonAddInt32ToObject(&p, "CPI", g.players[i].ai_index);
      EngJsonAddInt32ToObject(&p, "AIL", g.players[i].ai_level);
      EngJsonAddStringToObject(&p, "UN", g.players[i].name);
      EngJsonAddInt32ToObject(&p, "UID", g.players[i].user_id);
      EngJsonAddInt32ToObject(&p, "SC", g.players[i].score);
      EngJsonAddInt32ToObject(&p, "SM", g.players[i].moons);
      players.Insert(std::move(p));
    }
    o["Players"] = std::move(players);
  return o;
}

// A statistics file as the document model wrote it before games were added
// at the end: the same members, in one deflate pass.
void WriteOlderForm(const std::string& path, const std::vector<StatsGame>& games) {
  json::Object doc;
  EngJsonAddFloatToObject(&doc, "Version", 2.2f);
  json::Array list;
  for (const StatsGame& g : games) list.Insert(RecordObject(g));
  doc["SGames"] = std::move(list);
  ASSERT_TRUE(EngJsonWriteCompressedAndEncryptedObjectToFile(doc, path.c_str()));
}

void ExpectGames(const std::string& path, const std::vector<StatsGame>& games) {
  Stats in(nullptr);
  ASSERT_TRUE(in.LoadGameType(-1, 0, path.c_str()));
  ASSERT_EQ(in.GetNumStatsGames(), static_cast<int>(games.size()));
  for (size_t i = 0; i < games.size(); i++) {
    EXPECT_EQ(memcmp(in.GetStatsGame(static_cast<int>(i), 1), &games[i], sizeof(StatsGame)), 0) << i;
  }
}

}  // namespace

// A game's end adds its record at the file's end: a file of the older form
// is read and written whole once, after that only the end changes, and the
// file stays the format's document that any reader of it reads.
TEST(Stats, AGameIsAddedAtTheFilesEndAndAnOlderFileIsTakenOver) {
  ASSERT_TRUE(EngEncryptionInit(
      EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  TempDir dir;
  const std::string path = dir / "Zoe.sta";
  std::vector<StatsGame> games = {MakeGame(2025, 12, 31, {10, 20, 30}), MakeGame(2026, 1, 2, {26, 0, 52, 78})};
  strcpy(games[0].players[0].name, "Zo\xeb \"Q\" \\");  // Latin-1 and JSON's own characters
  ASSERT_NO_FATAL_FAILURE(WriteOlderForm(path, games));
  Stats stats(nullptr);
  games.push_back(MakeGame(2026, 3, 2, {40, 40, 75, 90}));
  ASSERT_TRUE(stats.AddGameToFile(games.back(), path.c_str()));
  ExpectGames(path, games);

  for (int added = 0; added < 3; added++) {
    const std::string before = ReadFileBytes(path);
    games.push_back(MakeGame(2026, 4, 1 + added, {added, 26, 0, 0}));
    ASSERT_TRUE(stats.AddGameToFile(games.back(), path.c_str()));
    const std::string after = ReadFileBytes(path);
    ASSERT_GT(after.size(), before.size());
    // All but the old close (its final block of 8 bytes and the checksum) is as it was.
    EXPECT_EQ(after.compare(0, before.size() - 12, before, 0, before.size() - 12), 0) << added;
  }
  ExpectGames(path, games);
  json::Object doc;
  ASSERT_TRUE(EngJsonReadCompressedAndEncryptedObjectFromFile(&doc, path.c_str()));
  const json::Array& list = doc["SGames"];
  EXPECT_EQ(list.Size(), games.size());

  // A file of the form that starts with this game.
  const std::string fresh = dir / "New.sta";
  ASSERT_TRUE(stats.AddGameToFile(games[0], fresh.c_str()));
  ASSERT_TRUE(stats.AddGameToFile(games[1], fresh.c_str()));
  ExpectGames(fresh, {games[0], games[1]});
}

// Whatever the game wrote loads: a text beyond the 16 MiB that one inflated
// block may hold (here two games and 17 MiB of blanks between them, as the
// text of some 30,000 games measures).
TEST(Stats, ATextBeyondSixteenMiBLoads) {
  const std::vector<StatsGame> games = {MakeGame(2026, 5, 1, {1, 2, 3}), MakeGame(2026, 5, 2, {4, 5, 6})};
  std::string text = "{\"Version\":2.2,\"SGames\":[";
  for (size_t i = 0; i < games.size(); i++) {
    char* record = EngJsonWriteObjectToString(RecordObject(games[i]));
    ASSERT_NE(record, nullptr);
    if (i) text += "," + std::string(17 << 20, ' ');
    text += record;
    EngFree(record, 1, "test");
  }
  text += "]}";
  text.push_back('\0');
  EngUInt32 packed_length = 0;
  unsigned char* packed = EngZlibCompressData(text.data(), static_cast<EngUInt32>(text.size()), &packed_length, 0);
  ASSERT_NE(packed, nullptr);
  Stats in(nullptr);
  EXPECT_TRUE(in.LoadGameType(-1, 0, nullptr, packed, packed_length));
  EngFree(packed, 1, "test");
  ASSERT_EQ(in.GetNumStatsGames(), 2);
  for (int i = 0; i < 2; i++) EXPECT_EQ(memcmp(in.GetStatsGame(i, 1), &games[i], sizeof(StatsGame)), 0) << i;
}

// Members the format does not name, nested at any depth, are stepped over;
// a record's fields in another order read the same.
TEST(Stats, UnknownMembersAreSteppedOver) {
  const StatsGame game = MakeGame(2026, 2, 2, {1, 2, 3});
  char* record = EngJsonWriteObjectToString(RecordObject(game));
  ASSERT_NE(record, nullptr);
  std::string text = record;
  EngFree(record, 1, "test");
  text.insert(1, "\"More\":[[{\"x\":\"y\",\"Players\":7}]],\"SGames\":{},");
  text = "{\"Extra\":{\"a\":[1,{\"b\":null}],\"c\":true},\"SGames\":[" + text + "],\"Version\":2.2}";
  text.push_back('\0');
  EngUInt32 packed_length = 0;
  unsigned char* packed = EngZlibCompressData(text.data(), static_cast<EngUInt32>(text.size()), &packed_length, 0);
  ASSERT_NE(packed, nullptr);
  Stats in(nullptr);
  EXPECT_TRUE(in.LoadGameType(-1, 0, nullptr, packed, packed_length));
  EngFree(packed, 1, "test");
  ASSERT_EQ(in.GetNumStatsGames(), 1);
  EXPECT_EQ(memcmp(in.GetStatsGame(0, 1), &game, sizeof(StatsGame)), 0);
}

// The rules' letters are written as the file had them, like the names: a
// rules byte far from the usual values makes a backslash, a quote, a control
// character or a Latin-1 letter, and a file holding one still loads after
// one more game, its names as they were.
TEST(Stats, RulesLettersAreWrittenAsTheyWereRead) {
  ASSERT_TRUE(EngEncryptionInit(
      EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  // 'A' + byte: '\\', '"', a tab, 0xE9 (e acute), 0xFF.
  const struct {
    const char* label;
    int byte;
  } letters[] = {{"backslash", '\\' - 'A'}, {"quote", '"' - 'A' + 256}, {"tab", '\t' - 'A' + 256},
                 {"e acute", 0xE9 - 'A'},     {"y diaeresis", 0xFF - 'A'}};
  std::vector<StatsGame> games;
  for (const auto& l : letters) {
    StatsGame g = MakeGame(2026, 6, 1 + static_cast<int>(games.size()), {3, 9, 14});
    g.rules.passing = static_cast<EngUInt8>(l.byte);  // the GR's seventh letter
    memset(g.players[0].name, 0, sizeof(g.players[0].name));
    strcpy(g.players[0].name, "Zo\xeb");
    games.push_back(g);
  }
  TempDir dir;
  for (bool older : {true, false}) {
    SCOPED_TRACE(older ? "an older file, written whole once" : "a game added at the file's end");
    const std::string path = dir / (older ? "Older.sta" : "Current.sta");
    std::vector<StatsGame> expected;
    Stats stats(nullptr);
    if (older) {
      ASSERT_NO_FATAL_FAILURE(WriteOlderForm(path, games));
      expected = games;
    }
    for (StatsGame g : games) {
      g.month = 7;  // not the file's own games again
      ASSERT_TRUE(stats.AddGameToFile(g, path.c_str()));
      expected.push_back(g);
      ExpectGames(path, expected);
    }
  }
}

// Only a file that read whole takes a game at its end. One damaged before
// its end, one that is no statistics file and one of another version are
// set aside with a message, and a new file starts with the game; a file
// that changed after this object wrote it is read again first.
TEST(Stats, AFileThatDoesNotReadWholeIsSetAsideBeforeAGameIsAdded) {
  ASSERT_TRUE(EngEncryptionInit(
      EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  TempDir dir;
  const std::vector<StatsGame> before = {MakeGame(2026, 1, 1, {1, 2, 3}), MakeGame(2026, 1, 2, {4, 5, 6}),
                                         MakeGame(2026, 1, 3, {7, 8, 9})};
  const StatsGame next = MakeGame(2026, 2, 1, {10, 20, 30, 40});
  json::Object other_version;
  EngJsonAddFloatToObject(&other_version, "Version", 2.1f);
  // A byte of the deflated text, a third of the way in, changed, and the
  // file's time with it (a change in the same tick of the file system's
  // clock as this object's own write, at the same size, is not told apart).
  auto damage = [](const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    bytes[16 + (bytes.size() - 16) / 3] ^= 0x5A;
    WriteFileBytes(path, bytes);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const struct {
    const char* label;
    bool written_here;  // the same object wrote it before it was damaged
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"damaged before its end", false,
       [&](const std::string& path) {
         Stats writer(nullptr);
         for (const StatsGame& g : before) ASSERT_TRUE(writer.AddGameToFile(g, path.c_str()));
         damage(path);
       }},
      {"damaged after this object wrote it", true, damage},
      {"not a statistics file", false, [](const std::string& path) { WriteFileBytes(path, std::string(64, 'x')); }},
      {"another version", false,
       [&](const std::string& path) { WriteFileBytes(path, PackDocument(other_version)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir / (std::string(c.label) + ".sta");
    Stats stats(nullptr);
    if (c.written_here) {
      for (const StatsGame& g : before) ASSERT_TRUE(stats.AddGameToFile(g, path.c_str()));
    }
    c.make(path);
    const std::string damaged = ReadFileBytes(path);
    ASSERT_TRUE(stats.AddGameToFile(next, path.c_str()));
    // The games that read whole before the damage are kept, then the game.
    Stats in(nullptr);
    ASSERT_TRUE(in.LoadGameType(-1, 0, path.c_str()));
    const int kept = in.GetNumStatsGames() - 1;
    ASSERT_GE(kept, 0);
    ASSERT_LT(kept, static_cast<int>(before.size()));
    std::vector<StatsGame> expected(before.begin(), before.begin() + kept);
    expected.push_back(next);
    ExpectGames(path, expected);
    EXPECT_EQ(ReadFileBytes(path + ".bad"), damaged);
    char title[128], text[1024];
    ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
    EXPECT_STREQ(title, "Statistics Damaged");
    EXPECT_NE(std::string(text).find(path + ".bad"), std::string::npos) << text;
    if (kept) {
      EXPECT_NE(std::string(text).find("The " + std::to_string(kept) + (kept == 1 ? " game" : " games") +
                                       " before the damage"),
                std::string::npos)
          << text;
    }
  }
}

// A file cut short (a write the system never finished, a copy that stopped)
// keeps the games that read whole before its end: taking a game, and as the
// player's file when the player is loaded. The whole file is set aside and
// the player is told how many games were kept.
TEST(Stats, AFileCutShortKeepsTheGamesBeforeItsEnd) {
  ASSERT_TRUE(EngEncryptionInit(
      EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  TempDir dir;
  std::vector<StatsGame> games;
  for (int i = 0; i < 60; i++) games.push_back(MakeGame(2026, 1 + i % 12, 1 + i % 28, {i, 2 * i, 3 * i}));
  const std::string path = dir / "cut.sta";
  {
    Stats writer(nullptr);
    for (const StatsGame& g : games) writer.AddStatsGame(g);
    ASSERT_TRUE(writer.SaveGamesToFile(path.c_str(), nullptr));
  }
  const std::string whole = ReadFileBytes(path);
  const std::string cut = whole.substr(0, whole.size() / 2);
  WriteFileBytes(path, cut);
  const StatsGame next = MakeGame(2026, 2, 1, {10, 20, 30, 40});
  Stats stats(nullptr);
  ASSERT_TRUE(stats.AddGameToFile(next, path.c_str()));
  Stats in(nullptr);
  ASSERT_TRUE(in.LoadGameType(-1, 0, path.c_str()));
  const int kept = in.GetNumStatsGames() - 1;
  EXPECT_GT(kept, 10) << "the games before the cut were lost";
  EXPECT_LT(kept, 60);
  std::vector<StatsGame> expected(games.begin(), games.begin() + std::max(kept, 0));
  expected.push_back(next);
  ExpectGames(path, expected);
  EXPECT_EQ(ReadFileBytes(path + ".bad"), cut);
  char title[128], text[1024];
  ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
  EXPECT_EQ(std::string(text), "Your statistics file could not be read to its end. The " + std::to_string(kept) +
                                   " games before the damage were kept; the whole file was kept as\n" + path +
                                   ".bad");
}

namespace {

// A load held on its worker until the test lets it go.
std::mutex load_gate;
void WaitAtLoadGate() { std::lock_guard<std::mutex> pass(load_gate); }

}  // namespace

// The player's file loads on a worker; a game that ends meanwhile waits for
// the load and is then written after the file's games (to a new file when
// the old one did not read, which is set aside). Nothing of the player's
// records is offered before the load is taken.
TEST_F(StatsPlayerFileTest, AGameEndedWhileTheFileLoadsIsWrittenAfterIt) {
  ASSERT_NO_FATAL_FAILURE(MakeAnn());
  Game* game = game_;
  const std::vector<StatsGame> in_file = {MakeGame(2026, 3, 1, {1, 2, 3}), MakeGame(2026, 3, 2, {5, 4, 3}, 2)};
  const StatsGame ended = MakeGame(2026, 3, 3, {26, 0, 0, 0});
  const struct {
    const char* label;
    bool damaged;
  } cases[] = {{"a file that reads", false}, {"a damaged file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    {
      Stats writer(nullptr);
      for (const StatsGame& g : in_file) writer.AddStatsGame(g);
      ASSERT_TRUE(writer.SaveGamesToFile(Users("Ann.sta").c_str(), nullptr));
    }
    if (c.damaged) WriteFileBytes(Users("Ann.sta"), "damaged statistics");
    const std::string file_before = ReadFileBytes(Users("Ann.sta"));
    Stats stats(game);
    load_gate.lock();
    Stats::SetPlayerLoadStartHook(WaitAtLoadGate);
    stats.StartPlayerLoad();
    EXPECT_TRUE(stats.IsPlayerLoading());
    EXPECT_EQ(stats.GetPlayerGames(), nullptr);
    EXPECT_FALSE(stats.TickPlayerLoad());
    stats.RecordGame(ended);
    EXPECT_EQ(ReadFileBytes(Users("Ann.sta")), file_before) << "the file is not written while it is read";
    load_gate.unlock();
    stats.FinishPlayerLoad();
    Stats::SetPlayerLoadStartHook(nullptr);
    EXPECT_FALSE(stats.IsPlayerLoading());
    std::vector<StatsGame> expected = c.damaged ? std::vector<StatsGame>{} : in_file;
    expected.push_back(ended);
    ExpectGames(Users("Ann.sta"), expected);
    const std::vector<StatsGame>* held = stats.GetPlayerGames();
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(memcmp(&(*held)[i], &expected[i], sizeof(StatsGame)), 0);
    char title[128], text[1024];
    EXPECT_EQ(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)), c.damaged ? 1 : 0);
    if (c.damaged) {
      EXPECT_EQ(ReadFileBytes(Users("Ann.sta.bad")), "damaged statistics");
    }
    EngFileDeleteIfExists(Users("Ann.sta").c_str(), 0);
  }
}

// The player's own file cut short: the load keeps the games read whole
// before the cut, offers them, and writes them as the player's new file
// (the whole file set aside); the next game goes on after them.
TEST_F(StatsPlayerFileTest, APlayersFileCutShortKeepsTheGamesBeforeTheCut) {
  ASSERT_NO_FATAL_FAILURE(MakeAnn());
  Game* game = game_;
  std::vector<StatsGame> in_file;
  for (int i = 0; i < 40; i++) in_file.push_back(MakeGame(2026, 4, 1 + i % 28, {i, 1, 2, 3}));
  {
    Stats writer(nullptr);
    for (const StatsGame& g : in_file) writer.AddStatsGame(g);
    ASSERT_TRUE(writer.SaveGamesToFile(Users("Ann.sta").c_str(), nullptr));
  }
  const std::string whole = ReadFileBytes(Users("Ann.sta"));
  const std::string cut = whole.substr(0, whole.size() * 2 / 3);
  WriteFileBytes(Users("Ann.sta"), cut);
  Stats stats(game);
  stats.StartPlayerLoad();
  stats.FinishPlayerLoad();
  const std::vector<StatsGame>* held = stats.GetPlayerGames();
  ASSERT_NE(held, nullptr);
  const size_t kept = held->size();
  EXPECT_GT(kept, 10u);
  EXPECT_LT(kept, in_file.size());
  std::vector<StatsGame> expected(in_file.begin(), in_file.begin() + static_cast<long>(kept));
  ExpectGames(Users("Ann.sta"), expected);
  EXPECT_EQ(ReadFileBytes(Users("Ann.sta.bad")), cut);
  char title[128], text[1024];
  ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
  EXPECT_NE(std::string(text).find("The " + std::to_string(kept) + " games before the damage were kept"),
            std::string::npos)
      << text;
  const StatsGame next = MakeGame(2026, 5, 1, {0, 26, 0, 0});
  stats.RecordGame(next);
  expected.push_back(next);
  ExpectGames(Users("Ann.sta"), expected);
}
