// File names on this platform are UTF-8 and engine text is Latin-1: the
// seam's two conversions, the engine's file functions through them, and the
// one-time renaming of files earlier versions named in Latin-1.
#include "EngFolders_MAC.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngFile.h"
#include "EngTestFiles.h"

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(EngFoldersMac, EngineTextAndSystemNamesConvertBothWays) {
  const struct {
    const char* label;
    const char* engine;    // what the engine holds
    const char* platform;  // the system's name for it
    bool comes_back;       // the system's name gives the engine text again
  } cases[] = {
      {"ASCII", "/home/ann/Users/Ann.usr", "/home/ann/Users/Ann.usr", true},
      {"a Latin-1 name", "Users/Zo\xeb.usr", "Users/Zo\xc3\xab.usr", true},
      {"Latin-1 letters at both ends", "\xc9lo\xefse\xff", "\xc3\x89lo\xc3\xafse\xc3\xbf", true},
      {"a folder the system gave in UTF-8 holding a typed name", "/home/j\xc3\xb6rg/\xd0\x97\xd0\xb0/Zo\xeb.sta",
       "/home/j\xc3\xb6rg/\xd0\x97\xd0\xb0/Zo\xc3\xab.sta", false},
      {"letters Latin-1 has not stay as the system named them", "\xd0\x97\xd0\xb0\xd0\xb3", "\xd0\x97\xd0\xb0\xd0\xb3",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string platform = EngTextToPlatform_MAC(c.engine);
    EXPECT_EQ(platform, c.platform);
    EXPECT_EQ(EngTextToPlatform_MAC(platform.c_str()), platform) << "converting twice changes nothing";
    if (c.comes_back) {
      EXPECT_EQ(EngNameFromPlatform_MAC(platform.c_str()), c.engine);
    }
  }
  // Names the system gave that are not UTF-8, or whose Latin-1 text would
  // read as other UTF-8, are kept as they came (they then name the same file).
  for (const char* raw : {"Zo\xeb", "\xc3\x83\xc2\xa9"}) {
    EXPECT_EQ(EngNameFromPlatform_MAC(raw), raw);
    EXPECT_EQ(EngTextToPlatform_MAC(EngNameFromPlatform_MAC(raw).c_str()), EngTextToPlatform_MAC(raw));
  }
}

// A player's files made, listed, moved and set aside through the engine
// bear UTF-8 names on the disk; the listing gives the engine's names.
TEST(EngFoldersMac, TheFileFunctionsUseTheSystemsNames) {
  TempDir dir;
  const std::string folder = dir / "Users";
  ASSERT_TRUE(EngFileCreateDirectory(folder.c_str(), 1));
  const std::string zoe = folder + "/Zo\xeb.usr";
  ASSERT_TRUE(EngFileWriteMemoryContentsToFile(zoe.c_str(), 0, "profile", 7));
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"Zo\xc3\xab.usr"});
  EXPECT_TRUE(EngFileExists(zoe.c_str(), 0));
  EXPECT_EQ(EngFileGetFileSize(zoe.c_str(), 0), 7u);
  ASSERT_TRUE(EngFileCopyFile(zoe.c_str(), (folder + "/Zo\xeb.bak").c_str(), 1));
  ASSERT_TRUE(EngFileMoveFile((folder + "/Zo\xeb.bak").c_str(), (folder + "/\xc9mile.usr").c_str()));
  char aside[256];
  ASSERT_TRUE(EngFileSetAside((folder + "/\xc9mile.usr").c_str(), ".bad", aside, sizeof(aside)));
  EXPECT_EQ(std::string(aside), folder + "/\xc9mile.usr.bad");
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"Zo\xc3\xab.usr", "\xc3\x89mile.usr.bad"}));
  DirList list;
  ASSERT_TRUE(list.OpenDir(folder.c_str(), nullptr, nullptr));
  ASSERT_TRUE(list.PrepareToGetFilenamesInDir());
  std::vector<std::string> listed;
  for (const char* n = list.GetNextFilenameInDir(); n[0]; n = list.GetNextFilenameInDir()) listed.push_back(n);
  list.CleanupAfterGettingFilenamesInDir();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Zo\xeb.usr", "\xc9mile.usr.bad"}));
  EXPECT_TRUE(EngFileDelete(zoe.c_str(), 1));
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"\xc3\x89mile.usr.bad"});
}

// Files earlier versions named in Latin-1 take their UTF-8 names once, in
// the folder and its sub-folders; a name taken already keeps the old file.
TEST(EngFoldersMac, LatinOneNamesAreRenamedOnce) {
  TempDir dir;
  const std::string users = dir / "Users", saved = dir / "SavedGames";
  MakeDirs(users);
  MakeDirs(saved);
  WriteFileBytes(users + "/Zo\xeb.usr", "profile");
  WriteFileBytes(users + "/Zo\xeb.sta", "statistics");
  WriteFileBytes(users + "/Ren\xe9.usr", "old");
  WriteFileBytes(users + "/Ren\xc3\xa9.usr", "new");
  WriteFileBytes(saved + "/Zo\xeb.dat", "saved game");
  EXPECT_EQ(EngFolderRenameLatin1Names_MAC(dir.path().c_str(), 1), 3);
  EXPECT_EQ(Entries(users),
            (std::vector<std::string>{"Ren\xc3\xa9.usr", "Ren\xe9.usr", "Zo\xc3\xab.sta", "Zo\xc3\xab.usr"}));
  EXPECT_EQ(ReadFileBytes(users + "/Ren\xc3\xa9.usr"), "new");
  EXPECT_EQ(ReadFileBytes(users + "/Zo\xc3\xab.sta"), "statistics");
  EXPECT_EQ(Entries(saved), std::vector<std::string>{"Zo\xc3\xab.dat"});
  EXPECT_EQ(EngFolderRenameLatin1Names_MAC(dir.path().c_str(), 1), 0);
}
