/*
 * Checks how a picture is loaded from its JSON description and how it then moves. The helpers
 * build the text of stages and pictures, the fixture writes it to a temporary file, loads it and
 * deletes the file again, and the tests read back sets, stages and running values. Two kinds of
 * time are kept apart: stage changes and fades follow a clock that the tests set by hand, while
 * transitions and rotation advance by a fixed frame length on each Tick. Loading already ticks the
 * picture once, so counts of ticks have to include that one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngPicture.h"
#include "EngTestFiles.h"

namespace {

// The only source of time while the fixture is active. It stands still until SetClock moves it, so
// the tests can hit a stage boundary exactly.
double test_clock = 100.0;
double TestClock(void*) { return test_clock; }

// Changing the variable alone is not enough: the engine works from a stored current time, which
// has to be refreshed from the source after each change.
void SetClock(double t) {
  test_clock = t;
  EngMainUpdateCurrentTime();
}

// A stage with every key; the fields that matter are parameters.
std::string Stage(int tex, const char* times, const char* extra = "", const char* locks = "[0,0,0,0]") {
  // snprintf cuts off what does not fit, and a cut stage would be broken JSON, so a long extra
  // text needs a larger buffer.
  char buf[2048];
  // The extra text goes in last, just before the closing brace. It may repeat a key from the fixed
  // part, and the later value is the one that counts: ",\"Trans Type\":7" wins over the 0 written
  // here. It must start with a comma of its own.
  snprintf(buf, sizeof(buf),
           "{\"Number\":0,\"TexNum\":%d,\"Locks\":%s,\"Main Area\":[0.25,0.25,0.5,0.5],\"Trans Type\":0,"
           "\"Trans Speeds\":[0,0],\"Trans End Area\":[0,0,1,1],\"Trans Random Area\":[0,0,1,1],"
           "\"RotFlags\":[0,0],\"RotValues\":[0,0,0,1],\"Show\":1,\"Alpha Level\":0.8,\"Alpha Blend Type\":1,"
           "\"Alpha Times\":%s,\"Alpha Throb On\":0,\"Alpha Throb Min Level\":0,\"Alpha Throb Speed\":0.5,"
           "\"Alpha Throb Mult\":1,\"TC Default\":1,\"TC TC\":[0,0,1,1],\"TC Tile\":[1,1],\"TC Move\":0,"
           "\"TC Speed\":[0,0]%s}",
           tex, locks, times, extra);
  return buf;
}

// Wraps ready-made set texts in a picture with two textures, so that texture numbers 0 and 1 are
// valid and a higher one is not. Several sets are passed as one text, with the commas between them
// already in place.
std::string Picture(const std::string& sets, const char* top = "\"Sets\"") {
  return "{\"Draw Area\":[0,0,640,480],\"Textures\":[{\"Number\":0,\"Path\":\"\",\"Filename\":\"a.png\"},"
         "{\"Number\":1,\"Path\":\"\",\"Filename\":\"b.png\"}]," +
         std::string(top) + ":[" + sets + "]}";
}

// The process number in the name keeps test processes that run side by side from overwriting each
// other's files.
std::string WriteFile(const char* name, const std::string& text) {
  const std::string path = std::string(testing::TempDir()) + std::to_string(getpid()) + "_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

class EngPictureTest : public testing::Test {
 protected:
  // The time source has to be in place before SetClock, because SetClock makes the engine read it
  // at once. The log is emptied last, so that a test finds only messages of its own.
  void SetUp() override {
    EngMainSetTimeSource(TestClock, nullptr);
    SetClock(100.0);
    // Despite its name this holds the length of a frame in seconds. At 1/60, a speed of 30 a
    // second moves a value by 0.5 on each Tick(1).
    eng_main_frames_per_second = 1.0f / 60.0f;
    DebugClearLog(0);
  }
  // The time source is global, so it is taken out again for tests that run later in the same
  // process.
  void TearDown() override { EngMainSetTimeSource(nullptr, nullptr); }
  // The file is gone when this returns, so the picture has to hold all it needs by then. The
  // result is handed back unchecked, because some tests expect a refusal.
  char Load(EngPicture* p, const std::string& text) {
    const std::string path = WriteFile("pic.ttx", text);
    const char ok = p->LoadFromFile(nullptr, path.c_str(), 0, 0);
    remove(path.c_str());
    return ok;
  }
};

}  // namespace

TEST_F(EngPictureTest, LoadsSetsStagesAndTextures) {
  EngPicture p;
  // The second stage asks for texture 5, though only 0 and 1 exist, and repeats its transition
  // type as 7. Its times 0.5, 0.5, 1 and 0 add up to the total of 2 checked at the end. The second
  // set has an empty name, which is replaced by one made from its index.
  const std::string sets = "{\"Name\":\"Back\",\"Stages\":[" + Stage(0, "[0,0,1,0]") + "," +
                           Stage(5, "[0.5,0.5,1,0]", ",\"Trans Type\":7") + "]},{\"Name\":\"\",\"Stages\":[" +
                           Stage(1, "[0,0,0,0]") + "]}";
  ASSERT_EQ(Load(&p, Picture(sets)), 1);
  EXPECT_EQ(p.GetNumTextures(), 2);
  EXPECT_STREQ(p.GetTexture(1)->filename, "b.png");
  ASSERT_EQ(p.GetNumSets(), 2);
  EXPECT_STREQ(p.GetSet(0)->name, "Back");
  EXPECT_STREQ(p.GetSet(1)->name, "Set 1");
  EXPECT_EQ(p.GetNumStages(0), 2);
  // A texture number beyond the textures is none.
  EXPECT_EQ(p.GetStage(0, 1)->tex_num, -1);
  EXPECT_EQ(p.GetStage(0, 0)->tex_num, 0);
  // A transition type above 4 is none.
  EXPECT_EQ(p.GetStage(0, 1)->pos.trans_type, 0);
  EXPECT_TRUE(LogContains("Invalid trans type 7."));
  EXPECT_FLOAT_EQ(p.GetStage(0, 0)->alpha.level, 0.8f);
  EXPECT_FLOAT_EQ(p.GetStage(0, 0)->pos.main_area.width, 0.5f);
  // Times and their short forms.
  EXPECT_FLOAT_EQ(p.GetStageVars(0, 1)->alpha.total[0], 2.0f);
}

// "Draw Area" is optional (the whole screen); the shipped pictures load
// without a logged error, the splash among them, which leaves it out.
TEST_F(EngPictureTest, DrawAreaIsOptionalAndShippedPicturesLoadCleanly) {
  EngPicture p;
  std::string text = Picture("{\"Name\":\"A\",\"Stages\":[" + Stage(0, "[0,0,1,0]") + "]}");
  const std::string area = "\"Draw Area\":[0,0,640,480],";
  // Cuts the key out together with its comma, so the text stays valid JSON and the fallback to 640
  // by 480 is what gets tested.
  text.replace(text.find(area), area.size(), "");
  ASSERT_EQ(Load(&p, text), 1);
  EXPECT_FALSE(LogContains("<ERROR>"));
  EXPECT_FLOAT_EQ(p.GetDrawArea()->width, 640.0f);
  EXPECT_FLOAT_EQ(p.GetDrawArea()->height, 480.0f);
  for (const char* name : {"Splash.ttx", "MenuBg.ttx", "FhText.ttx"}) {
    EngPicture shipped;
    // Emptied for each picture, so that an error is blamed on the picture that caused it.
    DebugClearLog(0);
    EXPECT_EQ(shipped.LoadFromFile(TestResourceDir().c_str(), name, 0, 0), 1) << name;
    EXPECT_FALSE(LogContains("<ERROR>")) << name << ": " << LastLogLine();
  }
}

TEST_F(EngPictureTest, RefusedDescriptions) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string missing = Stage(0, "[0,0,1,0]");
  // The number is the length of the searched text, comma included: 24 characters here and 17 for
  // the alpha level below. Both must follow when the format in Stage changes, or the replacement
  // leaves broken JSON, which would test something else.
  missing.replace(missing.find("\"Alpha Throb Speed\":0.5,"), 24, "");
  std::string wrong_kind = Stage(0, "[0,0,1,0]");
  wrong_kind.replace(wrong_kind.find("\"Alpha Level\":0.8"), 17, "\"Alpha Level\":\"x\"");
  const Case cases[] = {
      {"{\"Draw Area\":[0,0,640,480]}", "Needed elements not found file"},
      {Picture("{\"Name\":\"A\",\"Stages\":[" + missing + "]}"), "json::Exception"},
      {Picture("{\"Name\":\"A\"}"), "json::Exception"},
      {Picture("{\"Name\":\"A\",\"Stages\":[" + wrong_kind + "]}"), "json::Exception"},
  };
  for (const Case& c : cases) {
    EngPicture p;
    DebugClearLog(0);
    EXPECT_EQ(Load(&p, c.text), 0) << c.text;
    if (c.message[0]) {
      EXPECT_TRUE(LogContains(c.message)) << c.message;
    }
    // A refused description leaves nothing half loaded, even where the textures were fine and only
    // a stage was at fault.
    EXPECT_EQ(p.GetNumSets(), 0);
    EXPECT_EQ(p.GetNumTextures(), 0);
  }
  EngPicture p;
  DebugClearLog(0);
  // With the third argument set, ".ttx" is added to the name, as the path in the message shows.
  EXPECT_EQ(p.LoadFromFile("/nonexistent", "MenuBg", 1, 0), 0);
  EXPECT_TRUE(LogContains("File not found </nonexistent/MenuBg.ttx>"));
  DebugClearLog(0);
  // The same missing file with the last argument set: the load still fails, but without the
  // message.
  EXPECT_EQ(p.LoadFromFile("/nonexistent", "MenuBg", 1, 1), 0);
  EXPECT_FALSE(LogContains("File not found"));
}

TEST_F(EngPictureTest, HugeNumbersAreClampedBeforeTheyBecomeIntegers) {
  // A texture number and a random area far beyond any integer load as "no
  // texture" and an area drawn from safely.
  const std::string stage = Stage(0, "[0,0,1,0]", ",\"Trans Type\":4");
  std::string huge = stage;
  // As above, the counts 10 and 29 are the lengths of the texts replaced.
  huge.replace(huge.find("\"TexNum\":0"), 10, "\"TexNum\":1e30");
  huge.replace(huge.find("\"Trans Random Area\":[0,0,1,1]"), 29, "\"Trans Random Area\":[0,0,1e38,-1e38]");
  EngPicture p;
  ASSERT_EQ(Load(&p, Picture("{\"Name\":\"A\",\"Stages\":[" + huge + "]}")), 1);
  EXPECT_EQ(p.GetStage(0, 0)->tex_num, -1);
  // Moves the clock and ticks once more, so that the finite value is checked after the running
  // picture has used the huge area, and not only after loading.
  SetClock(101.0);
  p.Tick(1.0f);
  EXPECT_TRUE(std::isfinite(p.GetStageVars(0, 0)->pos.random_x));
}

TEST_F(EngPictureTest, SetsWinOverLayers) {
  EngPicture p;
  // Both keys are present, each with one stage, so the name "S" shows which of them was read.
  const std::string text = "{\"Textures\":[],\"Sets\":[{\"Name\":\"S\",\"Stages\":[" + Stage(-1, "[0,0,0,0]") +
                           "]}],\"Layers\":[" + Stage(-1, "[0,0,0,0]", ",\"Name\":\"L\"") + "]}";
  ASSERT_EQ(Load(&p, text), 1);
  ASSERT_EQ(p.GetNumSets(), 1);
  EXPECT_STREQ(p.GetSet(0)->name, "S");
  // Layers alone: one stage each, without locks and times.
  const std::string layers = "{\"Layers\":[" + Stage(-1, "[1,2,3,4]", ",\"Name\":\"\"", "[1,1,1,1]") + "]}";
  // Loads into the same picture again. The count of one set afterwards shows that a load replaces
  // the earlier content instead of adding to it. This text has no textures and still loads.
  ASSERT_EQ(Load(&p, layers), 1);
  ASSERT_EQ(p.GetNumSets(), 1);
  EXPECT_STREQ(p.GetSet(0)->name, "Layer 0");
  EXPECT_EQ(p.GetStage(0, 0)->locks[2], 0);
  EXPECT_FLOAT_EQ(p.GetStage(0, 0)->alpha.times[2], 0.0f);
}

TEST_F(EngPictureTest, StagesStepOnTheClock) {
  EngPicture p;
  const std::string sets = "{\"Name\":\"A\",\"Stages\":[" + Stage(0, "[0,0,1,0]") + "," + Stage(0, "[0.5,0.5,1,0]") +
                           "," + Stage(1, "[0,0,12,0]") + "]},{\"Name\":\"B\",\"Stages\":[" + Stage(0, "[0,0,1,0]") +
                           "]}";
  ASSERT_EQ(Load(&p, Picture(sets)), 1);
  struct Step {
    double time;
    int stage;
  };
  // The stage totals are 1, 2 and 12 seconds, so from 100 the changes fall at 101, 103 and 115,
  // after which the set starts over. A stage ends exactly when its total is reached: 100.99 is
  // still stage 0 and 101.0 is stage 1.
  const Step steps[] = {{100.5, 0}, {100.99, 0}, {101.0, 1}, {102.9, 1}, {103.0, 2}, {114.9, 2}, {115.0, 0}};
  for (const Step& s : steps) {
    SetClock(s.time);
    p.Tick(1);
    EXPECT_EQ(p.GetSetVars(0)->cur_stage, s.stage) << "at " << s.time;
    EXPECT_EQ(p.GetSetVars(1)->cur_stage, 0) << "a single stage never changes";
  }
  // Short times: 12 s becomes 0.5 s.
  p.DebugSetSkipLongTimes(-1, 1);
  // Choosing a stage starts its time afresh from the present clock, 115.0, so the shortened 12
  // seconds end at 115.5.
  p.SetCurrentStageInSet(0, 2);
  SetClock(115.49);
  p.Tick(1);
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 2);
  SetClock(115.5);
  p.Tick(1);
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 0);
  // Times up to 5 stay as they are, 7 is cut to 5, and 10.5 drops to 0.5 just as 12 did.
  EXPECT_FLOAT_EQ(EngPictureShortTime(5.0f), 5.0f);
  EXPECT_FLOAT_EQ(EngPictureShortTime(7.0f), 5.0f);
  EXPECT_FLOAT_EQ(EngPictureShortTime(10.5f), 0.5f);
}

TEST_F(EngPictureTest, ZeroTimesAdvanceEveryTickAndLocksBorrowStageZero) {
  EngPicture p;
  const std::string sets = "{\"Name\":\"A\",\"Stages\":[" + Stage(0, "[0,0,0,0]") + "," + Stage(0, "[0,0,0,0]") +
                           "," + Stage(0, "[0,0,0,0]") + "]}";
  ASSERT_EQ(Load(&p, Picture(sets)), 1);  // loading ticks once: stage 1
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 1);
  p.Tick(1);
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 2);
  p.Tick(1);
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 0);

  // Stage 1 locks its alpha group to stage 0: stage 0's 3 s time it.
  const std::string locked = "{\"Name\":\"A\",\"Stages\":[" + Stage(0, "[0,0,3,0]") + "," +
                             Stage(0, "[0,0,1,0]", "", "[0,0,1,0]") + "]}";
  ASSERT_EQ(Load(&p, Picture(locked)), 1);
  // The clock still stood at 100 when the picture was loaded, so stage 0 ends here, after its 3
  // seconds.
  SetClock(103.0);
  p.Tick(1);
  ASSERT_EQ(p.GetSetVars(0)->cur_stage, 1);
  // Stage 1's own time of 1 second would have ended at 104. Still being in stage 1 at 105 proves
  // that the borrowed 3 seconds are used, which run until 106.
  SetClock(105.0);
  p.Tick(1);
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 1);
  SetClock(106.0);
  p.Tick(1);
  EXPECT_EQ(p.GetSetVars(0)->cur_stage, 0);
}

TEST_F(EngPictureTest, FadesOnlyInMultiStageSets) {
  EngPicture p;
  const std::string sets = "{\"Name\":\"A\",\"Stages\":[" + Stage(0, "[1,1,2,1]") + "," + Stage(0, "[0,0,1,0]") +
                           "]},{\"Name\":\"B\",\"Stages\":[" + Stage(0, "[1,1,2,1]") + "]}";
  ASSERT_EQ(Load(&p, Picture(sets)), 1);
  struct Case {
    double elapsed;
    float multi, single;
  };
  // Total 5: fade in over 1, hold, fade out from 3 to 4, off from 4.
  const Case cases[] = {{0.0, 0.0f, 0.8f}, {0.5, 0.4f, 0.8f}, {2.0, 0.8f, 0.8f},
                        {3.5, 0.4f, 0.8f}, {4.5, 0.0f, 0.8f}};
  for (const Case& c : cases) {
    // No Tick is needed between the cases: the alpha is worked out from the clock and the start of
    // the stage. Halfway through a fade, at 0.5 or 3.5 seconds, it is 0.8 x 0.5 = 0.4.
    SetClock(100.0 + c.elapsed);
    EXPECT_NEAR(p.GetStageAlpha(0, 1.0f), c.multi, 1e-5f) << c.elapsed;
    EXPECT_NEAR(p.GetStageAlpha(1, 1.0f), c.single, 1e-5f) << c.elapsed;
  }
}

TEST_F(EngPictureTest, TransitionsAndRotation) {
  EngPicture p;
  const std::string sets = "{\"Name\":\"A\",\"Stages\":[" +
                           Stage(0, "[0,0,0,0]", ",\"Trans Type\":1,\"Trans Speeds\":[0.5,1]") +
                           "]},{\"Name\":\"B\",\"Stages\":[" +
                           Stage(0, "[0,0,0,0]", ",\"RotFlags\":[1,3],\"RotValues\":[10,10,30,1]") + "]}";
  ASSERT_EQ(Load(&p, Picture(sets)), 1);
  // Loop at 0.5 x 1 per second: t reaches 1 after 2 seconds and starts again.
  for (int i = 1; i < 119; ++i) p.Tick(1);
  EXPECT_NEAR(p.GetStageVars(0, 0)->pos.t, 119.0f / 120.0f, 1e-3f);
  // The area moves from the main area toward the end area.
  EXPECT_NEAR(p.GetStageVars(0, 0)->pos.area.x, 0.25f - 0.25f * 119.0f / 120.0f, 1e-3f);
  // With the tick from loading this makes 121. The value t has passed 1 and is back near 0, while
  // the angle has gone on growing, to 10 + 60.5 = 70.5.
  p.Tick(1);
  p.Tick(1);
  EXPECT_LT(p.GetStageVars(0, 0)->pos.t, 0.02f);
  // Mode 3 with equal angles turns without end: 120 ticks at 30 degrees a second.
  EXPECT_NEAR(p.GetStageVars(1, 0)->angle, 10.0f + 121.0f * 0.5f, 1e-2f);
}

// The idle main loop draws a picture again only when it moves: Tick answers
// whether anything of it moved (and then asks the program for a frame).
TEST_F(EngPictureTest, OnlyAMovingPictureReportsMotion) {
  const struct {
    const char* name;
    std::string stages;
    char moves;
  } kCases[] = {
      {"still", Stage(0, "[0,0,0,0]"), 0},
      {"turned but not turning", Stage(0, "[0,0,0,0]", ",\"RotFlags\":[1,0],\"RotValues\":[10,20,30,1]"), 0},
      {"throbbing", Stage(0, "[0,0,0,0]", ",\"Alpha Throb On\":1"), 1},
      {"moving", Stage(0, "[0,0,0,0]", ",\"Trans Type\":1,\"Trans Speeds\":[0.5,1]"), 1},
      {"spinning", Stage(0, "[0,0,0,0]", ",\"RotFlags\":[1,2],\"RotValues\":[0,0,30,1]"), 1},
      {"scrolling", Stage(0, "[0,0,0,0]", ",\"TC Move\":1,\"TC Speed\":[0.1,0]"), 1},
      {"stages taking turns", Stage(0, "[1,1,1,0]") + "," + Stage(1, "[1,1,1,0]"), 1},
  };
  for (const auto& c : kCases) {
    EngPicture p;
    ASSERT_EQ(Load(&p, Picture("{\"Name\":\"A\",\"Stages\":[" + c.stages + "]}")), 1) << c.name;
    // The clock stands still here, so the last case reports motion merely because its set has
    // several stages with times, not because a change is due.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.Tick(1), c.moves) << c.name;
  }
}
