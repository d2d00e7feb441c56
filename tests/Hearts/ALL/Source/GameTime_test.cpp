/*
 * Checks how game time becomes text and how a GameTime counts it against the engine clock. The
 * tests move eng_main_current_time by hand, so no real waiting is needed, and GameTime writes its
 * count back through the pointer it was given.
 */
#include "GameTime.h"

#include <gtest/gtest.h>

#include <string>

#include "EngMainClock.h"

namespace {

std::string Format(unsigned long seconds, int format) {
  char out[32];
  GameTime::GetTimeStringFromULong(seconds, format, out, sizeof(out));
  return out;
}

std::string Clock(int hour, int minute) {
  char out[16];
  GameMiscFormatClock(hour, minute, out, sizeof(out));
  return out;
}

}  // namespace

TEST(GameTime, Formats) {
  // 3725 seconds is 1 * 3600 + 2 * 60 + 5; format 1 drops the seconds, so 59 seconds reads 0:00.
  EXPECT_EQ(Format(3725, 0), "1:02:05");
  EXPECT_EQ(Format(3725, 1), "1:02");
  EXPECT_EQ(Format(65, 0), "1:05");
  EXPECT_EQ(Format(0, 0), "0:00");
  EXPECT_EQ(Format(59, 1), "0:00");
  EXPECT_EQ(Clock(13, 5), "1:05");
  EXPECT_EQ(Clock(0, 30), "0:30");
  EXPECT_EQ(Clock(12, 0), "12:00");
}

TEST(GameTime, ContinuedGameResumesItsClock) {
  eng_main_current_time = 1000.0;
  EngUInt32 stored = 3725;
  EngUInt8 format = 0;
  GameTime t(&stored, &format);
  t.GameBeingContinued();
  EXPECT_STREQ(t.GetTimeStr(0), "1:02:05");
  eng_main_current_time += 10.4;
  EXPECT_STREQ(t.GetTimeStr(0), "1:02:15");
  EXPECT_EQ(stored, 3735u);
  format = 1;
  t.UpdateTimeStr(1);
  EXPECT_STREQ(t.GetTimeStr(0), "1:02");
}

TEST(GameTime, CountStartsAfterTheDealAndPausesLoseNoTime) {
  eng_main_current_time = 50.0;
  EngUInt32 stored = 99;
  GameTime t(&stored, nullptr);
  t.ResetForNewGame();
  EXPECT_EQ(stored, 0u);
  EXPECT_STREQ(t.GetTimeStr(1), "");  // the deal is still animating
  eng_main_current_time += 4;
  EXPECT_STREQ(t.GetTimeStr(1), "");
  EXPECT_STREQ(t.GetTimeStr(0), "0:00");  // the count starts now
  eng_main_current_time += 30;
  t.PauseGame();
  eng_main_current_time += 5;
  t.PauseGame();  // a second pause keeps the first pause's start
  eng_main_current_time += 100;
  t.Tick();
  EXPECT_EQ(stored, 30u);
  t.ResumeGame();
  eng_main_current_time += 2;
  // Counting began at 54 and the pause at 84; the clock now reads 191, and 137 less 105 paused
  // seconds is 32. A pause start moved to 89 would give 37.
  EXPECT_STREQ(t.GetTimeStr(0), "0:32");
  t.GameOver();
  eng_main_current_time += 60;
  EXPECT_STREQ(t.GetTimeStr(0), "0:32");
}
