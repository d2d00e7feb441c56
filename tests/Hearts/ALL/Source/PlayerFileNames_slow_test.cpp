// A player whose files an earlier version named in Latin-1: the next start
// gives them the UTF-8 names the system shows, and the player comes back
// with the saved game, the statistics and the awards.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsAwards.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWinButton.h"
#include "MainScreen.h"
#include "Program.h"
#include "Stats.h"
#include "TextFile.h"

namespace {

class PlayerFileNames : public HeartsProgramWindow {
 protected:
  std::string Folder(const char* sub) const { return data_.path() + "/data/Fernhollow/Fernhollow Hearts/" + sub; }
  // The names of a folder's entries that are not ASCII, as the disk has them.
  static std::vector<std::string> Accented(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        for (const char* p = e->d_name; *p; p++) {
          if (static_cast<unsigned char>(*p) >= 0x80) {
            names.push_back(e->d_name);
            break;
          }
        }
      }
      closedir(d);
    }
    return names;
  }
};

TEST_F(PlayerFileNames, LatinOneNamedFilesAreRenamedAndThePlayerComesBackWithThem) {
  NewPlayerAtTheTable("Zo\xeb");
  // A finished game in the statistics (with the award it brings), then a
  // game saved at the pass by Escape.
  StatsGame record = {};
  record.year = 2026;
  record.month = 5;
  record.day = 4;
  record.num_players = 4;
  record.hands_played = 9;
  for (int s = 0; s < 4; s++) record.players[s].score = static_cast<EngInt16>(10 + 30 * s);
  game_->GetStats()->FinishPlayerLoad();
  game_->GetStats()->RecordGame(record);
  for (long frames = 0; frames < 20000 && game_->GetHearts()->GetMainState() != TABLE_MS_PASSING; frames++) {
    Frame(false);
  }
  Key(SDLK_ESCAPE);
  Frames(5);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  Press("Main", "Exit");
  ASSERT_TRUE(program_->IsExiting());
  EngMainExit(1);  // the program ends (its player saved) before the files are touched

  // The files as an earlier version named them.
  size_t renamed = 0;
  for (const char* sub : {"Users", "SavedGames"}) {
    for (const std::string& name : Accented(Folder(sub))) {
      const std::string latin1 = EngTextUtf8ToLatin1(name);
      ASSERT_EQ(rename((Folder(sub) + "/" + name).c_str(), (Folder(sub) + "/" + latin1).c_str()), 0) << name;
      renamed++;
    }
  }
  EXPECT_EQ(renamed, 4u) << "the profile, statistics, awards and saved game";
  EXPECT_FALSE(FileExistsAt(Folder("Users/Zo\xc3\xab.usr")));

  RestartProgram();
  Frames(5);
  for (const char* file : {"Users/Zo\xc3\xab.usr", "Users/Zo\xc3\xab.sta", "Users/Zo\xc3\xab.awd",
                           "SavedGames/Zo\xc3\xab.dat"}) {
    EXPECT_TRUE(FileExistsAt(Folder(file))) << file;
    EXPECT_FALSE(FileExistsAt(Folder(EngTextUtf8ToLatin1(file).c_str()))) << file;
  }
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Press("Users", "Continue");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  Frames(3);
  EXPECT_STREQ(game_->GetPlayerOptions()->name, "Zo\xeb");
  EXPECT_TRUE(Button("Main", "ContinueGame")->IsEnabled()) << "the player's saved game is offered";
  game_->GetStats()->FinishPlayerLoad();
  const std::vector<StatsGame>* games = game_->GetStats()->GetPlayerGames();
  ASSERT_NE(games, nullptr);
  EXPECT_EQ(games->size(), 1u);
  EXPECT_GT(game_->GetAwards()->GetAwards()->GetTask(0, 1)->level, AWARDS_LEVEL_NONE);
  // The log names the player in UTF-8.
  const std::string log = ReadFileBytes(Folder("LogFile.txt"));
  EXPECT_TRUE(EngTextIsUtf8(log));
  EXPECT_NE(log.find("Zo\xc3\xab"), std::string::npos);
}

}  // namespace
