// The saved local game: a game saved mid-pass or mid-trick comes back into a
// fresh table byte for byte and plays on; a damaged or wrong-sized file is
// refused with a log line; only the player's default file is ever deleted; a
// save killed at any moment leaves a readable game behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "EngEncryption.h"
#include "EngFolders_MAC.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngTestFiles.h"
#include "Hearts.h"
#include "HeartsSavedGame.h"
#include "HeartsTestTable.h"
#include "Passing.h"
#include "PrefFolder.h"
#include "Scripts.h"

namespace {

const size_t kRecord = sizeof(SavedGameRecord);
const size_t kOnDisk = kRecord + 16;

class SavedGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
  void SetUp() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
      const char* old = getenv(v);
      saved_env_[v == std::string("HOME") ? 0 : 1] = old ? old : "";
    }
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    pf_folder_name[0] = 0;
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    EngEncryptionInit("TestPassword");
    eng_main_current_time = 1000.0;
    srand(11);
    LogReset();
  }
  void TearDown() override {
    tables_[0].reset();
    tables_[1].reset();
    setenv("HOME", saved_env_[0].c_str(), 1);
    setenv("XDG_DATA_HOME", saved_env_[1].c_str(), 1);
  }

  Hearts* NewTable(int i, int seats, int local_seat) {
    tables_[i].reset(new Hearts(nullptr));
    for (int s = 0; s < 5; s++) tables_[i]->SetScriptFolder(s, TestResourceDir().c_str());
    HeartsTableSetup setup;
    HeartsTestTableSetup(seats, local_seat, nullptr, &setup);
    tables_[i]->SetSetup(setup);
    return tables_[i].get();
  }
  static bool RunUntil(Hearts* t, const std::function<bool()>& pred, double seconds) {
    const double stop = eng_main_current_time + seconds;
    while (eng_main_current_time < stop) {
      if (pred()) return true;
      eng_main_current_time += 0.05;
      t->Tick();
    }
    return pred();
  }
  // The plain record of a file, empty when it is refused.
  static std::string Record(Hearts* t, const std::string& file) {
    unsigned char* data = t->GetSavedGameData(file.c_str());
    if (!data) return "";
    std::string r(reinterpret_cast<char*>(data), kRecord);
    EngFree(data, 1, "test");
    return r;
  }
  std::string DefaultFile() { return home_.path() + "/data/Fernhollow/Fernhollow Hearts/SavedGames/Tester.dat"; }

  TempDir home_;
  TempDir dir_;
  std::string saved_env_[2];
  std::unique_ptr<Hearts> tables_[2];
};

struct Moment {
  const char* name;
  int seats;
  std::function<bool(Hearts*)> reached;
};

// Saved at a moment of the game, resumed into a fresh table and saved again,
// the record is the same byte for byte, and the resumed game plays on into the
// next hand. Three seats leave seats 3 and 4 empty without a complaint.
TEST_F(SavedGame, ResumedGameIsByteIdenticalAndPlaysOn) {
  const Moment moments[] = {
      {"mid-pass", 4, [](Hearts* t) { return t->GetMainState() == TABLE_MS_PASSING &&
                                            t->GetPassing()->Block()->phase == PASS_STATE_CHOOSING; }},
      {"mid-trick", 4, [](Hearts* t) { return t->GetMainState() == TABLE_MS_PLAYING && t->GetVars()->pv.num_tricks == 3 &&
                                             t->GetCardGroup(t->GetVars()->pv.leader, HEARTS_PLAY)->GetNumCards() == 1 &&
                                             !t->IsAnyMoving(); }},
      {"three seats mid-trick", 3, [](Hearts* t) { return t->GetMainState() == TABLE_MS_PLAYING &&
                                                         t->GetVars()->pv.num_tricks == 2 && !t->IsAnyMoving(); }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    Hearts* first = NewTable(0, m.seats, -1);
    ASSERT_TRUE(first->SetupNewGame(HEARTS_GAME_LOCAL));
    ASSERT_TRUE(RunUntil(first, [&] { return m.reached(first); }, 300.0));
    const std::string file = dir_ / (std::string(m.name) + ".dat");
    ASSERT_TRUE(first->SaveCurrentGame(0, file.c_str()));
    EXPECT_EQ(ReadFileBytes(file).size(), kOnDisk);
    const std::string saved = Record(first, file);
    ASSERT_EQ(saved.size(), kRecord);
    const int hands = first->GetVars()->hands_played;

    Hearts* second = NewTable(1, m.seats, -1);
    LogReset();
    ASSERT_TRUE(second->DoResumeGame(0, file.c_str()));
    EXPECT_FALSE(LogContains("not restored"));
    const std::string again_file = dir_ / "again.dat";
    ASSERT_TRUE(second->SaveCurrentGame(0, again_file.c_str()));
    const std::string again = Record(second, again_file);
    ASSERT_EQ(again.size(), kRecord);
    for (size_t i = 0; i < kRecord; i++) {
      if (saved[i] != again[i]) {
        ADD_FAILURE() << "records differ first at offset " << i;
        break;
      }
    }
    EXPECT_TRUE(RunUntil(second, [&] { return second->GetVars()->hands_played > hands; }, 600.0))
        << "the resumed game plays on";
  }
}

// Damaged files are refused with a log line; a file the caller names is
// never deleted by the check.
TEST_F(SavedGame, DamagedOrWrongSizedFileIsRefused) {
  Hearts* t = NewTable(0, 4, -1);
  ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PLAYING; }, 300.0));
  const std::string good_file = dir_ / "good.dat";
  ASSERT_TRUE(t->SaveCurrentGame(0, good_file.c_str()));
  const std::string good = ReadFileBytes(good_file);
  ASSERT_EQ(good.size(), kOnDisk);

  struct Damage {
    const char* name;
    std::function<std::string(std::string)> apply;
  };
  auto flip = [](size_t plain_offset) {
    return [plain_offset](std::string b) {
      b[16 + plain_offset] = static_cast<char>(b[16 + plain_offset] ^ 0x5A);
      return b;
    };
  };
  const Damage damages[] = {
      {"truncated", [](std::string b) { return b.substr(0, b.size() - 1); }},
      {"one byte more", [](std::string b) { return b + "x"; }},
      {"empty", [](std::string) { return std::string(); }},
      {"version", flip(offsetof(SavedGameRecord, version))},
      {"seat count", flip(offsetof(SavedGameRecord, players))},
      {"state flag", flip(offsetof(SavedGameRecord, vars) + offsetof(GameServerVars, valid))},
      {"hand count", flip(offsetof(SavedGameRecord, seats) + offsetof(CardGroupCompact, num_cards))},
      {"a card in the hand", flip(offsetof(SavedGameRecord, seats) + offsetof(CardGroupCompact, cards) +
                                  offsetof(CardCompact, suit))},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string file = dir_ / "damaged.dat";
    WriteFileBytes(file, d.apply(good));
    LogReset();
    EXPECT_FALSE(t->IsSavedGameOk(file.c_str()));
    EXPECT_TRUE(LogContains("refused") || LogContains("damaged")) << LastLogLine();
    EXPECT_TRUE(FileExistsAt(file)) << "a named file is never deleted";
  }
  EXPECT_TRUE(t->IsSavedGameOk(good_file.c_str()));
}

// A record whose indexes or counts do not fit the table is refused before
// anything of it reaches the table, and stays on disk (the default file too).
TEST_F(SavedGame, OutOfRangeIndexesAndCountsAreRefusedAndKept) {
  Hearts* t = NewTable(0, 4, -1);
  ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PLAYING && t->GetVars()->pv.num_tricks == 2; },
                       300.0));
  ASSERT_TRUE(t->SaveCurrentGame(0, nullptr));
  const std::string good = Record(t, DefaultFile());
  ASSERT_EQ(good.size(), kRecord);

  struct Damage {
    const char* name;
    const char* logged;
    std::function<void(SavedGameRecord*)> apply;
  };
  const Damage damages[] = {
      {"negative dealer", "bad dealer -1", [](SavedGameRecord* r) { r->vars.dealer = -1; }},
      {"dealer beyond the seats", "bad dealer 4", [](SavedGameRecord* r) { r->vars.dealer = 4; }},
      {"too many cards per hand", "bad cards per hand 30", [](SavedGameRecord* r) { r->vars.cards_per_hand = 30; }},
      {"seat count of the state", "bad seat count of the state 5", [](SavedGameRecord* r) { r->vars.num_players = 5; }},
      {"leader outside the table", "bad leader 9", [](SavedGameRecord* r) { r->vars.pv.leader = 9; }},
      {"pass target", "bad pass target 7", [](SavedGameRecord* r) { r->vars.pass[1].target = 7; }},
      {"pass count", "bad pass count 9", [](SavedGameRecord* r) { r->vars.pass[2].count = 9; }},
      {"hand count", "bad hand count 40", [](SavedGameRecord* r) { r->vars.piles[0].hand_count = 40; }},
      {"history count", "bad history count -3", [](SavedGameRecord* r) { r->vars.history_count = -3; }},
      {"winner", "bad winner 6", [](SavedGameRecord* r) {
         r->vars.num_winners = 1;
         r->vars.winners[0] = 6;
       }},
      {"name without its end", "bad name 20", [](SavedGameRecord* r) { memset(r->vars.players[2].name, 'x', 20); }},
      {"table's leader", "bad leader of the play record -1", [](SavedGameRecord* r) { r->table.play.leader = -1; }},
      {"table's seat count", "bad seats of the play record 9", [](SavedGameRecord* r) { r->table.play.num_players = 9; }},
      {"three passed cards", "bad cards chosen to pass 4", [](SavedGameRecord* r) { r->table.pass.seats[3].count = 4; }},
      {"status line without its end", "bad status line 256",
       [](SavedGameRecord* r) { memset(r->table.status, 'y', sizeof(r->table.status)); }},
      {"a fifth seat's cards", "bad group 0 of seat 4", [](SavedGameRecord* r) {
         r->seats[4][0] = r->seats[0][0];
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string bytes = good;
    d.apply(reinterpret_cast<SavedGameRecord*>(&bytes[0]));
    ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(DefaultFile().c_str(), bytes.data(), kRecord));
    const std::string on_disk = ReadFileBytes(DefaultFile());
    LogReset();
    EXPECT_FALSE(t->ResumeSavedGame(0, nullptr));
    EXPECT_TRUE(LogContains(d.logged)) << LastLogLine();
    EXPECT_EQ(ReadFileBytes(DefaultFile()), on_disk) << "a damaged game is kept as it is";
  }
}

// Every state a real game passes through is accepted: the check refuses
// damage, never a game the player saved.
TEST_F(SavedGame, EveryMomentOfPlayedHandsIsAccepted) {
  for (int seats : {4, 3}) {
    SCOPED_TRACE(seats);
    Hearts* t = NewTable(0, seats, -1);
    ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
    const std::string file = dir_ / "moment.dat";
    int saves = 0, ticks = 0;
    LogReset();
    while (t->GetVars() == nullptr || t->GetVars()->hands_played < 2) {
      ASSERT_LT(ticks, 20000) << "two hands are played";
      eng_main_current_time += 0.05;
      t->Tick();
      if (++ticks % 30 != 0 || !t->GetVars()) continue;
      ASSERT_TRUE(t->SaveCurrentGame(0, file.c_str()));
      ASSERT_TRUE(t->IsSavedGameOk(file.c_str())) << "state " << t->GetMainState() << ": " << LastLogLine();
      saves++;
    }
    EXPECT_GT(saves, 50);
    EXPECT_FALSE(LogContains("Bad server state")) << "the clients take every state the server sends";
    EXPECT_FALSE(LogContains("Bad trick block"));
  }
}

// The default file: saved in "SavedGames", refused and deleted once the
// players change, and deleted by a save after the game is over.
TEST_F(SavedGame, DefaultFileFollowsThePlayersAndTheGame) {
  Hearts* t = NewTable(0, 4, -1);
  EXPECT_FALSE(t->IsSavedGameOk(nullptr));
  ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PLAYING; }, 300.0));
  ASSERT_TRUE(t->SaveCurrentGame(0, nullptr));
  ASSERT_EQ(ReadFileBytes(DefaultFile()).size(), kOnDisk);
  EXPECT_TRUE(t->IsSavedGameOk(nullptr));
  const std::string named = dir_ / "named.dat";
  ASSERT_TRUE(t->SaveCurrentGame(0, named.c_str()));

  // Another persona: both are refused, only the default file goes.
  HeartsTableSetup setup = t->GetSetup();
  setup.players.persona[1] = static_cast<EngUInt8>(setup.players.persona[1] + 1);
  t->SetSetup(setup);
  EXPECT_FALSE(t->IsSavedGameOk(named.c_str()));
  EXPECT_TRUE(FileExistsAt(named));
  EXPECT_FALSE(t->IsSavedGameOk(nullptr));
  EXPECT_FALSE(FileExistsAt(DefaultFile()));

  // A name that would leave the folder is refused.
  for (const char* bad : {"../Tester", "a/b", ".."}) {
    SCOPED_TRACE(bad);
    HeartsTableSetup odd = t->GetSetup();
    strcpy(odd.local_name, bad);
    t->SetSetup(odd);
    EXPECT_EQ(t->GetCurrentSavedGameFilename(1, nullptr), nullptr);
    EXPECT_FALSE(t->SaveCurrentGame(0, nullptr));
  }
  t->SetSetup(setup);

  // A finished game leaves no file behind.
  ASSERT_TRUE(t->SaveCurrentGame(0, nullptr));
  ASSERT_TRUE(FileExistsAt(DefaultFile()));
  t->GetState()->game_over = 1;
  EXPECT_TRUE(t->SaveCurrentGame(0, nullptr));
  EXPECT_FALSE(FileExistsAt(DefaultFile()));
}

// A save that does not reach the disk (full here) is told to the player, and
// the older file left on disk is not offered as the game just left until a
// save succeeds again.
TEST_F(SavedGame, AFailedSaveIsToldAndTheOlderFileIsNotOffered) {
  Hearts* t = NewTable(0, 4, -1);
  ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PASSING; }, 300.0));
  ASSERT_TRUE(t->SaveCurrentGame(0, nullptr));
  const std::string older = ReadFileBytes(DefaultFile());
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PLAYING; }, 300.0));
  {
    FileSizeLimit full(static_cast<long long>(kOnDisk / 2));
    EXPECT_FALSE(t->SaveCurrentGame(0, nullptr));
  }
  EXPECT_EQ(ReadFileBytes(DefaultFile()), older) << "the failed write keeps the old file";
  char title[128], text[1024];
  ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
  EXPECT_STREQ(title, "Game Not Saved");
  EXPECT_EQ(std::string(text).rfind("Your game could not be saved (File too large).", 0), 0u) << text;
  EXPECT_FALSE(t->IsSavedGameOk(nullptr));
  EXPECT_TRUE(FileExistsAt(DefaultFile())) << "refused, not deleted";
  ASSERT_TRUE(t->SaveCurrentGame(0, nullptr));
  EXPECT_TRUE(t->IsSavedGameOk(nullptr));
}

// A "SavedGames" link planted to a place outside the data folder does not
// receive the game.
TEST_F(SavedGame, ASavedGamesLinkOutOfTheDataFolderIsNotFollowed) {
  TempDir outside;
  const std::string folder = home_.path() + "/data/Fernhollow/Fernhollow Hearts/SavedGames";
  ASSERT_EQ(symlink(outside.path().c_str(), folder.c_str()), 0);
  Hearts* t = NewTable(0, 4, -1);
  ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PASSING; }, 300.0));
  t->SaveCurrentGame(0, nullptr);
  EXPECT_FALSE(FileExistsAt(outside / "Tester.dat"));
}

// A child process saves a later moment of the game over and over and is
// killed at varying moments; the file always holds one of the two games whole.
TEST_F(SavedGame, SaveKilledMidwayLeavesAReadableGame) {
  Hearts* t = NewTable(0, 4, -1);
  ASSERT_TRUE(t->SetupNewGame(HEARTS_GAME_LOCAL));
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PASSING; }, 300.0));
  const std::string file = dir_ / "killed.dat";
  ASSERT_TRUE(t->SaveCurrentGame(0, file.c_str()));
  const std::string old_record = Record(t, file);
  const std::string old_bytes = ReadFileBytes(file);
  ASSERT_TRUE(RunUntil(t, [&] { return t->GetMainState() == TABLE_MS_PLAYING && t->GetVars()->pv.num_tricks > 1; },
                       300.0));
  const std::string new_file = dir_ / "new.dat";
  ASSERT_TRUE(t->SaveCurrentGame(0, new_file.c_str()));
  const std::string new_record = Record(t, new_file);
  ASSERT_NE(old_record, new_record);

  int saw_old = 0, saw_new = 0;
  for (int i = 0; i < 12; i++) {
    // The old game is back on disk before each round.
    WriteFileBytes(file, old_bytes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) t->SaveCurrentGame(0, file.c_str());
    }
    const struct timespec pause = {0, 200000L * (i + 1)};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = Record(t, file);
    ASSERT_TRUE(now == old_record || now == new_record) << "round " << i;
    (now == old_record ? saw_old : saw_new)++;
  }
  EXPECT_EQ(saw_old + saw_new, 12);
}

}  // namespace
