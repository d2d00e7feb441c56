// The award engine: text expansion, level rises through the game's callback,
// the popup queue on a set clock, and the ".awd" file.
#include <gtest/gtest.h>

#include <string>

#include "Awards.h"
#include "EngFont.h"
#include "EngEncryption.h"
#include "EngJson.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngTestFiles.h"
#include "TestStandIns.h"

namespace {

// The game's rule: a task below gold rises one level each time its count
// reaches the next threshold (up to four rounds); percent is count x 100 /
// the next threshold.
struct Counts {
  // Indexed by a task's position in the Awards list, not by its id. The fixture's three tasks use
  // slots 0 to 2, and the eight slots bound how many tasks CheckFromCounts can serve.
  int values[8] = {0};
};

// Writes only level and percent. The texts and popups that the tests look at come out of
// CheckTasksCompleted, which calls this through the callback set in SetUp with &counts as context.
void CheckFromCounts(Awards* awards, void* context) {
  const Counts* counts = static_cast<const Counts*>(context);
  for (eint i = 0; i < awards->GetNumTasks(); i++) {
    AwardsTask* task = awards->GetTask(i, 1);
    const int count = counts->values[i];
    // Levels only rise here, and four rounds are enough to go from 0 to gold. With thresholds 1,
    // 3, 10, 25 and a count of 10, three rounds climb to level 3 and the fourth stops at 25. The
    // test against gold also keeps level + 1 from passing index 4.
    for (int round = 0; round < 4 && task->level < AWARDS_LEVEL_GOLD; round++) {
      if (count >= task->thresholds[task->level + 1]) task->level++;
    }
    // Gold has no next threshold, so it keeps measuring against its own. The percent is therefore
    // not capped: a count of 99 against 16 gives 618. A threshold below 1 gives 0 instead of a
    // division by zero.
    const int next = task->level < AWARDS_LEVEL_GOLD ? task->thresholds[task->level + 1] : task->thresholds[4];
    task->percent = next < 1 ? 0 : count * 100 / next;
  }
}

// The tests share one global clock, which SetUp puts back to 100 s, so the times they expect can
// be read as offsets from 100. Time moves only when a test calls RunUntil.
class AwardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_main_current_time = 100.0;
    awards.SetCheckTasksCompletedCallback(CheckFromCounts, &counts);
    ASSERT_TRUE(awards.AddTask(Awards::TextToId("WINS"), 1, 5, 20, 50, "Winner", "Win # game$ against the A.I."));
    ASSERT_TRUE(awards.AddTask(Awards::TextToId("MOON"), 1, 3, 10, 25, "Moon", "Shoot the moon # time$"));
    ASSERT_TRUE(awards.AddTask(Awards::TextToId("QUEN"), 2, 4, 8, 16, "Queen", "Dodge the queen # time$"));
    // Drops whatever was logged while the tasks were added, so that LogContains sees only what the
    // test itself causes.
    LogReset();
  }
  // Advances the clock frame by frame (1/60 s) to the given time, ticking.
  void RunUntil(double t) {
    // The clock stops on the first frame at or after t, so it can overshoot by up to 1/60 s. The
    // small margin absorbs the rounding error of many added frames, which could otherwise cost one
    // frame more.
    while (eng_main_current_time < t - 1e-9) {
      eng_main_current_time += 1.0 / 60.0;
      awards.Tick();
    }
  }
  EngFont font;  // not created: titles measure 0 wide
  // Must stay below font, whose address it takes; members are built in order of declaration and
  // destroyed in reverse.
  Awards awards{TestStandInGame(), &font};
  Counts counts;
};

// Each # becomes the number and each $ becomes "s", or nothing when the number is exactly 1, so 0
// and -1 are plural. In "#$#$ and $" with 1 both $ vanish and the two numbers join to "11". The
// last case turns every # into ten digits, so the result far outgrows its description.
TEST(AwardsText, DescriptionsExpandNumberAndPlural) {
  struct Case {
    const char* description;
    int number;
    const char* expected;
  } cases[] = {
      {"Win # game$ against the A.I.", 1, "Win 1 game against the A.I."},
      {"Win # game$ against the A.I.", 3, "Win 3 games against the A.I."},
      {"Win # game$ in a row", -1, "Win -1 games in a row"},
      {"Win # game$ in a row", 0, "Win 0 games in a row"},
      {"#$#$ and $", 1, "11 and "},
      {"# # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # #", 1000000000,
       "1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 "
       "1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 "
       "1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 "
       "1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 1000000000 "
       "1000000000 1000000000 1000000000 1000000000 1000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Awards::ExpandDescription(c.description, c.number), c.expected);
  EXPECT_EQ(Awards::IdToText(Awards::TextToId("WINS")), "WINS");
  EXPECT_EQ(Awards::TextToId("WINS"), 0x57494E53u);
}

TEST_F(AwardsTest, ChecksBuildTextsForEveryLevel) {
  counts.values[0] = 0;   // locked
  counts.values[1] = 3;   // bronze
  counts.values[2] = 99;  // gold
  ASSERT_TRUE(awards.CheckTasksCompleted());
  const AwardsTask* locked = awards.GetTask(0, 1);
  EXPECT_EQ(locked->level, AWARDS_LEVEL_NONE);
  // A locked task has completed nothing, yet its text is still built, with -1 as the number.
  EXPECT_EQ(locked->completed_text, "Win -1 games against the A.I.");
  EXPECT_EQ(locked->next_text, "Win 1 game against the A.I.");
  EXPECT_EQ(locked->progress_text, " 0%");
  const AwardsTask* bronze = awards.GetTask(1, 1);
  EXPECT_EQ(bronze->level, AWARDS_LEVEL_BRONZE);
  EXPECT_EQ(bronze->completed_text, "Shoot the moon 3 times");
  EXPECT_EQ(bronze->next_text, "Shoot the moon 10 times");
  // A count of 3 reaches bronze, so the next goal is 10 and 3 x 100 / 10 gives 30. The leading
  // space is part of the text.
  EXPECT_EQ(bronze->progress_text, " 30%");
  const AwardsTask* gold = awards.GetTask(2, 1);
  EXPECT_EQ(gold->level, AWARDS_LEVEL_GOLD);
  EXPECT_EQ(gold->completed_text, "Dodge the queen 16 times");
  // At gold there is no further goal, so both texts name the last threshold, 16.
  EXPECT_EQ(gold->next_text, "Dodge the queen 16 times");
  EXPECT_TRUE(awards.HasChanged());
  EXPECT_EQ(awards.GetNumPopups(), 2);  // one per risen task, not per level
}

TEST_F(AwardsTest, PopupsQueueOnTheClockAndFadeInSixtyFrames) {
  counts.values[0] = 1;  // unlocked
  counts.values[1] = 3;  // none -> bronze: one popup with the bronze medal
  ASSERT_TRUE(awards.CheckTasksCompleted());
  ASSERT_EQ(awards.GetNumPopups(), 2);
  const AwardsPopup* first = awards.GetPopup(0);
  const AwardsPopup* second = awards.GetPopup(1);
  // The first popup waits 5 s after the check at 100 and stays until 6 s after its start. The next
  // one starts 3 s after that end: 111 + 3 = 114.
  EXPECT_DOUBLE_EQ(first->start_time, 105.0);
  EXPECT_DOUBLE_EQ(first->end_time, 111.0);
  EXPECT_DOUBLE_EQ(second->start_time, 114.0);
  EXPECT_DOUBLE_EQ(second->end_time, 120.0);
  EXPECT_EQ(first->level, AWARDS_LEVEL_UNLOCKED);
  EXPECT_EQ(second->level, AWARDS_LEVEL_BRONZE);
  // Desktop geometry: flush right, title and medal placed in the 100-unit box.
  EXPECT_FLOAT_EQ(first->box_w, 32.0f);
  // 608 + 32 is 640, the right edge. The box is still 32 wide although the title measures 0.
  EXPECT_FLOAT_EQ(first->box_x, 608.0f);
  EXPECT_FLOAT_EQ(first->box_h, 100.0f);
  EXPECT_FLOAT_EQ(first->title_centre_y, 24.0f);
  EXPECT_FLOAT_EQ(first->medal_size, 47.0f);
  EXPECT_FLOAT_EQ(first->medal_centre_y, 60.5f);

  // Up to its start time a popup waits in the queue, fully transparent and without having played
  // its sound.
  RunUntil(104.99);
  EXPECT_EQ(first->alpha, 0.0f);
  EXPECT_EQ(awards.GetLastSoundLevel(), 0);
  RunUntil(105.02);
  EXPECT_EQ(awards.GetLastSoundLevel(), AWARDS_LEVEL_UNLOCKED);  // the sound plays as the fade starts
  EXPECT_GT(first->alpha, 0.0f);
  // The state is 1 while fading in, 0 while fully shown and -1 while fading out.
  EXPECT_EQ(first->state, 1);
  // Sixty frames after 105 is 106; the extra tenth leaves room for the frame on which the fade
  // began.
  RunUntil(106.1);
  EXPECT_EQ(first->alpha, 1.0f);
  EXPECT_EQ(first->state, 0);
  RunUntil(111.02);
  EXPECT_EQ(first->state, -1);
  // The fade out begins at 111 and takes another second. Once the popup is removed, the waiting
  // one moves to index 0, and first must not be used any more.
  RunUntil(112.1);
  ASSERT_EQ(awards.GetNumPopups(), 1);  // faded out and removed
  EXPECT_EQ(awards.GetPopup(0)->alpha, 0.0f);
  RunUntil(114.02);
  EXPECT_EQ(awards.GetLastSoundLevel(), AWARDS_LEVEL_BRONZE);
  // The second popup ends at 120 and has faded out by about 121, which leaves the queue empty.
  RunUntil(121.2);
  EXPECT_EQ(awards.GetNumPopups(), 0);
}

TEST_F(AwardsTest, PopupAfterAFadeOutBeganStartsFiveSecondsLater) {
  counts.values[0] = 1;
  ASSERT_TRUE(awards.CheckTasksCompleted());
  // At 111.1 the popup is past its end time of 111 but not yet removed, so it still counts as one
  // in the queue while offering no end time to line up behind.
  RunUntil(111.1);  // the first popup is fading out, its end time cleared
  ASSERT_EQ(awards.GetNumPopups(), 1);
  // With thresholds 1, 3, 10 and 25 this passes three levels at once, and still only one popup is
  // added, carrying the highest level reached.
  counts.values[1] = 10;  // none -> silver in one check
  ASSERT_TRUE(awards.CheckTasksCompleted());
  ASSERT_EQ(awards.GetNumPopups(), 2);
  EXPECT_NEAR(awards.GetPopup(1)->start_time, eng_main_current_time + 5.0, 1e-9);
  EXPECT_EQ(awards.GetPopup(1)->level, AWARDS_LEVEL_SILVER);
  RunUntil(eng_main_current_time + 5.1);
  EXPECT_EQ(awards.GetLastSoundLevel(), AWARDS_LEVEL_SILVER);
}

TEST_F(AwardsTest, RefusalsAreLogged) {
  // An empty name and a null description are both refused.
  EXPECT_FALSE(awards.AddTask(1, 1, 2, 3, 4, "", "x"));
  EXPECT_FALSE(awards.AddTask(1, 1, 2, 3, 4, "x", nullptr));
  EXPECT_TRUE(LogContains("Bad parameters."));
  LogReset();
  EXPECT_FALSE(awards.AddAwardPopup(awards.GetTask(0, 1)));  // still level 0
  EXPECT_TRUE(LogContains("Task not completed."));
  EXPECT_EQ(awards.GetTask(3, 0), nullptr);
  EXPECT_EQ(awards.GetTaskFromID(Awards::TextToId("NONE")), nullptr);
  EXPECT_TRUE(LogContains("Does not exist."));

  // This one has neither a game nor a check callback. Tasks can still be added, but popups and
  // checks are refused.
  Awards no_game(nullptr, &font);
  no_game.AddTask(1, 1, 2, 3, 4, "A", "B");
  // Raised by hand to get past the "Task not completed." refusal, so that the next one is reached.
  no_game.GetTask(0, 1)->level = 1;
  LogReset();
  EXPECT_FALSE(no_game.AddAwardPopup(no_game.GetTask(0, 1)));
  EXPECT_TRUE(LogContains("Internal error."));
  LogReset();
  EXPECT_FALSE(no_game.CheckTasksCompleted());
  EXPECT_TRUE(LogContains("Not setup."));
}

// Adds to the fixture what the file tests need: encryption set up before the first read or write,
// and a directory for the file.
class AwardsFileTest : public AwardsTest {
 protected:
  void SetUp() override {
    // Only the most derived SetUp is called by the test framework, so the base one, which adds the
    // tasks, has to be called here.
    AwardsTest::SetUp();
    ASSERT_TRUE(EngEncryptionInit(
        EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  }
  std::string Path() { return dir / "Player.awd"; }
  // Writes the file without going through SaveToFile, so a test can store contents that Awards
  // would not produce, such as a level of 9 or a missing version. The text must still be valid
  // JSON.
  void WriteRaw(const std::string& text) {
    json::Object root;
    ASSERT_TRUE(EngJsonReadObjectFromString(&root, text.c_str()));
    ASSERT_TRUE(EngJsonWriteCompressedAndEncryptedObjectToFile(root, Path().c_str()));
  }
  TempDir dir;
};

TEST_F(AwardsFileTest, RoundTripThroughTheEncryptedFile) {
  counts.values[1] = 10;  // silver
  counts.values[2] = 16;  // gold
  ASSERT_TRUE(awards.CheckTasksCompleted());
  ASSERT_TRUE(awards.SaveToFile(2.2f, Path().c_str()));
  EXPECT_FALSE(awards.HasChanged());
  const std::string raw = ReadFileBytes(Path());
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.find("Tasks"), std::string::npos);  // not plain text
  EXPECT_EQ(raw.find("MOON"), std::string::npos);

  json::Object root;
  ASSERT_TRUE(EngJsonReadCompressedAndEncryptedObjectFromFile(&root, Path().c_str()));
  char* text = EngJsonWriteObjectToString(root);
  ASSERT_NE(text, nullptr);
  const std::string s = text;
  // The caller owns the string from EngJsonWriteObjectToString and frees it once it is copied.
  EngFree(text, 1, "test");
  EXPECT_LT(s.find("\"Version\""), s.find("\"Tasks\""));
  EXPECT_NE(s.find("\"MOON\""), std::string::npos);

  // The ids are the same but the descriptions differ, which shows that the file is matched to
  // tasks by id. WINS had a count of 0 and comes back as level 0.
  Awards other(TestStandInGame(), &font);
  other.AddTask(Awards::TextToId("WINS"), 1, 5, 20, 50, "Winner", "Win # game$");
  other.AddTask(Awards::TextToId("MOON"), 1, 3, 10, 25, "Moon", "Moon #");
  other.AddTask(Awards::TextToId("QUEN"), 2, 4, 8, 16, "Queen", "Queen #");
  ASSERT_TRUE(other.LoadFromFile(2.2f, Path().c_str()));
  EXPECT_EQ(other.GetTask(0, 1)->level, AWARDS_LEVEL_NONE);
  EXPECT_EQ(other.GetTask(1, 1)->level, AWARDS_LEVEL_SILVER);
  EXPECT_EQ(other.GetTask(2, 1)->level, AWARDS_LEVEL_GOLD);
}

TEST_F(AwardsFileTest, SaveWithNothingNewWritesNothing) {
  // With no new award a save succeeds without creating a file. A version of 0 or an empty path is
  // refused even then, so the arguments are checked first.
  ASSERT_TRUE(awards.SaveToFile(2.2f, Path().c_str()));
  EXPECT_FALSE(FileExistsAt(Path()));
  EXPECT_FALSE(awards.SaveToFile(0.0f, Path().c_str()));
  EXPECT_FALSE(awards.SaveToFile(2.2f, ""));
}

TEST_F(AwardsFileTest, LoadIsRefusedWhileAnAwardIsUnsaved) {
  WriteRaw("{\"Version\":2.2,\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":4}]}");
  // Reaches the threshold of 1, so WINS is unlocked but unsaved. Loading would replace that with
  // the file's level 4; the refusal must leave level 1 in place.
  counts.values[0] = 1;
  ASSERT_TRUE(awards.CheckTasksCompleted());
  LogReset();
  EXPECT_FALSE(awards.LoadFromFile(2.2f, Path().c_str()));
  EXPECT_TRUE(LogContains("Something awarded since save."));
  EXPECT_EQ(awards.GetTask(0, 1)->level, AWARDS_LEVEL_UNLOCKED);
}

TEST_F(AwardsFileTest, FileContentsAcceptedOrRefused) {
  struct Case {
    const char* json;
    bool ok;
    // Text that the log must contain, or null when the log is not looked at.
    const char* log;
    int wins_level;
  } cases[] = {
      // 2.2 stored exactly is within the tolerance of the float 2.2.
      {"{\"Version\":2.2,\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":3}]}", true, nullptr, 3},
      {"{\"Version\":2.2000000476837158,\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":2}]}", true, nullptr, 2},
      {"{\"Version\":2.3,\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":3}]}", false, "Bad version", 0},
      {"{\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":3}]}", false, "Bad version", 0},
      {"{\"Version\":2.2,\"Tasks\":[]}", false, "No tasks in file.", 0},
      {"{\"Version\":2.2,\"Tasks\":7}", false, "No tasks in file.", 0},
      // Unknown ids are skipped one by one; a missing LEV reads 0; levels are kept within 0..4.
      {"{\"Version\":2.2,\"Tasks\":[{\"ID\":\"ZZZZ\",\"LEV\":3},{\"ID\":\"WINS\",\"LEV\":9},{\"LEV\":1}]}", true,
       "Could not find task 'ZZZZ'.", 4},
      {"{\"Version\":2.2,\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":-3}]}", true, nullptr, 0},
      {"{\"Version\":2.2,\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":256}]}", true, nullptr, 4},
      {"{\"Version\":\"2.2\",\"Tasks\":[{\"ID\":\"WINS\",\"LEV\":3}]}", false, "Bad version", 0},
      {"{\"Version\":2.2,\"Tasks\":[7,{\"ID\":12,\"LEV\":3},{\"ID\":\"WINS\",\"LEV\":\"x\"}]}", true, nullptr, 0},
      {"{\"Version\":2.2,\"Tasks\":[{\"ID\":\"WINS\"}]}", true, nullptr, 0},
      {"{\"Version\":2.2,\"Tasks\":[{\"ID\":\"WINSX\",\"LEV\":3}]}", true, "Could not find task", 0},
  };
  // In the case with ZZZZ, the first entry is logged and skipped, WINS is cut from 9 to 4, the
  // entry without an id is skipped, and the load still succeeds. The 256 case must end at 4, not
  // wrap to 0 as it would in a single byte.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Clears the level left by the case before. Writing the field directly marks nothing as
    // changed, so the load is not refused for an unsaved award.
    awards.GetTask(0, 1)->level = 0;
    WriteRaw(c.json);
    LogReset();
    EXPECT_EQ(awards.LoadFromFile(2.2f, Path().c_str()) != 0, c.ok);
    if (c.log) {
      EXPECT_TRUE(LogContains(c.log));
    }
    EXPECT_EQ(awards.GetTask(0, 1)->level, c.wins_level);
  }
}

TEST_F(AwardsFileTest, DamagedOrMissingFileLeavesLevels) {
  awards.GetTask(1, 1)->level = 2;
  // Nothing has been written yet, so this is the missing file; the filler bytes below are the
  // damaged one.
  EXPECT_FALSE(awards.LoadFromFile(2.2f, Path().c_str()));
  WriteFileBytes(Path(), std::string(64, '\x5a'));
  EXPECT_FALSE(awards.LoadFromFile(2.2f, Path().c_str()));
  EXPECT_EQ(awards.GetTask(1, 1)->level, 2);
}

}  // namespace
