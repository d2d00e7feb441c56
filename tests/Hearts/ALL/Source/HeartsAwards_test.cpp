#include "HeartsAwards.h"

#include <gtest/gtest.h>

#include <cstring>

#include "EngTestFiles.h"
#include "MWinTestRoot.h"
#include "Stats.h"
#include "UserClass.h"
#include "../../../Multi_Engine/Modules/ModulesTestFolder.h"

namespace {

// A game of four with the local player at seat 0 finishing at the given place
// (1 first, 4 last); moons shot by seat 0.
StatsGame Finished(int place, int type = STATS_GT_LOCAL, int day = 1, int moons = 0) {
  StatsGame g;
  memset(&g, 0, sizeof(g));
  g.year = 2026;
  g.month = 1;
  g.day = static_cast<EngInt8>(day);
  g.game_type = static_cast<EngInt8>(type);
  g.num_players = 4;
  g.local_seat = 0;
  g.hands_played = 5;
  static const int others[4][3] = {{20, 30, 40}, {5, 30, 40}, {5, 6, 40}, {5, 6, 7}};
  g.players[0].score = 10;
  for (int i = 0; i < 3; i++) g.players[i + 1].score = static_cast<EngInt16>(others[place - 1][i]);
  g.players[0].moons = static_cast<EngUInt8>(moons);
  return g;
}

Game* const kGame = reinterpret_cast<Game*>(0x1);  // never dereferenced here

void AddTableTasks(Awards* awards) {
  for (const HeartsAwardsTask& t : _ha_tasks)
    awards->AddTask(t.id, t.thresholds[0], t.thresholds[1], t.thresholds[2], t.thresholds[3], t.name,
                    t.description);
}

}  // namespace

TEST(HeartsAwards, StreaksMoonsAndDaysAreCounted) {
  Stats stats(nullptr);
  for (int i = 0; i < 6; i++) stats.AddStatsGame(Finished(1));
  stats.AddStatsGame(Finished(3, STATS_GT_LOCAL, 2, 1));
  stats.AddStatsGame(Finished(1));
  stats.AddStatsGame(Finished(4));
  stats.AddStatsGame(Finished(1, STATS_GT_CASUAL, 5));
  stats.AddStatsGame(Finished(1, STATS_GT_PRIVATE, 20));  // widens the dates only

  HeartsAwardsCounts c;
  HeartsAwards::CountFromStats(&stats, &c);
  EXPECT_EQ(c.values[0], 9);   // local games
  EXPECT_EQ(c.values[1], 8);   // not last
  EXPECT_EQ(c.values[2], 7);   // won
  EXPECT_EQ(c.values[3], 1);   // moons
  EXPECT_EQ(c.values[4], 8);   // best not-last run
  EXPECT_EQ(c.values[5], 6);   // best win run
  EXPECT_EQ(c.values[6], 1);   // network games (private not counted)
  EXPECT_EQ(c.values[8], 1);
  EXPECT_EQ(c.values[12], 20);  // 1 January to 20 January, both counted
}

TEST(HeartsAwards, OneCheckClimbsSeveralLevels) {
  Awards awards(kGame, nullptr);
  AddTableTasks(&awards);
  HeartsAwardsCounts c;
  memset(&c, 0, sizeof(c));
  c.values[5] = 6;  // six wins in a row: unlock 2, bronze 3, silver 5, gold 10
  ASSERT_TRUE(HeartsAwards::ApplyCounts(&awards, &c));
  EXPECT_EQ(awards.GetTask(5, 1)->level, AWARDS_LEVEL_SILVER);
  EXPECT_EQ(awards.GetTask(5, 1)->percent, 60);
  EXPECT_EQ(awards.GetTask(0, 1)->level, AWARDS_LEVEL_NONE);
  EXPECT_EQ(awards.GetTask(0, 1)->percent, 0);
}

TEST(HeartsAwards, NetworkAndAllLetters) {
  Stats stats(nullptr);
  HeartsAwards ha(kGame, &stats, nullptr);
  AddTableTasks(ha.GetAwards());
  ha.GetAwards()->GetTask(8, 1)->level = AWARDS_LEVEL_SILVER;  // Online Master
  char text[64];
  memset(text, '.', sizeof(text));
  ASSERT_TRUE(ha.FillUserExtraInfo(text, 3, 60, 1));
  EXPECT_STREQ(text + 3, "uAADAAA");
  ASSERT_TRUE(ha.FillUserExtraInfo(text, 0, 60, 2));
  EXPECT_STREQ(text, "AAAAAAAADAAAA");
  // Too short a text, a bad kind or a late position fail.
  EXPECT_FALSE(ha.FillUserExtraInfo(text, 0, 4, 1));
  EXPECT_FALSE(ha.FillUserExtraInfo(text, 0, 60, 0));
  EXPECT_FALSE(ha.FillUserExtraInfo(text, 51, 60, 1));
}

class HeartsAwardsPlayerTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    game_ = reinterpret_cast<Game*>(&token_);
    user_ = new UserClass(game_, "Hearts", 0, USER_FILE_ENCRYPTED);
    UserClassSetGameUser(game_, user_, nullptr);
    MakeDirs(Users(""));
    MakeDirs(home_ / "Downloads");
  }
  void TearDown() override {
    UserClassSetGameUser(nullptr, nullptr, nullptr);
    delete user_;
    ModulesDataFolderTest::TearDown();
  }
  int token_ = 0;
  Game* game_ = nullptr;
  UserClass* user_ = nullptr;
};

TEST_F(HeartsAwardsPlayerTest, LevelsAreSavedAndExportedAwardsImportOnlyForTheirOwner) {
  ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
  ASSERT_TRUE(user_->Save(1));
  const std::string downloads = home_ / "Downloads";
  {
    Stats stats(game_);
    HeartsAwards ha(game_, &stats, nullptr);
    ASSERT_TRUE(ha.AfterUserLoaded());
    EXPECT_EQ(ha.GetAwards()->GetNumTasks(), HEARTS_AWARDS_NUM_TASKS);
    EXPECT_STREQ(ha.ExportAwards(downloads.c_str()), "You have no awards to export.");
    for (int i = 0; i < 3; i++) stats.AddStatsGame(Finished(1, STATS_GT_LOCAL, 1 + i));
    ASSERT_TRUE(stats.SaveGamesToFile(nullptr, nullptr));
    ha.CheckForNewAwards();
    EXPECT_EQ(ha.GetAwards()->GetTask(2, 1)->level, AWARDS_LEVEL_BRONZE);  // three wins
    EXPECT_TRUE(FileExistsAt(Users("Ann.awd")));
    EXPECT_STREQ(ha.ExportAwards(downloads.c_str()),
                 "Your awards have been saved to a\nfile named \"HeartsAwards.dat\" in your Downloads folder.");
  }
  // A new installation of the same player: the levels come back from the
  // exported statistics.
  std::string exported = ReadFileBytes(downloads + "/HeartsAwards.dat");
  ASSERT_FALSE(exported.empty());
  ASSERT_TRUE(user_->Delete("Ann", 0));
  ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
  {
    Stats stats(game_);
    HeartsAwards ha(game_, &stats, nullptr);
    ASSERT_TRUE(ha.AfterUserLoaded());
    EXPECT_EQ(ha.GetAwards()->GetTask(2, 1)->level, AWARDS_LEVEL_NONE);
    EXPECT_STREQ(ha.ImportAwards(downloads.c_str()), "Your awards have been imported.");
    EXPECT_EQ(ha.GetAwards()->GetTask(2, 1)->level, AWARDS_LEVEL_BRONZE);
    ASSERT_TRUE(stats.LoadGameType(-1, 0));
    EXPECT_EQ(stats.GetNumStatsGames(), 3);
  }
  // Another player's file changes nothing.
  ASSERT_TRUE(user_->CreateNewUser("Bob", "US", 0));
  {
    Stats stats(game_);
    HeartsAwards ha(game_, &stats, nullptr);
    ASSERT_TRUE(ha.AfterUserLoaded());
    EXPECT_STREQ(ha.ImportAwards(downloads.c_str()), "These awards are not for your user.");
    EXPECT_EQ(ha.GetAwards()->GetTask(2, 1)->level, AWARDS_LEVEL_NONE);
    EXPECT_FALSE(FileExistsAt(Users("Bob.sta")));
  }
  EXPECT_STREQ(HeartsAwards(game_, nullptr, nullptr).ImportAwards((home_ / "nowhere").c_str()),
               "A file named \"HeartsAwards.dat\" in your Downloads folder was not found.\n\n"
               "Place the previously exported file there and try again.");
}

// A player whose statistics reach levels its awards file does not hold (no
// file at all here): the load takes the levels and writes them at once, so
// that the next load finds nothing new to announce.
TEST_F(HeartsAwardsPlayerTest, LevelsALoadFindsAreWrittenAtOnceAndNotAnnouncedAgain) {
  ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
  ASSERT_TRUE(user_->Save(1));
  {
    Stats stats(game_);
    for (int i = 0; i < 3; i++) stats.AddStatsGame(Finished(1, STATS_GT_LOCAL, 1 + i));
    ASSERT_TRUE(stats.SaveGamesToFile(nullptr, nullptr));
  }
  ASSERT_FALSE(FileExistsAt(Users("Ann.awd")));
  for (int load = 1; load <= 2; load++) {
    SCOPED_TRACE(load);
    Stats stats(game_);
    HeartsAwards ha(game_, &stats, nullptr);
    ASSERT_TRUE(ha.AfterUserLoaded());
    // The player's statistics load behind the awards, as at a player's load.
    stats.StartPlayerLoad();
    stats.FinishPlayerLoad();
    EXPECT_EQ(ha.GetAwards()->GetTask(2, 1)->level, AWARDS_LEVEL_BRONZE);  // three wins
    EXPECT_FALSE(ha.GetAwards()->HasChanged()) << "the levels were written";
    EXPECT_TRUE(FileExistsAt(Users("Ann.awd")));
  }
}

// The awards screen's Transfer: the explaining popup, then Export / Import /
// Cancel; Export writes the file into the Downloads folder and says so,
// Cancel does nothing.
TEST_F(HeartsAwardsPlayerTest, TransferPopupsExportThroughTheDownloadsFolder) {
  MWinTestRoot root;
  UserClassSetGameUser(game_, user_, root.mwin);
  ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
  ASSERT_TRUE(user_->Save(1));
  Stats stats(game_);
  HeartsAwards ha(game_, &stats, nullptr);
  ASSERT_TRUE(ha.AfterUserLoaded());
  for (int i = 0; i < 3; i++) stats.AddStatsGame(Finished(1, STATS_GT_LOCAL, 1 + i));
  ASSERT_TRUE(stats.SaveGamesToFile(nullptr, nullptr));
  ha.CheckForNewAwards();
  auto click = [&](const char* id) {
    MWinButton* b = root.mwin->PopupGetButton(id);
    ASSERT_NE(b, nullptr) << id;
    root.MoveTo(b);
    root.Click();
  };
  const std::string file = (home_ / "Downloads") + "/HeartsAwards.dat";
  for (const char* choice : {"CANCEL", "OK"}) {
    SCOPED_TRACE(choice);
    ASSERT_TRUE(ha.GetAwards()->DoTransfer());
    ASSERT_TRUE(root.mwin->PopupIsOn());
    EXPECT_STREQ(root.mwin->PopupGetWindow()->GetTitleText(), "Trasferring Awards");
    click("OK");
    ASSERT_TRUE(root.mwin->PopupIsOn());
    EXPECT_STREQ(root.mwin->PopupGetButton("OK")->GetTextP(), "Export");
    EXPECT_STREQ(root.mwin->PopupGetButton("NO")->GetTextP(), "Import");
    EXPECT_STREQ(root.mwin->PopupGetButton("CANCEL")->GetTextP(), "Cancel");
    click(choice);
    if (strcmp(choice, "CANCEL") == 0) {
      EXPECT_FALSE(root.mwin->PopupIsOn());
      EXPECT_FALSE(FileExistsAt(file));
    } else {
      EXPECT_TRUE(root.mwin->PopupIsOn()) << "the result is shown";
      EXPECT_TRUE(FileExistsAt(file));
      click("OK");
    }
  }
  // No second transfer over an open popup.
  ASSERT_TRUE(root.mwin->PopupMessage("Busy", "Something else"));
  LogReset();
  ha.GetAwards()->DoTransfer();
  EXPECT_STREQ(root.mwin->PopupGetWindow()->GetTitleText(), "Busy");
  UserClassSetGameUser(game_, user_, nullptr);
}
