// What the game hands to the shared modules: the picture names, the web links
// of the start-up window and the extra files a deleted player leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngEncryption.h"
#include "EngTestFiles.h"
#include "PrefFolder.h"
#include "Program.h"
#include "UserClass.h"

namespace {

// The table pairs each module item with its picture file, and the name returned must match it
// exactly and also exist in the resource folder.
TEST(ProgramModules, PictureNamesAndLinks) {
  struct Case {
    ModulesItem item;
    const char* name;
  } cases[] = {{MODULES_ITEM_TITLE_PICTURE, "HeartsTitle.png"}, {MODULES_ITEM_MAKER_TEXT_ANIMATED, "FhText.ttx"},
               {MODULES_ITEM_RING, "FernRing.png"},             {MODULES_ITEM_MAKER_TEXT, "FhText.png"},
               {MODULES_ITEM_EFFECTS, "TexEffects1.png"},       {MODULES_ITEM_MENU_BG, "MenuBg.jpg"}};
  for (const Case& c : cases) {
    const char* name = Program_GetModulesItemFilenameCB(c.item);
    ASSERT_NE(name, nullptr) << c.item;
    EXPECT_STREQ(name, c.name);
    EXPECT_TRUE(FileExistsAt(TestResourceDir() + "/" + name)) << name;
  }
  // Clearing the log first means the message found below can only come from this call. An item
  // without a picture gives null and is logged.
  LogReset();
  EXPECT_EQ(Program_GetModulesItemFilenameCB(MODULES_ITEM_MISC), nullptr);
  EXPECT_TRUE(LogContains("Unexpected item 13"));

  for (int type : {1, 2, 3}) {
    const char* link = MainGetResolutionLinkCB(type);
    ASSERT_NE(link, nullptr) << type;
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // a link that begins with the prefix and npos otherwise.
    EXPECT_EQ(std::string(link).rfind("https://", 0), 0u) << link;
  }
  EXPECT_EQ(MainGetResolutionLinkCB(4), nullptr);
}

TEST(ProgramModules, DeletedPlayerLosesAccountAwardsStatisticsAndOldAvatarOnly) {
  TempDir home;
  const char* old_data = getenv("XDG_DATA_HOME");
  // Copied into a string because the setenv below may invalidate the pointer getenv returned.
  std::string saved = old_data ? old_data : "";
  // Must come before PrefFolderSetup, so that the user files are looked for under the temporary
  // folder and not in the real data folder.
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  pf_folder_name[0] = 0;
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  std::string users = home / "data/Fernhollow/Fernhollow Hearts/Users/";
  MakeDirs(users);
  // "Bob.Jr.acc" belongs to another player whose name begins with "Bob.", so a deletion that
  // matched by prefix would wrongly take it.
  const char* files[] = {"Bob.acc", "Bob.awd", "Bob.sta", "BobAvatar.tga", "Bob.usr", "Bob.Jr.acc"};
  for (const char* f : files) WriteFileBytes(users + f, f);
  Program_DeleteExtraUserFilesCB("Bob", 1, nullptr);  // a reset keeps them all
  for (const char* f : files) EXPECT_TRUE(FileExistsAt(users + f)) << f;
  Program_DeleteExtraUserFilesCB("Bob", 0, nullptr);
  for (const char* f : {"Bob.acc", "Bob.awd", "Bob.sta", "BobAvatar.tga"}) EXPECT_FALSE(FileExistsAt(users + f)) << f;
  for (const char* f : {"Bob.usr", "Bob.Jr.acc"}) EXPECT_TRUE(FileExistsAt(users + f)) << f;
  if (saved.empty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  // The name is global to the process, so it is emptied again to keep later tests from using a
  // path inside this temporary folder.
  pf_folder_name[0] = 0;
}

}  // namespace
