#include "Stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngEncryption.h"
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
class StatsPlayerFileTest : public ModulesDataFolderTest {};

TEST_F(StatsPlayerFileTest, DamagedFileIsSetAsideAndANewOneStarts) {
  int token = 0;
  Game* game = reinterpret_cast<Game*>(&token);
  UserClass user(game, "Hearts", 0, USER_FILE_ENCRYPTED);
  UserClassSetGameUser(game, &user, nullptr);
  ASSERT_TRUE(user.CreateNewUser("Ann", "GB", 0));
  MakeDirs(Users(""));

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
  UserClassSetGameUser(nullptr, nullptr, nullptr);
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

  // A file of the form that starts with this game, and a file that is not
  // a statistics file, which is left as it is.
  const std::string fresh = dir / "New.sta";
  ASSERT_TRUE(stats.AddGameToFile(games[0], fresh.c_str()));
  ASSERT_TRUE(stats.AddGameToFile(games[1], fresh.c_str()));
  ExpectGames(fresh, {games[0], games[1]});
  const std::string junk = dir / "Junk.sta";
  WriteFileBytes(junk, std::string(64, 'x'));
  EXPECT_FALSE(stats.AddGameToFile(games[0], junk.c_str()));
  EXPECT_EQ(ReadFileBytes(junk), std::string(64, 'x'));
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
