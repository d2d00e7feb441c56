// A player whose files an earlier version named in Latin-1: the next start
// gives them the UTF-8 names the system shows, and the player comes back
// with the saved game, the statistics and the awards. Two names that would
// share one file: a new player may not take the second, and the players of
// an earlier version that share one are both kept, the second renamed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsAwards.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinPopup.h"
#include "MainScreen.h"
#include "Program.h"
#include "Stats.h"
#include "TextFile.h"
#include "UserClass.h"
#include "UserInfo.h"
#include "UserLoad.h"
#include "UserNew.h"
#include "UserScreens.h"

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
  // A finished game against the computer in the loaded player's statistics,
  // scored (with the award that brings) or at nil.
  void RecordAGame(bool scored) {
    StatsGame record = {};
    record.year = 2026;
    record.month = 5;
    record.day = 4;
    record.num_players = 4;
    record.hands_played = 9;
    for (int s = 0; scored && s < 4; s++) record.players[s].score = static_cast<EngInt16>(10 + 30 * s);
    game_->GetStats()->FinishPlayerLoad();
    game_->GetStats()->RecordGame(record);
  }
};

TEST_F(PlayerFileNames, LatinOneNamedFilesAreRenamedAndThePlayerComesBackWithThem) {
  NewPlayerAtTheTable("Zo\xeb");
  // A finished game in the statistics (with the award it brings), then a
  // game saved at the pass by Escape.
  RecordAGame(true);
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

// The names a new player types whose letters spell another name in UTF-8
// ("JosÃ©" is written as "José", "Â°x" as "°x"): refused as taken, as that
// name's files are theirs, with nothing made; the name their letters spell
// is taken as it is.
TEST_F(PlayerFileNames, ANameWhoseFilesWouldBeAnothersIsRefusedAsTaken) {
  Frames(3);
  OpenNewPlayerScreen();
  if (game_->GetMWin()->PopupIsOn()) Key(SDLK_ESCAPE);  // the first-start name proposal
  Frames(2);
  UserNewCC* user_new = Screens()->GetUserScreens()->GetUserNewCC();
  // Typed as the keyboard gives them, in UTF-8: "JosÃ©" and "Â°x".
  for (const char* typed : {"Jos\xc3\x83\xc2\xa9", "\xc3\x82\xc2\xb0x"}) {
    SCOPED_TRACE(typed);
    DebugClearLog(0);
    Press("UserNew", "Name");
    ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
    Type(typed);
    Key(SDLK_RETURN);
    Frames(8);
    EXPECT_TRUE(LogContains("would name the files of")) << "not refused as taken";
    EXPECT_STREQ(user_new->GetName(), "") << "the name was kept";
    ASSERT_TRUE(game_->GetMWin()->PopupIsOn()) << "the refusal was not told";
    EXPECT_STREQ(game_->GetMWin()->PopupGetState()->msg->GetTextP(), "That user already exists");
    PressButton(game_->GetMWin()->PopupGetButton("OK"));
    Frames(2);
    Press("UserNew", "Continue");
    EXPECT_EQ(Current(), EngFourCharID("uNEW")) << "a player was made";
    if (game_->GetMWin()->PopupIsOn()) game_->GetMWin()->PopupTurnOff();  // "The name is empty."
  }
  EXPECT_TRUE(Accented(Folder("Users")).empty()) << "a file was made";
  // "José" itself is a name of its own.
  Press("UserNew", "Name");
  Type("Jos\xc3\xa9");
  Key(SDLK_RETURN);
  Frames(8);
  EXPECT_STREQ(user_new->GetName(), "Jos\xe9");
  Press("UserNew", "Continue");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_TRUE(FileExistsAt(Folder("Users/Jos\xc3\xa9.usr")));
}

// An earlier version kept "José" in a Latin-1 file and "JosÃ©" in the file
// whose bytes read "José" in UTF-8. The next start keeps both: "JosÃ©",
// whose name can no longer name its file, takes the name its file has, and
// the Latin-1 "José", whose UTF-8 name is now the other's, moves with its
// statistics to "José 2". Each is told; each loads its own records.
TEST_F(PlayerFileNames, PlayersOfAnEarlierVersionWhoseNamesShareAFileAreBothKept) {
  NewPlayerToMainMenu("Jos\xc3\xa9");
  RecordAGame(false);
  Press("Main", "Exit");
  ASSERT_TRUE(program_->IsExiting());
  EngMainExit(1);

  // The earlier version's files: "José" in Latin-1 (with its statistics),
  // "JosÃ©" in the bytes that read "José" in UTF-8 (without any).
  const std::string users = Folder("Users") + "/";
  // The profile as the program writes it (a plain record).
  std::string profile = ReadFileBytes(users + "Jos\xc3\xa9.usr");
  ASSERT_EQ(profile.size(), sizeof(UserInfo));
  UserInfo info;
  memcpy(&info, profile.data(), sizeof(info));
  ASSERT_STREQ(info.name, "Jos\xe9");
  for (const char* ext : {".usr", ".sta", ".awd"}) {
    ASSERT_EQ(rename((users + "Jos\xc3\xa9" + ext).c_str(), (users + "Jos\xe9" + ext).c_str()), 0) << ext;
  }
  memset(info.name, 0, sizeof(info.name));
  strcpy(info.name, "Jos\xc3\xa9");  // "JosÃ©"
  profile.assign(reinterpret_cast<const char*>(&info), sizeof(info));
  WriteFileBytes(users + "Jos\xc3\xa9.usr", profile);

  RestartProgram();
  Frames(5);
  EXPECT_TRUE(FileExistsAt(users + "Jos\xc3\xa9.usr"));
  EXPECT_TRUE(FileExistsAt(users + "Jos\xc3\xa9 2.usr"));
  EXPECT_TRUE(FileExistsAt(users + "Jos\xc3\xa9 2.sta")) << "the statistics went with their player";
  for (const std::string& name : Accented(Folder("Users"))) EXPECT_TRUE(EngTextIsUtf8(name)) << "left in Latin-1";
  // Both are told, one message at a time.
  std::vector<std::string> told;
  for (int i = 0; i < 4 && game_->GetMWin()->PopupIsOn(); i++) {
    told.push_back(game_->GetMWin()->PopupGetState()->msg->GetTextP());
    if (i == 0) Shot("players_renamed_told.png");
    PressButton(game_->GetMWin()->PopupGetButton("OK"));
    Frames(3);
  }
  EXPECT_EQ(told, (std::vector<std::string>{
                      "The player \"Jos\xc3\xa9\" of an earlier version is now called \"Jos\xe9\", the name its files have.",
                      "Two players of an earlier version are now both called \"Jos\xe9\": the second is now \"Jos\xe9 2\"."}));
  // The list holds both, each loading its own profile and records.
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  UserLoadCC* load = Screens()->GetUserScreens()->GetUserLoadCC();
  load->SetupUserNameList();
  std::vector<std::string> names;
  for (int i = 0; i < load->GetNumUsers(); i++) names.push_back(load->GetUsersLocalName(i));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Jos\xe9", "Jos\xe9 2"}));
  Screens()->GotoScreen(EngFourCharID("uSEL"), nullptr);
  Frames(3);
  MWinButton* list = Button("UserSelect", "Panel");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->PanelGetNumEntries(), 2);
  Shot("players_both_kept.png");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    UserClass* user = game_->GetUser();
    ASSERT_TRUE(user->LoadUser(name.c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(std::string(user->GetInfo()->name), name);
    game_->GetStats()->StartPlayerLoad();
    game_->GetStats()->FinishPlayerLoad();
    ASSERT_NE(game_->GetStats()->GetPlayerGames(), nullptr);
    EXPECT_EQ(game_->GetStats()->GetPlayerGames()->size(), name == "Jos\xe9" ? 0u : 1u);
    user->Unload();
  }
}

}  // namespace
