/*
 * Reads the local clock, does calendar arithmetic on year, month and day, and turns dates and
 * times into text. Current values come from one clock helper, month lengths from a table with a
 * leap-year correction, and weekdays and week numbers from the C library after it has normalised
 * the date. The date and time texts share one static buffer, so each new text replaces the last
 * and a caller must copy what it wants to keep. The functions are therefore not suited to building
 * texts on several threads at once.
 */
#include "EngMiscDate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "EngDebug.h"

namespace {

// Entry 0 is a filler so that months 1 to 12 index the three name tables directly; kDaysPerMonth
// has no filler and is read with month - 1.
const char* const kMonthNames[] = {"??",   "January", "February",  "March",   "April",    "May",     "June",
                                   "July", "August",  "September", "October", "November", "December"};
const char* const kMonthShort[] = {"??",  "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthShortCaps[] = {"??",  "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Sunday comes first to match tm_wday, where 0 is Sunday.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const int kDaysPerMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

char date_string[64];

bool IsLeapYear(EngMiscYear year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Does not check month, which must be 1 to 12 or the table is read out of bounds; callers test it
// first or take it from the clock.
int DaysIn(int month, EngMiscYear year) {
  return month == 2 && IsLeapYear(year) ? 29 : kDaysPerMonth[month - 1];
}

struct tm Now() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return local;
}

// The date at midnight, normalised by the C library in the local time zone
// (tm_wday stays -1 when the library cannot).
void NormalisedMidnight(const EngMiscDate* date, struct tm* out) {
  memset(out, 0, sizeof(*out));
  out->tm_year = static_cast<int>(date->year) - 1900;
  out->tm_mon = date->month - 1;
  out->tm_mday = date->day;
  // -1 lets the library work out whether daylight saving applies on that date. mktime also fills
  // in the weekday and day of the year, which the week number calculation needs.
  out->tm_isdst = -1;
  out->tm_wday = -1;
  mktime(out);
}

// A coarse test that accepts day 31 in any month. EngMiscGetNextDay copes with this by comparing
// with >=, so 31 April moves on to 1 May.
bool DateInRange(const EngMiscDate* date, const char* func) {
  if (date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) {
    DebugErrorAlt(func, "Invalid date %04d:%02d:%02d", static_cast<int>(date->year), date->month, date->day);
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Today and now

void EngMiscGetTodaysDate(EngMiscDate* date) {
  if (!date) return;
  struct tm t = Now();
  date->year = static_cast<EngMiscYear>(t.tm_year + 1900);
  date->month = static_cast<EngMiscMonth>(t.tm_mon + 1);
  date->day = static_cast<EngInt8>(t.tm_mday);
}

void EngMiscGetCurrentTime(EngMiscTime* time_out) {
  if (!time_out) return;
  struct tm t = Now();
  time_out->hour = t.tm_hour;
  time_out->minute = static_cast<EngInt8>(t.tm_min);
  // tm_sec can be 60 in a leap second; it is held at 59 to keep seconds within 0 to 59.
  time_out->second = static_cast<EngInt8>(t.tm_sec > 59 ? 59 : t.tm_sec);
}

void EngMiscGetCurrentTime(int* hour, int* minute, int* second) {
  EngMiscTime t;
  EngMiscGetCurrentTime(&t);
  if (hour) *hour = t.hour;
  if (minute) *minute = t.minute;
  if (second) *second = t.second;
}

void EngMiscGetCurrentDateAndTime(EngMiscDateAndTime* dt) {
  if (!dt) return;
  // One reading of the clock for both halves, so that they agree at midnight.
  struct tm t = Now();
  dt->date.year = static_cast<EngMiscYear>(t.tm_year + 1900);
  dt->date.month = static_cast<EngMiscMonth>(t.tm_mon + 1);
  dt->date.day = static_cast<EngInt8>(t.tm_mday);
  dt->time.hour = t.tm_hour;
  dt->time.minute = static_cast<EngInt8>(t.tm_min);
  dt->time.second = static_cast<EngInt8>(t.tm_sec > 59 ? 59 : t.tm_sec);
}

EngMiscYear EngMiscGetCurrentYear() { return static_cast<EngMiscYear>(Now().tm_year + 1900); }

EngMiscMonth EngMiscGetCurrentMonth() { return static_cast<EngMiscMonth>(Now().tm_mon + 1); }

int EngMiscGetCurrentMonthDay() { return Now().tm_mday; }

int EngMiscGetTodaysDayOfYear() { return Now().tm_yday + 1; }

int EngMiscGetTodaysDayOfWeekNumber() {
  int wday = Now().tm_wday;
  if (wday < 0 || wday > 6) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown week day [%d]", wday);
    return -1;
  }
  return wday;
}

const char* EngMiscGetTodaysDayOfWeek() {
  int n = EngMiscGetTodaysDayOfWeekNumber();
  if (n < 0 || n > 6) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad day of week number %d.", n);
    return nullptr;
  }
  return kDayNames[n];
}

int EngMiscGetNumberOfDaysInThisMonth() {
  struct tm t = Now();
  return DaysIn(t.tm_mon + 1, static_cast<EngMiscYear>(t.tm_year + 1900));
}

// ---------------------------------------------------------------------------
// Date arithmetic

int EngMiscGetNumberOfDaysInMonth(int month, EngMiscYear year) {
  if (month < 1 || month > 12) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid month %d", month);
    return 0;
  }
  return DaysIn(month, year);
}

int EngMiscGetNumberOfDaysInMonth(const EngMiscDate* date) {
  if (!date) return 0;
  return EngMiscGetNumberOfDaysInMonth(date->month, date->year);
}

// Adds the lengths of the earlier months to the day: 1 March 2024 gives 1 + 31 + 29 = 61, and 1
// March 2023 gives 60. Only the month is checked, not the day.
int EngMiscGetDayOfYearForDate(const EngMiscDate* date) {
  if (!date) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No date.");
    return 0;
  }
  if (date->month < 1 || date->month > 12) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid month %d.", date->month);
    return 0;
  }
  int days = date->day;
  for (int m = 1; m < date->month; m++) days += DaysIn(m, date->year);
  return days;
}

int EngMiscGetDayOfWeekNumberForDate(const EngMiscDate* date) {
  if (!date) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return -1;
  }
  struct tm t;
  NormalisedMidnight(date, &t);
  if (t.tm_wday < 0 || t.tm_wday > 6) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad weekday %d.", t.tm_wday);
    return -1;
  }
  return t.tm_wday;
}

// Starts from the library's %W, which counts weeks from the first Monday and gives 0 to the days
// before it, and corrects it to ISO numbering using the weekdays of 1 January (j) and 31 December
// (k). Only the week is returned, though it may belong to the year before or after the date's own.
int EngMiscGetWeekNumberForDateISO(const EngMiscDate* date) {
  if (!date) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No date.");
    return 0;
  }
  EngMiscDate first = {date->year, 1, 1};
  EngMiscDate last = {date->year, 12, 31};
  int j = EngMiscGetDayOfWeekNumberForDate(&first);
  int k = EngMiscGetDayOfWeekNumberForDate(&last);
  struct tm t;
  NormalisedMidnight(date, &t);
  char text[8];
  if (strftime(text, sizeof(text), "%W", &t) == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get the week num.");
    return 0;
  }
  int w = atoi(text);
  int week;
  // When 1 January falls on Monday to Thursday, its week is ISO week 1. %W already gives 1 if it
  // is a Monday; otherwise it gives 0, so one is added. 1 January 2025, a Wednesday, has w = 0 and
  // becomes week 1.
  if (j >= 1 && j <= 4) {
    week = j == 1 ? w : w + 1;
  } else if (w == 0) {
    // With 1 January on Friday to Sunday, the days before the first Monday belong to the last week
    // of the previous year. 1 January 2023, a Sunday, takes the week of 31 December 2022, which is
    // 52. The recursion goes one level, as %W is not 0 on 31 December.
    EngMiscDate previous_end = {date->year - 1, 12, 31};
    return EngMiscGetWeekNumberForDateISO(&previous_end);
  } else {
    week = w;
  }
  // If the year ends on Monday to Wednesday, its last days belong to week 1 of the next year: 31
  // December 2024, a Tuesday, has w = 53 and gives 1.
  if (week == 53 && k >= 1 && k <= 3) week = 1;
  return week;
}

void EngMiscGetNextDay(EngMiscDate* date) {
  if (!date || !DateInRange(date, __PRETTY_FUNCTION__)) return;
  if (date->day >= DaysIn(date->month, date->year)) {
    date->day = 1;
    if (date->month == 12) {
      date->month = 1;
      date->year++;
    } else {
      date->month++;
    }
  } else {
    date->day++;
  }
}

void EngMiscGetPreviousDay(EngMiscDate* date) {
  if (!date || !DateInRange(date, __PRETTY_FUNCTION__)) return;
  if (date->day > 1) {
    date->day--;
    return;
  }
  if (date->month == 1) {
    date->month = 12;
    date->year--;
  } else {
    date->month--;
  }
  // Must follow the month and year change, since the length wanted is that of the new month: 1
  // March 2024 goes back to 29 February.
  date->day = static_cast<EngInt8>(DaysIn(date->month, date->year));
}

// Minutes and seconds are kept, and the date moves only when the hour wraps: 23:40 on 31 December
// becomes 0:40 on 1 January.
void EngMiscGetNextHour(EngMiscDateAndTime* dt) {
  if (!dt) return;
  if (dt->time.hour >= 23) {
    dt->time.hour = 0;
    EngMiscGetNextDay(&dt->date);
  } else {
    dt->time.hour++;
  }
}

void EngMiscGetPreviousHour(EngMiscDateAndTime* dt) {
  if (!dt) return;
  if (dt->time.hour <= 0) {
    dt->time.hour = 23;
    EngMiscGetPreviousDay(&dt->date);
  } else {
    dt->time.hour--;
  }
}

char EngMiscDateAreDatesTheSame(EngMiscDate a, EngMiscDate b) {
  return (a.year == b.year && a.month == b.month && a.day == b.day) ? 1 : 0;
}

namespace {
// The first field that differs decides, from year down to day; the result is -1, 0 or 1.
int Compare(const EngMiscDate& a, const EngMiscDate& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}
}  // namespace

char EngMiscDateIsDateEarlierThanDate(EngMiscDate a, EngMiscDate b) { return Compare(a, b) < 0 ? 1 : 0; }

char EngMiscDateIsDateLaterThanDate(EngMiscDate a, EngMiscDate b) { return Compare(a, b) > 0 ? 1 : 0; }

// Gives every year 366 places, so later valid dates have larger numbers but the numbers are not a
// running day count. 31 December 2023 gives 740783 and 1 January 2024 gives 740785, a difference
// of 2.
EngInt32 EngMiscGetDaysFromDate(const EngMiscDate* date) {
  if (!date) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return static_cast<EngInt32>(date->year) * 366 + EngMiscGetDayOfYearForDate(date);
}

// Uses the same scheme in minutes: 527040 is 366 * 1440. Seconds are ignored, so two times within
// one minute give equal values.
EngInt64 EngMiscGetMinutesFromDateAndTime(const EngMiscDateAndTime* dt) {
  if (!dt) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return static_cast<EngInt64>(dt->date.year) * 527040 +
         static_cast<EngInt64>(EngMiscGetDayOfYearForDate(&dt->date)) * 1440 + dt->time.hour * 60 +
         dt->time.minute;
}

void EngMiscCopyDate(EngMiscDate* destination, EngMiscDate date) {
  if (!destination) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  *destination = date;
}

// Stricter than DateInRange: it also requires a year from 1900 and a day that exists in that
// month, so 29 February passes only in leap years. With report 0 it fails silently.
char EngMiscIsDateValid(const EngMiscDate* date, char report) {
  if (!date) {
    if (report) DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (date->year < 1900) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid year %d.", static_cast<int>(date->year));
    return 0;
  }
  if (date->month < 1 || date->month > 12) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid month %d.", date->month);
    return 0;
  }
  int length = DaysIn(date->month, date->year);
  if (date->day < 1 || date->day > length) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid day %d (%d).", date->day, length);
    return 0;
  }
  return 1;
}

char EngMiscSetDateAndTimeStructFromString(const char* text, EngMiscDateAndTime* dt) {
  if (!text || !text[0] || !dt) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Fields that are not read stay 0. "2024-03-05" is therefore accepted as midnight, while a text
  // without a full date fails the range test below. dt is written only after that test, so it
  // keeps its old contents on failure. The day is tested against 31, not the month's length.
  sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  if (second < 0 || second > 59 || minute < 0 || minute > 59 || hour < 0 || hour > 23 || day < 1 ||
      day > 31 || year < 1900 || month < 1 || month > 12) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid date in string: %s.", text);
    return 0;
  }
  dt->date.year = static_cast<EngMiscYear>(year);
  dt->date.month = static_cast<EngMiscMonth>(month);
  dt->date.day = static_cast<EngInt8>(day);
  dt->time.hour = hour;
  dt->time.minute = static_cast<EngInt8>(minute);
  dt->time.second = static_cast<EngInt8>(second);
  return 1;
}

// Returns a string constant that must not be freed or changed; a month outside 1 to 12 gives "?"
// rather than null.
const char* EngMiscGetMonthString(int month) { return month >= 1 && month <= 12 ? kMonthNames[month] : "?"; }

const char* EngMiscGetMonthShortString(int month) {
  return month >= 1 && month <= 12 ? kMonthShort[month] : "?";
}

const char* EngMiscGetMonthShortStringCaps(int month) {
  return month >= 1 && month <= 12 ? kMonthShortCaps[month] : "?";
}

// ---------------------------------------------------------------------------
// Texts

const char* EngMiscGetCurrentDateAndTimeAsString(char with_seconds) {
  EngMiscDateAndTime dt;
  EngMiscGetCurrentDateAndTime(&dt);
  if (with_seconds) {
    snprintf(date_string, sizeof(date_string), "%d/%d/%04d %d:%02d:%02d", dt.date.day, dt.date.month,
             static_cast<int>(dt.date.year), dt.time.hour, dt.time.minute, dt.time.second);
  } else {
    snprintf(date_string, sizeof(date_string), "%d/%d/%04d %d:%02d", dt.date.day, dt.date.month,
             static_cast<int>(dt.date.year), dt.time.hour, dt.time.minute);
  }
  return date_string;
}

const char* EngMiscGetCurrentDateAsString() {
  EngMiscDate d;
  EngMiscGetTodaysDate(&d);
  return EngMiscGetDateAsString(&d);
}

const char* EngMiscGetCurrentTimeAsString(char with_seconds) {
  EngMiscTime t;
  EngMiscGetCurrentTime(&t);
  if (with_seconds) {
    snprintf(date_string, sizeof(date_string), "%d:%02d:%02d", t.hour, t.minute, t.second);
  } else {
    snprintf(date_string, sizeof(date_string), "%d:%02d", t.hour, t.minute);
  }
  return date_string;
}

// A null date is logged and still gives a printable text, so the result can go straight into a
// format call.
const char* EngMiscGetDateAsString(const EngMiscDate* date) {
  if (!date) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    snprintf(date_string, sizeof(date_string), "00/00/00");
    return date_string;
  }
  snprintf(date_string, sizeof(date_string), "%d/%d/%04d", date->day, date->month, static_cast<int>(date->year));
  return date_string;
}
