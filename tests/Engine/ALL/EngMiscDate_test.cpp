/*
 * Checks the calendar functions: month lengths, stepping by day and hour, weekdays, ISO weeks,
 * comparison keys, parsing, and today's date against the C library. Since weekday and week results
 * could shift with the local time zone, the fixture puts every test in UTC, and some tests switch
 * zones through UseZone. Most checks are tables of fixed dates built with D, chosen around year
 * ends, leap days and values out of range. As in the other log checks, time stamps are off so that
 * a whole line can be compared.
 */
#include "EngTestFiles.h"
#include "EngMiscDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "EngDebug.h"

namespace {

// Runs each test in a fixed time zone and restores the previous one.
class EngMiscDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old zone is copied into a string before UseZone runs, because setenv may invalidate the
    // pointer from getenv. had_tz_ keeps an unset variable apart from an empty one, so TearDown
    // can unset it again.
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (tz) saved_tz_ = tz;
    UseZone("UTC0");
    DebugClearLog(0);
    DebugAddTimeToLogs(0);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(1);
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library takes up a changed TZ only when tzset runs; localtime_r need not do so by
    // itself.
    tzset();
  }
  static EngMiscDate D(int y, int m, int d) {
    return {static_cast<EngMiscYear>(y), static_cast<EngMiscMonth>(m), static_cast<EngInt8>(d)};
  }

  bool had_tz_ = false;
  std::string saved_tz_;
};

}  // namespace

TEST_F(EngMiscDateTest, MonthLengthsFollowTheLeapYearRule) {
  struct {
    // Years divisible by 100 are leap years only if 400 divides them too: 1900 and 2100 get 28
    // days in February, 2000 gets 29. Months outside 1 to 12 give 0 days.
    int month, year, days;
  } cases[] = {{2, 1900, 28}, {2, 2000, 29}, {2, 2024, 29}, {2, 2100, 28}, {2, 2023, 28},
               {1, 2023, 31}, {4, 2023, 30}, {12, 2023, 31}, {13, 2023, 0}, {0, 2023, 0}};
  for (auto& c : cases) {
    EXPECT_EQ(EngMiscGetNumberOfDaysInMonth(c.month, static_cast<EngMiscYear>(c.year)), c.days)
        << c.month << "/" << c.year;
  }
  // Month 0 is the last row of the table, so its message is the newest in the log. Keep it last if
  // rows are added.
  EXPECT_NE(LastLogLine().find("Invalid month 0"), std::string::npos);
  EngMiscDate d = D(2024, 2, 10);
  EXPECT_EQ(EngMiscGetNumberOfDaysInMonth(&d), 29);
}

TEST_F(EngMiscDateTest, SteppingDays) {
  struct {
    // The last row shows how loosely stepping treats its input: 30 February 2023 is past the 28
    // days of its month, so the next day is 1 March, while the previous day simply counts down to
    // the 29th.
    EngMiscDate from, next, previous;
  } cases[] = {{D(2019, 12, 31), D(2020, 1, 1), D(2019, 12, 30)},
               {D(2100, 3, 1), D(2100, 3, 2), D(2100, 2, 28)},
               {D(2024, 3, 1), D(2024, 3, 2), D(2024, 2, 29)},
               {D(2020, 1, 1), D(2020, 1, 2), D(2019, 12, 31)},
               {D(2024, 2, 28), D(2024, 2, 29), D(2024, 2, 27)},
               {D(2023, 2, 30), D(2023, 3, 1), D(2023, 2, 29)}};  // in range, though invalid
  for (auto& c : cases) {
    // Stepping changes the date in place, so each direction gets its own copy.
    EngMiscDate n = c.from, p = c.from;
    EngMiscGetNextDay(&n);
    EngMiscGetPreviousDay(&p);
    EXPECT_TRUE(EngMiscDateAreDatesTheSame(n, c.next)) << EngMiscGetDateAsString(&c.from);
    EXPECT_TRUE(EngMiscDateAreDatesTheSame(p, c.previous)) << EngMiscGetDateAsString(&c.from);
  }
  // A month above 12 or a day above 31 is refused and the date is left as it was, so a caller sees
  // no change.
  EngMiscDate bad = D(2023, 13, 1);
  EngMiscGetNextDay(&bad);
  EXPECT_EQ(bad.month, 13);
  EXPECT_NE(LastLogLine().find("Invalid date 2023:13:01"), std::string::npos);
  bad = D(2023, 1, 32);
  EngMiscGetPreviousDay(&bad);
  EXPECT_EQ(bad.day, 32);

  EngMiscDateAndTime dt = {D(2023, 12, 31), {23, 15, 5}};
  // Hour 23 wraps to 0 and carries through day, month and year, while the minutes stay. Stepping
  // back undoes the whole carry.
  EngMiscGetNextHour(&dt);
  EXPECT_TRUE(EngMiscDateAreDatesTheSame(dt.date, D(2024, 1, 1)));
  EXPECT_EQ(dt.time.hour, 0);
  EXPECT_EQ(dt.time.minute, 15);
  EngMiscGetPreviousHour(&dt);
  EXPECT_TRUE(EngMiscDateAreDatesTheSame(dt.date, D(2023, 12, 31)));
  EXPECT_EQ(dt.time.hour, 23);
  EngMiscGetPreviousHour(&dt);
  EXPECT_EQ(dt.time.hour, 22);
}

TEST_F(EngMiscDateTest, WeekdaysAndDaysOfYear) {
  EngMiscDate d = D(2000, 1, 1);
  // Sunday counts as 0, so Saturday 1 January 2000 gives 6.
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(&d), 6);
  d = D(2024, 12, 31);
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(&d), 2);
  EXPECT_EQ(EngMiscGetDayOfYearForDate(&d), 366);
  d = D(2023, 3, 1);
  // 31 days of January, 28 of February and 1 make 60, as the count starts at 1.
  EXPECT_EQ(EngMiscGetDayOfYearForDate(&d), 60);
  // The weekday function needs -1 for failure because 0 means Sunday; for the day of the year 0 is
  // free.
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(nullptr), -1);
  EXPECT_NE(LastLogLine().find("Internal error."), std::string::npos);
  EXPECT_EQ(EngMiscGetDayOfYearForDate(nullptr), 0);
  EXPECT_NE(LastLogLine().find("No date."), std::string::npos);

  // A zone whose daylight saving starts at midnight: the day still counts.
  UseZone("XST3XDT,M10.1.0/0,M2.3.0/0");
  // Here the clock jumps from 00:00 to 01:00, so local midnight does not exist on this date. A
  // calculation based on midnight could slip into Saturday and give 6 instead of 0.
  d = D(2023, 10, 1);  // a Sunday, the first day of summer time at 00:00
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(&d), 0);
}

TEST_F(EngMiscDateTest, IsoWeeksInSeveralZones) {
  struct {
    EngMiscDate date;
    // An ISO week belongs to the year that holds its Thursday. Friday 1 January 2021 is therefore
    // still in week 53 of 2020, and Tuesday 31 December 2024 is in week 1, since that Thursday is
    // 2 January 2025.
    int week;
  } cases[] = {{D(2021, 1, 1), 53},  {D(2021, 1, 3), 53},  {D(2021, 1, 4), 1},   {D(2024, 12, 31), 1},
               {D(2008, 12, 29), 1}, {D(2020, 12, 31), 53}, {D(2015, 12, 31), 53}, {D(2016, 1, 1), 53},
               {D(2023, 1, 1), 52},  {D(2023, 1, 2), 1},   {D(2024, 1, 1), 1},   {D(2019, 12, 30), 1},
               {D(2022, 6, 15), 24}, {D(2026, 12, 31), 53}, {D(2027, 1, 1), 53}};
  // Zones on both sides of UTC, some with daylight saving, must give the same week, because it
  // depends on the date alone.
  for (const char* zone : {"UTC0", "Europe/Berlin", "America/Los_Angeles", "Pacific/Auckland"}) {
    UseZone(zone);
    for (auto& c : cases) {
      EXPECT_EQ(EngMiscGetWeekNumberForDateISO(&c.date), c.week)
          << zone << " " << EngMiscGetDateAsString(&c.date);
    }
    // 4 January is always in week 1.
    for (int year = 1990; year < 2040; year++) {
      EngMiscDate d = D(year, 1, 4);
      EXPECT_EQ(EngMiscGetWeekNumberForDateISO(&d), 1) << zone << " " << year;
    }
  }
  EXPECT_EQ(EngMiscGetWeekNumberForDateISO(nullptr), 0);
}

TEST_F(EngMiscDateTest, ComparisonsKeysAndValidity) {
  EXPECT_TRUE(EngMiscDateIsDateEarlierThanDate(D(2023, 12, 31), D(2024, 1, 1)));
  // Both comparisons are strict, so equal dates are neither earlier nor later.
  EXPECT_FALSE(EngMiscDateIsDateEarlierThanDate(D(2024, 1, 1), D(2024, 1, 1)));
  EXPECT_TRUE(EngMiscDateIsDateLaterThanDate(D(2024, 2, 1), D(2024, 1, 31)));
  EXPECT_FALSE(EngMiscDateIsDateLaterThanDate(D(2023, 5, 5), D(2024, 1, 1)));

  // Day keys count 366 days a year, so a year end adds one more.
  EngMiscDate a = D(2023, 12, 31), b = D(2024, 1, 1), c = D(2023, 12, 29);
  // The keys are 2024 * 366 + 1 and 2023 * 366 + 365, which differ by 2 although the dates are one
  // day apart. They suit ordering, but not exact day counts across years.
  EXPECT_EQ(EngMiscGetDaysFromDate(&b) - EngMiscGetDaysFromDate(&a), 2);
  EXPECT_EQ(EngMiscGetDaysFromDate(&b) - EngMiscGetDaysFromDate(&c), 4);
  EXPECT_EQ(EngMiscGetDaysFromDate(&a), 2023 * 366 + 365);
  EngMiscDateAndTime dt = {D(2024, 1, 2), {3, 4, 5}};
  // 527040 is 366 * 1440, the minutes in a key year. The 5 seconds are dropped.
  EXPECT_EQ(EngMiscGetMinutesFromDateAndTime(&dt), 2024LL * 527040 + 2 * 1440 + 3 * 60 + 4);
  EXPECT_EQ(EngMiscGetDaysFromDate(nullptr), 0);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);

  EngMiscDate copy{};
  EngMiscCopyDate(&copy, a);
  EXPECT_TRUE(EngMiscDateAreDatesTheSame(copy, a));

  EngMiscDate leap = D(2023, 2, 29);
  DebugClearLog(0);
  // The last argument turns logging on; the answer is the same either way. The number in
  // parentheses in the message is the length of the month.
  EXPECT_FALSE(EngMiscIsDateValid(&leap, 0));
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_FALSE(EngMiscIsDateValid(&leap, 1));
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( EngMiscIsDateValid )    Invalid day 29 (28).");
  EngMiscDate old = D(1899, 12, 31);
  EXPECT_FALSE(EngMiscIsDateValid(&old, 1));
  EXPECT_NE(LastLogLine().find("Invalid year 1899."), std::string::npos);
  EngMiscDate fine = D(2024, 2, 29);
  EXPECT_TRUE(EngMiscIsDateValid(&fine, 1));
}

TEST_F(EngMiscDateTest, ParsingAndNames) {
  EngMiscDateAndTime dt{};
  ASSERT_TRUE(EngMiscSetDateAndTimeStructFromString("2021-03-04 12:30:15", &dt));
  EXPECT_EQ(dt.date.year, 2021u);
  EXPECT_EQ(dt.date.month, 3);
  EXPECT_EQ(dt.date.day, 4);
  EXPECT_EQ(dt.time.hour, 12);
  EXPECT_EQ(dt.time.minute, 30);
  EXPECT_EQ(dt.time.second, 15);
  // dt still holds 12:30:15 from the call before, so the zeros below show that a date without a
  // time resets the time fields.
  ASSERT_TRUE(EngMiscSetDateAndTimeStructFromString("2021-03-04", &dt));
  EXPECT_EQ(dt.time.hour, 0);
  EXPECT_EQ(dt.time.second, 0);
  EXPECT_FALSE(EngMiscSetDateAndTimeStructFromString("1899-01-01", &dt));
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( EngMiscSetDateAndTimeStructFromString )    Invalid date in string: 1899-01-01.");
  EXPECT_FALSE(EngMiscSetDateAndTimeStructFromString("2021-03-04 24:00:00", &dt));
  EXPECT_FALSE(EngMiscSetDateAndTimeStructFromString("garbage", &dt));
  EXPECT_FALSE(EngMiscSetDateAndTimeStructFromString("", &dt));
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);

  EXPECT_STREQ(EngMiscGetMonthString(1), "January");
  EXPECT_STREQ(EngMiscGetMonthShortString(9), "Sep");
  EXPECT_STREQ(EngMiscGetMonthShortStringCaps(12), "DEC");
  EXPECT_STREQ(EngMiscGetMonthString(0), "?");
  EXPECT_STREQ(EngMiscGetMonthString(13), "?");
  EngMiscDate d = D(2024, 3, 7);
  // The day comes first and neither day nor month is padded.
  EXPECT_STREQ(EngMiscGetDateAsString(&d), "7/3/2024");
  EXPECT_STREQ(EngMiscGetDateAsString(nullptr), "00/00/00");
}

TEST_F(EngMiscDateTest, TodayAgreesWithTheSystemClock) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  // The clock is read several times in this test. Within the last minute of the day, midnight
  // could fall between two readings and make correct results disagree.
  if (t.tm_hour == 23 && t.tm_min == 59) GTEST_SKIP() << "too close to midnight";
  // struct tm counts years from 1900 and months from 0, hence the two corrections.
  EXPECT_EQ(today.year, static_cast<EngMiscYear>(t.tm_year + 1900));
  EXPECT_EQ(today.month, t.tm_mon + 1);
  EXPECT_EQ(today.day, t.tm_mday);
  EXPECT_EQ(EngMiscGetTodaysDayOfWeekNumber(), EngMiscGetDayOfWeekNumberForDate(&today));
  EXPECT_EQ(EngMiscGetTodaysDayOfYear(), EngMiscGetDayOfYearForDate(&today));
  const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  EXPECT_STREQ(EngMiscGetTodaysDayOfWeek(), names[t.tm_wday]);
  EXPECT_EQ(EngMiscGetNumberOfDaysInThisMonth(), EngMiscGetNumberOfDaysInMonth(&today));
  // The outputs start at -1, which the lower bounds reject if the hour or second is not written.
  int h = -1, m = -1, s = -1;
  EngMiscGetCurrentTime(&h, &m, &s);
  EXPECT_GE(h, 0);
  EXPECT_LE(h, 23);
  EXPECT_GE(s, 0);
  EXPECT_LE(s, 59);
  // Each output is optional, so passing null for all three must be harmless.
  EngMiscGetCurrentTime(nullptr, nullptr, nullptr);
  std::string text = EngMiscGetCurrentDateAsString();
  EXPECT_EQ(text, std::to_string(t.tm_mday) + "/" + std::to_string(t.tm_mon + 1) + "/" +
                      std::to_string(t.tm_year + 1900));
  // rfind with position 0 can match only at the start, so this checks that the text begins with
  // the date.
  EXPECT_EQ(std::string(EngMiscGetCurrentDateAndTimeAsString(1)).rfind(text + " ", 0), 0u);
  EXPECT_EQ(std::string(EngMiscGetCurrentTimeAsString(0)).find(':') != std::string::npos, true);
}
