/*
 * Checks where the program keeps its data: the main folder under the XDG data folder, its
 * sub-folders, the user's own folders, and the moves from older places. The free functions share a
 * global folder name and path buffers, so a later call can overwrite an earlier result; the tests
 * copy results into std::string, except where they examine the sharing itself. PrefFolder objects
 * keep their own name and return heap copies. The fixture gives each test an empty home and clears
 * the global name, so a test calls the setup function before it relies on a main folder.
 */
#include "PrefFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngTestFiles.h"

namespace {

// A temporary home with its own XDG folders; the process's are restored after.
class PrefFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = getenv(v);
      // An empty string stands for a variable that was not set, and TearDown then unsets it again.
      saved_[v] = old ? old : "";
    }
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    pf_folder_name[0] = 0;
    // Turned off here so that tests can see which calls turn it on.
    EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(0);
    LogReset();
  }
  void TearDown() override {
    for (auto& kv : saved_) {
      if (kv.second.empty())
        unsetenv(kv.first.c_str());
      else
        setenv(kv.first.c_str(), kv.second.c_str(), 1);
    }
    // The log may point into home_, which is destroyed after TearDown, so it is detached first.
    DebugSetLogFilename(nullptr, 0);
    pf_folder_name[0] = 0;
  }
  // Matches the XDG_DATA_HOME value chosen in SetUp.
  std::string Data(const std::string& rest) const { return home_ / ("data/Fernhollow/" + rest); }

  TempDir home_;
  std::map<std::string, std::string> saved_;
};

}  // namespace

TEST_F(PrefFolderTest, SetupMakesTheDataFolderAndPointsTheLogThere) {
  // With no name set, the current folder is the answer and the log says why.
  EXPECT_STREQ(PrefFolderGetMainFolder(), ".");
  EXPECT_TRUE(LogContains("Folder name is empty"));

  std::string main = Data("Fernhollow Hearts");
  EXPECT_EQ(std::string(PrefFolderSetup("Fernhollow Hearts", 1, "LogFile.txt", 1)), main);
  EXPECT_TRUE(DirExistsAt(main));
  EXPECT_EQ(std::string(DebugGetLogFilename()), main + "/LogFile.txt");
  EXPECT_TRUE(EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC());

  // Without XDG_DATA_HOME, Application Support is ~/.local/share.
  unsetenv("XDG_DATA_HOME");
  // The environment is read on each call, so the change takes effect without another setup.
  EXPECT_EQ(std::string(PrefFolderGetMainFolder()), home_ / ".local/share/Fernhollow/Fernhollow Hearts");
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);

  // 127 characters is the longest name accepted. At 128 the name is refused and the earlier one is
  // lost too, so the main folder falls back to ".".
  std::string n127(127, 'n'), n128(128, 'n');
  LogReset();
  PrefFolderSetup(n128.c_str(), 0, nullptr, 1);
  EXPECT_TRUE(LogContains("Invalid folder name"));
  EXPECT_STREQ(PrefFolderGetMainFolder(), ".");
  PrefFolderSetup(n127.c_str(), 0, nullptr, 1);
  EXPECT_EQ(std::string(PrefFolderGetMainFolder()), Data(n127));
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);

  std::string long_file(130, 'f');
  // An overlong file name is replaced by Temp.dat, so the result is still a usable path inside the
  // main folder.
  EXPECT_EQ(std::string(PrefFolderGetMainFolderWithFileAppended(long_file.c_str())), main + "/Temp.dat");
  EXPECT_TRUE(LogContains("Filename too long"));
  EXPECT_EQ(std::string(PrefFolderGetMainFolderWithFileAppended("Resolution.dat")), main + "/Resolution.dat");
  LogReset();
  EXPECT_EQ(std::string(PrefFolderGetMainFolderWithFileAppended(nullptr)), main);
  EXPECT_TRUE(LogContains("No file specified"));
}

TEST_F(PrefFolderTest, SubFoldersShareBuffersAndCreateOneLevel) {
  // Copied into a string because later calls reuse the buffer behind the returned pointer.
  std::string main = PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  char* users = PrefFolderGetSubFolder("Users", 1);
  EXPECT_EQ(std::string(users), main + "/Users");
  EXPECT_TRUE(DirExistsAt(main + "/Users"));
  char* saved = PrefFolderGetSubFolder("SavedGames", 0);
  EXPECT_EQ(users, saved);  // the same buffer: the first result now holds the second path
  EXPECT_EQ(std::string(users), main + "/SavedGames");
  EXPECT_FALSE(DirExistsAt(main + "/SavedGames"));  // not created without the flag

  EXPECT_EQ(std::string(PrefFolderGetSubFolderWithFileAppended("Users", "Ann.usr", 1)),
            main + "/Users/Ann.usr");

  // The sub-sub-folder call builds the parent path in pf_buffer and returns its result from
  // another buffer, so held ends up with the parent.
  char* held = pf_buffer;
  EXPECT_EQ(std::string(PrefFolderGetSubSubFolder("Avatars", "Online", 1)), main + "/Avatars/Online");
  EXPECT_TRUE(DirExistsAt(main + "/Avatars/Online"));
  EXPECT_EQ(std::string(held), main + "/Avatars");
  EXPECT_EQ(std::string(PrefFolderGetMainFolderWithFileAppended("x")), main + "/x");
  EXPECT_EQ(std::string(PrefFolderGetSubSubFolderWithFileAppended("Avatars", "Online", "p.jpg", 1)),
            main + "/Avatars/Online/p.jpg");

  LogReset();
  std::string n128(128, 's');
  // A refused sub-folder name gives the parent path and not null, so files would then land
  // directly in the main folder.
  EXPECT_EQ(std::string(PrefFolderGetSubFolder(n128.c_str(), 1)), main);
  EXPECT_TRUE(LogContains("Invalid sub folder name"));
  EXPECT_EQ(std::string(PrefFolderGetSubSubFolder("", "x", 1)), main);
  EXPECT_TRUE(LogContains("Invalid sub or sub sub folder name"));

  // A file where the folder should be: creation fails, the parent is returned.
  WriteFileBytes(main + "/Boards", "not a folder");
  EXPECT_EQ(std::string(PrefFolderGetSubFolder("Boards", 1)), main);
  EXPECT_TRUE(LogContains("Could not create directory <" + main + "/Boards>"));

  std::string common = home_ / "data/Fernhollow/Common";
  // The common folder sits beside the game's own folder, not inside it.
  EXPECT_EQ(std::string(PrefFolderGetFernhollowCommonFolder()), common);
  EXPECT_EQ(std::string(PrefFolderGetFernhollowCommonSubFolder("Card Decks", 1)), common + "/Card Decks");
  EXPECT_TRUE(DirExistsAt(common + "/Card Decks"));
}

TEST_F(PrefFolderTest, UserFoldersFollowXdgUserDirs) {
  mkdir((home_ / "config").c_str(), 0700);
  WriteFileBytes(home_ / "config/user-dirs.dirs",
                 "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n");
  // $HOME in the entry is expanded, and the path is returned although this test has not made the
  // folder yet.
  EXPECT_EQ(std::string(PrefFolderGetMyDocsFolder()), home_ / "Docs");
  EXPECT_EQ(std::string(PrefFolderGetDesktopFolder()), home_ / "Desktop");  // $HOME means unset

  // The getters never create the user folders themselves.
  LogReset();
  // Unlike the two getters above, this one answers "." until the folder exists.
  EXPECT_STREQ(PrefFolderGetDownloadsFolder(), ".");
  EXPECT_TRUE(LogContains("Folder does not exist [" + home_ / "Downloads" + "]."));
  mkdir((home_ / "Downloads").c_str(), 0700);
  EXPECT_EQ(std::string(PrefFolderGetDownloadsFolderWithFileAppended("HeartsAwards.dat")),
            home_ / "Downloads/HeartsAwards.dat");
  EXPECT_EQ(std::string(PrefFolderGetDownloadsSubFolder("Decks", 1)), home_ / "Downloads/Decks");

  mkdir((home_ / "Docs").c_str(), 0700);
  EXPECT_EQ(std::string(PrefFolderGetMyDocsSubFolderWithFileAppended("Fernhollow", "a.deck")),
            home_ / "Docs/Fernhollow/a.deck");
  // With the flag set, both levels below the documents folder are made.
  EXPECT_EQ(std::string(PrefFolderGetMyDocsSubSubFolder("Fernhollow", "Card Decks", 1)),
            home_ / "Docs/Fernhollow/Card Decks");
  EXPECT_TRUE(DirExistsAt(home_ / "Docs/Fernhollow/Card Decks"));
  // Flag 0 builds the path without needing any of it to exist.
  EXPECT_EQ(std::string(PrefFolderGetDesktopSubFolder("Shots", 0)), home_ / "Desktop/Shots");
}

TEST_F(PrefFolderTest, OldPreferencesFolderMovesToApplicationSupport) {
  std::string prefs = home_ / "config/Fernhollow/Fernhollow Hearts";
  MakeDirs(prefs);
  WriteFileBytes(prefs + "/Resolution.dat", "res");
  // The whole folder moves from the config side to the data side, and the call also switches
  // Application Support on, which SetUp had turned off.
  EXPECT_EQ(PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC("Fernhollow Hearts"), 1);
  EXPECT_EQ(ReadFileBytes(Data("Fernhollow Hearts/Resolution.dat")), "res");
  EXPECT_FALSE(DirExistsAt(prefs));
  EXPECT_TRUE(EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC());

  // Both present: nothing moves.
  MakeDirs(prefs);
  WriteFileBytes(prefs + "/Resolution.dat", "older");
  EXPECT_EQ(PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC("Fernhollow Hearts"), 0);
  EXPECT_EQ(ReadFileBytes(Data("Fernhollow Hearts/Resolution.dat")), "res");
  EXPECT_TRUE(FileExistsAt(prefs + "/Resolution.dat"));
  EXPECT_EQ(PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC(""), 0);
  // Nothing in Preferences: nothing to do, but the answer is 1.
  EXPECT_EQ(PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC("Other"), 1);
}

TEST_F(PrefFolderTest, PlayersMoveFromTheEarlierEditionProfileLast) {
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(1);
  std::string old_users = Data(PREF_FOLDER_EARLIER_EDITION_NAME "/Users");
  MakeDirs(old_users);
  // Ann has a full set, Bob will clash with a profile in the new folder, Cid has no .usr file, and
  // README has no extension.
  for (const char* f : {"Ann.usr", "Ann.sta", "Bob.usr", "Bob.sta", "Cid.sta", "README"})
    WriteFileBytes(old_users + "/" + f, std::string("old ") + f);
  // The new Users folder does not exist yet, so nothing moves and Ann's files are still there for
  // the second call.
  EXPECT_EQ(PrefFolderMoveOldUsersIfAnyToNewFolder(PREF_FOLDER_EARLIER_EDITION_NAME, "Fernhollow Hearts"), 0);

  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  std::string new_users = Data("Fernhollow Hearts/Users");
  // The move needs this folder to be there already; the test makes it by hand.
  ASSERT_EQ(mkdir(new_users.c_str(), 0700), 0);
  WriteFileBytes(new_users + "/Bob.usr", "new Bob");
  LogReset();
  EXPECT_EQ(PrefFolderMoveOldUsersIfAnyToNewFolder(PREF_FOLDER_EARLIER_EDITION_NAME, "Fernhollow Hearts"), 1);
  EXPECT_EQ(ReadFileBytes(new_users + "/Ann.usr"), "old Ann.usr");
  EXPECT_EQ(ReadFileBytes(new_users + "/Ann.sta"), "old Ann.sta");
  EXPECT_FALSE(FileExistsAt(old_users + "/Ann.usr"));
  EXPECT_EQ(ReadFileBytes(new_users + "/Bob.usr"), "new Bob");  // Bob stays where he was
  EXPECT_TRUE(FileExistsAt(old_users + "/Bob.usr"));
  EXPECT_TRUE(FileExistsAt(old_users + "/Bob.sta"));
  // An existing profile blocks the player's other files as well, so old statistics are not mixed
  // with a new profile.
  EXPECT_FALSE(FileExistsAt(new_users + "/Bob.sta"));
  EXPECT_TRUE(FileExistsAt(old_users + "/Cid.sta"));  // no profile, no move
  EXPECT_TRUE(LogContains("No extension in [README]."));
  EXPECT_EQ(PrefFolderMoveOldUsersIfAnyToNewFolder(nullptr, "x"), 0);
}

TEST_F(PrefFolderTest, ClassGivesHeapResults) {
  PrefFolder folder;
  char* main = folder.Setup("Fernhollow Hearts", 0, nullptr, 1);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(std::string(main), Data("Fernhollow Hearts"));
  std::string long_file(128, 'x');
  // Here an overlong file name gives the bare folder, whereas the free function above substitutes
  // Temp.dat.
  char* refused = folder.GetMainFolderWithFileAppended(long_file.c_str());
  EXPECT_EQ(std::string(refused), Data("Fernhollow Hearts"));
  char* sub = folder.GetSubFolderWithFileAppended("Users", "Ann.usr", 1);
  EXPECT_EQ(std::string(sub), Data("Fernhollow Hearts/Users/Ann.usr"));
  char* common = folder.GetFernhollowCommonSubFolder("Card Decks", 1);
  EXPECT_EQ(std::string(common), Data("Common/Card Decks"));
  // Each call returned its own block, so each is freed separately.
  for (char* p : {main, refused, sub, common}) EngFree(p, 1, "t");
  EXPECT_EQ(pf_folder_name[0], 0);  // the class keeps its own name
}

// A sub-folder that is a link to a place outside the data folder is not used
// (the player is told, once); a link that stays inside is.
TEST_F(PrefFolderTest, SubFolderLinksMustStayInsideTheDataFolder) {
  const std::string main = PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  TempDir outside;
  // Three kinds of link: SavedGames leads outside, Boards leads nowhere, and Users leads to a real
  // folder within the data folder.
  ASSERT_EQ(symlink(outside.path().c_str(), (main + "/SavedGames").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/place", (main + "/Boards").c_str()), 0);
  MakeDirs(main + "/RealUsers");
  ASSERT_EQ(symlink((main + "/RealUsers").c_str(), (main + "/Users").c_str()), 0);

  // A refused link is treated like a bad name: the main folder takes its place and the file name
  // is added to that.
  EXPECT_EQ(std::string(PrefFolderGetSubFolderWithFileAppended("SavedGames", "Ann.dat", 1)), main + "/Ann.dat");
  EXPECT_EQ(std::string(PrefFolderGetSubFolder("SavedGames", 1)), main);
  EXPECT_EQ(std::string(PrefFolderGetSubSubFolder("SavedGames", "x", 1)), main);
  // The refusal comes before creation, so nothing is made at the far end of the link.
  EXPECT_FALSE(DirExistsAt(outside / "x"));
  EXPECT_EQ(std::string(PrefFolderGetSubFolder("Boards", 1)), main) << "a link to nowhere cannot be checked";
  EXPECT_FALSE(PrefFolderIsSubFolderUsable("SavedGames"));
  // The accepted path keeps the link's name; it is not replaced by the target.
  EXPECT_EQ(std::string(PrefFolderGetSubFolder("Users", 1)), main + "/Users");
  EXPECT_TRUE(PrefFolderIsSubFolderUsable("Users"));
  EXPECT_TRUE(PrefFolderIsSubFolderUsable("Avatars")) << "a folder not made yet";

  char title[128], text[1024];
  // Empties the queue of player messages. SavedGames was refused several times above but appears
  // once, and the order is that of the first refusals.
  std::vector<std::string> told;
  while (EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text))) told.push_back(text);
  ASSERT_EQ(told.size(), 2u) << "once per folder";
  EXPECT_NE(told[0].find(main + "/SavedGames"), std::string::npos) << told[0];
  EXPECT_NE(told[1].find(main + "/Boards"), std::string::npos) << told[1];
}

// One process at a time holds a data folder; the lock goes with the process.
TEST_F(PrefFolderTest, OneProcessAtATimeHoldsTheDataFolder) {
  // Set up before the fork so that both processes have the same folder name.
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  // One pipe reports the child's lock result; the other carries no data, and closing it tells the
  // child to end.
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child must drop its copy of the write end, or its read below would never see the pipe
    // close.
    close(to_child[1]);
    char held = static_cast<char>(PrefFolderLockMainFolder());
    if (write(from_child[1], &held, 1) != 1) _exit(1);
    char done;
    // Returns 0 once the parent closes its end; only a negative result is an error.
    if (read(to_child[0], &done, 1) < 0) _exit(1);  // until the parent has tried
    // _exit skips destructors and the test framework's own ending, so the child does not clean up
    // the temporary home that the parent still uses.
    _exit(0);
  }
  char held = 0;
  // Blocks until the child has tried for the lock, so the parent's attempt cannot come first.
  ASSERT_EQ(read(from_child[0], &held, 1), 1);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(PrefFolderLockMainFolder(), 0) << "held by the other process";
  close(to_child[1]);
  int status = 0;
  // The lock is released when the child ends, so the parent has to wait for that before trying
  // again.
  waitpid(child, &status, 0);
  EXPECT_EQ(PrefFolderLockMainFolder(), 1) << "free once that process has ended";
  // Asking again while already holding the lock succeeds too.
  EXPECT_EQ(PrefFolderLockMainFolder(), 1);
  for (int fd : {to_child[0], from_child[0], from_child[1]}) close(fd);
}
