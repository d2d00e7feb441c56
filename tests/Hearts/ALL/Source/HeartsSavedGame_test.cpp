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
#include "EngTestFiles.h"
#include "Hearts.h"
#include "HeartsSavedGame.h"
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
    memset(&setup, 0, sizeof(setup));
    RulesSetDefaultRules(&setup.rules);
    PlayersSetDefaultSettings(&setup.players);
    setup.players.num_seats = static_cast<EngUInt8>(seats);
    strcpy(setup.local_name, "Tester");
    setup.local_seat = local_seat;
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
