// Board sets: the ".brd" files, the list of at most 50 sets from two folders,
// the current number and the name rule, on a temporary home folder.
#include "Sets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EngTestFiles.h"
#include "PrefFolder.h"

namespace {

// Gives each test an empty home folder, so the list starts with just the nine built-in sets and
// files written by a test take numbers from 9 on.
class SetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment has to be in place before PrefFolderSetup, so that the folders it works out
    // lie inside the temporary home.
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    // Both paths are spelled out by hand instead of being asked from Sets, so a change of the
    // folder layout makes the tests fail.
    program_ = home_ / "data/Fernhollow/Fernhollow Hearts/Boards";
    docs_ = home_ / "Documents/Fernhollow Hearts/Boards";
    LogReset();
  }
  // A set's name is its file name without the ending; the folder alone tells two sets of the same
  // name apart.
  std::string Brd(const std::string& folder, const std::string& name) { return folder + "/" + name + ".brd"; }

  TempDir home_;
  std::string program_, docs_;
};

TEST_F(SetsTest, SavedSetReadsBackRoundedToThreeDecimalsWithCrlfLines) {
  Sets sets(nullptr);
  // Starting from the template leaves the fields not set below with known values, such as the
  // zeros in the BG_COL_1 line.
  SetDesktop s = sets_default_set_desktop;
  s.bg_type = 2;
  strcpy(s.bg_filename, "/home/ann/My Pictures/sky blue.png");
  strcpy(s.bg_std_tex, "Sea");
  s.bg_col1[0] = 0.12345f;
  // Rounds up across the whole number: three decimals turn 0.9996 into 1.000, while 0.12345
  // becomes 0.123.
  s.bg_col2[2] = 0.9996f;
  s.bg_gradient_type = 6;
  s.bg_tiling[0] = 4;
  s.bg_tiling[1] = 3;
  s.table_type = 2;
  strcpy(s.table_filename, "/tmp/felt.jpg");
  strcpy(s.table_std_tex, "Wood & Velvet 3");
  s.table_col1[1] = 0.25f;
  s.table_gradient_type = 7;
  s.table_shape = 11;
  s.table_tiling[0] = 2;
  s.table_extra_size[0] = 0.665f;
  s.table_extra_size[1] = 0.0904f;
  s.table_lit = 0;
  ASSERT_EQ(sets.SaveSetDesktop("Mine", &s), 1);

  std::string text = ReadFileBytes(Brd(program_, "Mine"));
  // Searching backwards from position 0 can only match at the start, so this pins the first four
  // lines, their order and their line ends.
  EXPECT_EQ(text.rfind("BG_TYPE: 2\r\nBG_FILENAME: /home/ann/My Pictures/sky blue.png\r\nBG_STD_TEX: Sea\r\n"
                       "BG_COL_1: 0.123 0.000 0.000\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\nTABLE_EXTRA_SIZE: 0.665 0.090\r\nTABLE_LIT: 0\r\n"), std::string::npos);

  // Nine built-in sets and the saved one make 10, which puts the new set at number 9.
  ASSERT_EQ(sets.GetSetsDesktop(), 10);
  *sets.GetCurSetVarDesktop() = 9;
  ASSERT_EQ(sets.LoadCurSetDesktop(), 1);
  const SetDesktop* r = sets.GetCurrentSetDesktop();
  EXPECT_EQ(r->bg_type, 2);
  // A path with spaces must come back whole, so the value runs to the end of its line and not to
  // the first blank.
  EXPECT_STREQ(r->bg_filename, s.bg_filename);
  EXPECT_STREQ(r->bg_std_tex, "Sea");
  EXPECT_FLOAT_EQ(r->bg_col1[0], 0.123f);
  EXPECT_FLOAT_EQ(r->bg_col2[2], 1.0f);
  EXPECT_EQ(r->bg_gradient_type, 6);
  EXPECT_EQ(r->bg_tiling[0], 4);
  EXPECT_EQ(r->bg_tiling[1], 3);
  EXPECT_EQ(r->table_type, 2);
  EXPECT_STREQ(r->table_filename, "/tmp/felt.jpg");
  EXPECT_STREQ(r->table_std_tex, "Wood & Velvet 3");
  EXPECT_FLOAT_EQ(r->table_col1[1], 0.25f);
  EXPECT_EQ(r->table_gradient_type, 7);
  EXPECT_EQ(r->table_shape, 11);
  EXPECT_EQ(r->table_tiling[0], 2);
  EXPECT_FLOAT_EQ(r->table_extra_size[0], 0.665f);
  EXPECT_FLOAT_EQ(r->table_extra_size[1], 0.090f);
  EXPECT_EQ(r->table_lit, 0);
}

TEST_F(SetsTest, ReaderTakesTheFirstKeyAnywhereAndKeepsTheTemplateOtherwise) {
  MakeDirs(program_);
  // The last four members are the expected results. In the second file the indented shape 4 is
  // found, while the unreadable "x" leaves lit at 1. In the third the blank before the very first
  // key leaves the texture at "Blinds". In the fourth BG_TYPE is found behind "junk", and "9
  // extra" reads as 9.
  struct Case {
    const char* file;
    const char* table_tex;
    int shape;
    int lit;
    int bg_type;
  } cases[] = {
      {"TABLE_STD_TEX: Pond\r\n", "Pond", 0, 1, 0},
      {"TABLE_STD_TEX: Pond\n  TABLE_SHAPE: 4\nnonsense\nTABLE_LIT: x\n", "Pond", 4, 1, 0},
      {" TABLE_STD_TEX: Pond\nTABLE_LIT: 0\nBG_TYPE: abc\n", "Blinds", 0, 0, 0},
      {"junk BG_TYPE: 1\r\nTABLE_SHAPE: 9 extra\r\n", "Blinds", 9, 1, 1},
  };
  for (const Case& c : cases) {
    WriteFileBytes(Brd(program_, "One"), c.file);
    Sets sets(nullptr);
    *sets.GetCurSetVarDesktop() = 20;
    // Building the list also loads the current set, which is why the record can be checked without
    // a separate load.
    ASSERT_EQ(sets.GetSetsDesktop(), 10);
    ASSERT_EQ(*sets.GetCurSetVarDesktop(), 9) << "an out-of-range number moves to the last set";
    const SetDesktop* r = sets.GetCurrentSetDesktop();
    EXPECT_STREQ(r->table_std_tex, c.table_tex) << c.file;
    EXPECT_EQ(r->table_shape, c.shape) << c.file;
    EXPECT_EQ(r->table_lit, c.lit) << c.file;
    EXPECT_EQ(r->bg_type, c.bg_type) << c.file;
    // None of the files has this key, so the 1 comes from the template.
    EXPECT_EQ(r->table_gradient_type, 1) << c.file;
  }
}

// A shared set with a colour or size beyond its range (or no number at all)
// keeps the field as it was: the board builder turns them into pixels.
TEST_F(SetsTest, NumbersOutOfRangeKeepTheirField) {
  MakeDirs(program_);
  WriteFileBytes(Brd(program_, "One"), "TABLE_SHAPE: 2\r\n");
  // Loads the file with only a valid shape, as the baseline for the fields that the bad lines
  // below must not change.
  Sets plain(nullptr);
  *plain.GetCurSetVarDesktop() = 9;
  ASSERT_EQ(plain.GetSetsDesktop(), 10);
  // A copy by value, so the comparison does not depend on what the Sets object holds later.
  const SetDesktop before = *plain.GetCurrentSetDesktop();

  // The bad values are one too large, one that is no number, one negative and one infinite. The
  // last line is valid and shows that reading goes on after a refusal.
  WriteFileBytes(Brd(program_, "One"),
                 "TABLE_SHAPE: 2\r\nBG_COL_1: 1e30 0 0\r\nTABLE_COL_2: nan 0.5 0.5\r\nTABLE_COL_1: 0.5 -0.1 0.5\r\n"
                 "TABLE_EXTRA_SIZE: inf 1\r\nBG_COL_2: 0.25 0.5 0.75\r\n");
  LogReset();
  Sets sets(nullptr);
  *sets.GetCurSetVarDesktop() = 9;
  ASSERT_EQ(sets.GetSetsDesktop(), 10);
  const SetDesktop* r = sets.GetCurrentSetDesktop();
  // A line counts as a whole: in "0.5 -0.1 0.5" only the middle number is out of range, yet all
  // three components must keep their values.
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(r->bg_col1[k], before.bg_col1[k]);
    EXPECT_EQ(r->table_col1[k], before.table_col1[k]);
    EXPECT_EQ(r->table_col2[k], before.table_col2[k]);
  }
  EXPECT_EQ(r->table_extra_size[0], before.table_extra_size[0]);
  EXPECT_FLOAT_EQ(r->bg_col2[2], 0.75f) << "a good line still counts";
  EXPECT_TRUE(LogContains("Value out of range for TABLE_EXTRA_SIZE."));
  EXPECT_TRUE(LogContains("Value out of range for BG_COL_1."));
}

TEST_F(SetsTest, ListHoldsAtMostFiftySetsFromBothFolders) {
  MakeDirs(program_);
  MakeDirs(docs_);
  // Counting from 100 gives every name three digits, so alphabetical and numerical order agree.
  for (int i = 0; i < 41; i++) WriteFileBytes(Brd(program_, "P" + std::to_string(100 + i)), "TABLE_SHAPE: 1\r\n");
  for (int i = 0; i < 3; i++) WriteFileBytes(Brd(docs_, "D" + std::to_string(i)), "TABLE_SHAPE: 2\r\n");
  // None of these three may take a place: a wrong ending, an ending without a name, and a folder
  // with the right ending. One that did would move the numbers checked below.
  WriteFileBytes(docs_ + "/notes.txt", "x");
  WriteFileBytes(docs_ + "/.brd", "x");
  MakeDirs(docs_ + "/Folder.brd");
  Sets sets(nullptr);
  // 9 built-in, 3 from Documents and 41 from the program folder would be 53. The program folder is
  // listed last, so it loses three and keeps 38, P100 to P137, at numbers 12 to 49.
  ASSERT_EQ(sets.GetSetsDesktop(), 50);
  EXPECT_STREQ(sets.GetSetName(0), "Default Board 1");
  EXPECT_EQ(sets.GetSetSource(8), SETS_SOURCE_BUILT_IN);
  EXPECT_STREQ(sets.GetSetName(9), "D0");
  EXPECT_EQ(sets.GetSetSource(11), SETS_SOURCE_DOCUMENTS);
  EXPECT_STREQ(sets.GetSetName(12), "P100");
  EXPECT_EQ(sets.GetSetSource(12), SETS_SOURCE_PROGRAM);
  EXPECT_STREQ(sets.GetSetName(49), "P137");
  EXPECT_EQ(sets.GetSetNumFromNameDesktop("P137"), 49);
  // The file exists on disk, but a set that found no place in the list cannot be found by name.
  EXPECT_EQ(sets.GetSetNumFromNameDesktop("P138"), -1);
  EXPECT_EQ(sets.GetSetName(50), nullptr);
}

TEST_F(SetsTest, CurrentNumberOutOfRangeBecomesTheLastSet) {
  MakeDirs(program_);
  for (int i = 0; i < 3; i++) WriteFileBytes(Brd(program_, "S" + std::to_string(i)), "TABLE_SHAPE: 3\r\n");
  // With 12 sets the valid numbers are 0 to 11, so 12 is the first one too high. A negative number
  // also goes to the last set, not to the first.
  for (int start : {60, -3, 12}) {
    Sets sets(nullptr);
    *sets.GetCurSetVarDesktop() = static_cast<EngInt16>(start);
    EXPECT_EQ(sets.GetSetsDesktop(), 12);
    EXPECT_EQ(*sets.GetCurSetVarDesktop(), 11) << start;
    EXPECT_EQ(sets.GetCurrentSetDesktop()->table_shape, 3);
  }
  Sets sets(nullptr);
  *sets.GetCurSetVarDesktop() = 8;
  // 8 is in range and stays, so the last built-in set is loaded and not the last one from a file.
  sets.GetSetsDesktop();
  EXPECT_STREQ(sets.GetCurrentSetDesktop()->table_std_tex, "Wood Table");
  EXPECT_FLOAT_EQ(sets.GetCurrentSetDesktop()->table_extra_size[0], 0.665f);
}

TEST_F(SetsTest, CreateRefusesExistingFilesAndUnsafeNames) {
  Sets sets(nullptr);
  ASSERT_EQ(sets.CreateNewSetDesktop("Green"), 1);
  std::string before = ReadFileBytes(Brd(program_, "Green"));
  EXPECT_NE(before.find("TABLE_STD_TEX: Blinds\r\n"), std::string::npos);
  // Different content on disk makes an overwrite visible; the refusal is -1, while an invalid name
  // gives 0.
  WriteFileBytes(Brd(program_, "Green"), "TABLE_SHAPE: 7\r\n");
  EXPECT_EQ(sets.CreateNewSetDesktop("Green"), -1);
  EXPECT_EQ(ReadFileBytes(Brd(program_, "Green")), "TABLE_SHAPE: 7\r\n");

  // Refused are an empty name, both kinds of slash, a leading dot, a control character and a
  // length of 64. The 63 characters tried further down are still accepted.
  for (const std::string& name :
       {std::string(), std::string("../Escape"), std::string("a/b"), std::string("a\\b"), std::string(".hidden"),
        std::string("tab\there"), std::string(64, 'x')}) {
    LogReset();
    EXPECT_EQ(sets.CreateNewSetDesktop(name.c_str()), 0) << name;
    EXPECT_TRUE(LogContains("Invalid name <")) << name;
  }
  // This is where "../Escape" would have landed, one level above the Boards folder.
  EXPECT_FALSE(FileExistsAt(home_ / "data/Fernhollow/Fernhollow Hearts/Escape.brd"));
  EXPECT_EQ(sets.CreateNewSetDesktop(std::string(63, 'y').c_str()), 1);
}

TEST_F(SetsTest, FailedWriteIsReportedAndKeepsNothingHalfWritten) {
  MakeDirs(program_ + "/Blocked.brd");  // a folder where the file would go
  Sets sets(nullptr);
  EXPECT_EQ(sets.SaveSetDesktop("Blocked", &sets_default_set_desktop), 0);
  // Saving must not clear its way by removing what stands in the file's place.
  EXPECT_TRUE(DirExistsAt(program_ + "/Blocked.brd"));
}

TEST_F(SetsTest, DeleteRemovesOnlyThatSetsFileAndLeavesBuiltInsAlone) {
  MakeDirs(program_);
  MakeDirs(docs_);
  WriteFileBytes(Brd(docs_, "Shared"), "TABLE_SHAPE: 2\r\n");
  WriteFileBytes(Brd(program_, "Keep"), "TABLE_SHAPE: 1\r\n");
  WriteFileBytes(Brd(program_, "Shared"), "TABLE_SHAPE: 5\r\n");
  Sets sets(nullptr);
  // "Shared" exists in both folders and is listed twice: 9 + 1 + 2 = 12. Sets from Documents come
  // before those of the program folder.
  ASSERT_EQ(sets.GetSetsDesktop(), 12);
  *sets.GetCurSetVarDesktop() = 3;
  // Number 3 is built in and has no file behind it, so deleting and saving both return 0.
  EXPECT_EQ(sets.DeleteCurrentSetDesktop(), 0);
  EXPECT_EQ(sets.SaveCurSetDesktop(), 0);

  *sets.GetCurSetVarDesktop() = 9;  // "Shared" from Documents
  ASSERT_EQ(sets.GetSetSource(9), SETS_SOURCE_DOCUMENTS);
  EXPECT_EQ(sets.DeleteCurrentSetDesktop(), 1);
  EXPECT_FALSE(FileExistsAt(Brd(docs_, "Shared")));
  // The file to delete is chosen by the set's source as well as its name, so the namesake in the
  // other folder survives.
  EXPECT_TRUE(FileExistsAt(Brd(program_, "Shared")));
  EXPECT_TRUE(FileExistsAt(Brd(program_, "Keep")));
  EXPECT_EQ(sets.GetNumSets(), 11);
  // The number is kept, since 9 is still valid in a list of 11; it now stands for the set that
  // moved up.
  EXPECT_EQ(*sets.GetCurSetVarDesktop(), 9);
}

TEST_F(SetsTest, SavingADocumentsSetWritesIntoTheProgramFolder) {
  MakeDirs(docs_);
  WriteFileBytes(Brd(docs_, "Mine"), "TABLE_SHAPE: 6\r\n");
  Sets sets(nullptr);
  *sets.GetCurSetVarDesktop() = 9;
  ASSERT_EQ(sets.GetSetsDesktop(), 10);
  sets.GetCurrentSetDesktop()->table_gradient_type = 4;
  ASSERT_EQ(sets.SaveCurSetDesktop(), 1);
  // The original in Documents keeps its single line, so the edit went only into the copy.
  EXPECT_EQ(ReadFileBytes(Brd(docs_, "Mine")), "TABLE_SHAPE: 6\r\n");
  // The copy is a complete set: it has the new gradient type 4 next to the shape 6 that was read
  // from Documents.
  EXPECT_NE(ReadFileBytes(Brd(program_, "Mine")).find("TABLE_GRADIENT_TYPE: 4\r\nTABLE_SHAPE: 6\r\n"),
            std::string::npos);
  // The list now holds both files of that name, the one from Documents at 9 and the program
  // folder's at 10.
  EXPECT_EQ(sets.GetSetsDesktop(), 11);
  EXPECT_EQ(sets.GetSetSource(10), SETS_SOURCE_PROGRAM);
}

TEST_F(SetsTest, StandardTextureNamesAndFiles) {
  Sets sets(nullptr);
  EXPECT_EQ(Sets::GetStandardTextureNumDesktop("Wood"), 16);
  EXPECT_EQ(Sets::GetStandardTextureNumDesktop("Wood & Velvet 4"), 29);
  // An empty name and an unknown one both fall back to texture 0.
  EXPECT_EQ(Sets::GetStandardTextureNumDesktop(""), 0);
  EXPECT_EQ(Sets::GetStandardTextureNumDesktop("Lava"), 0);
  EXPECT_TRUE(LogContains("Unknown name <Lava>"));
  // The path is relative, so loading the picture depends on the working directory.
  EXPECT_STREQ(sets.GetStandardTextureFilenameDesktop("Green Felt"), "./GreenFelt.jpg");
  EXPECT_STREQ(sets.GetStandardTextureFilenameDesktop("Wood Table"), "./WoodTable.jpg");
  // Every standard texture ships beside the program.
  for (int i = 0; i < SETS_NUM_STD_TEXTURES; i++) {
    EXPECT_TRUE(FileExistsAt(TestResourceDir() + "/" + SetsGetStandardTextureFile(i) + ".jpg")) << i;
  }
  for (int i = 1; i <= SETS_NUM_SHAPES; i++) {
    // Shape numbers start at 1 and are part of the file name, whereas texture numbers start at 0.
    EXPECT_TRUE(FileExistsAt(TestResourceDir() + "/BoardShape" + std::to_string(i) + ".png")) << i;
  }
}

TEST_F(SetsTest, ShortFolderPathsAreRefused) {
  setenv("XDG_DATA_HOME", "/d", 1);
  setenv("HOME", "/h", 1);
  // The setup has to run again, because the fixture has already worked out the folders from the
  // longer paths.
  PrefFolderSetup("F", 0, nullptr, 1);
  Sets sets(nullptr);
  EXPECT_EQ(sets.GetDirOrFileNameDesktop("Name", 0, 1), nullptr);
  EXPECT_TRUE(LogContains("Invalid dir <"));
  // Without usable folders the list still works and holds the nine built-in sets.
  EXPECT_EQ(sets.GetSetsDesktop(), 9);
}

}  // namespace
