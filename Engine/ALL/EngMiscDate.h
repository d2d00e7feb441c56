// Calendar dates and times of day in the system's time zone: today, weekdays,
// days of the year, ISO weeks, stepping by a day or an hour, comparisons,
// ordering keys, validity checks, parsing and English names. The calendar is
// the Gregorian one.
#pragma once

#include "EngTypes.h"

typedef EngUInt32 EngMiscYear;
typedef EngInt8 EngMiscMonth;  // 1 to 12

struct EngMiscDate {
  EngMiscYear year;
  EngMiscMonth month;
  EngInt8 day;  // 1 to 31
};

struct EngMiscTime {
  EngInt32 hour;  // 0 to 23
  EngInt8 minute;
  EngInt8 second;
};

struct EngMiscDateAndTime {
  EngMiscDate date;
  EngMiscTime time;
};

// Today and now (local time). Null pointers do nothing.
void EngMiscGetTodaysDate(EngMiscDate* date);
void EngMiscGetCurrentTime(EngMiscTime* time);
void EngMiscGetCurrentTime(int* hour, int* minute, int* second);  // each optional
void EngMiscGetCurrentDateAndTime(EngMiscDateAndTime* date_and_time);
EngMiscYear EngMiscGetCurrentYear();
EngMiscMonth EngMiscGetCurrentMonth();
int EngMiscGetCurrentMonthDay();
int EngMiscGetTodaysDayOfYear();         // 1 to 366
int EngMiscGetTodaysDayOfWeekNumber();   // 0 Sunday to 6 Saturday
const char* EngMiscGetTodaysDayOfWeek(); // "Sunday" ...
int EngMiscGetNumberOfDaysInThisMonth();

// 28 to 31; 0 with "Invalid month %d" for a month outside 1 to 12.
int EngMiscGetNumberOfDaysInMonth(int month, EngMiscYear year);
int EngMiscGetNumberOfDaysInMonth(const EngMiscDate* date);
// 1-based; the day is not checked against the month's length.
int EngMiscGetDayOfYearForDate(const EngMiscDate* date);
// 0 Sunday to 6 Saturday, -1 on failure.
int EngMiscGetDayOfWeekNumberForDate(const EngMiscDate* date);
// The ISO 8601 week, 1 to 53; 0 on failure.
int EngMiscGetWeekNumberForDateISO(const EngMiscDate* date);
// Step a date by one day; an invalid month or day (outside 1 to 31) is logged
// and left as it is.
void EngMiscGetNextDay(EngMiscDate* date);
void EngMiscGetPreviousDay(EngMiscDate* date);
void EngMiscGetNextHour(EngMiscDateAndTime* date_and_time);
void EngMiscGetPreviousHour(EngMiscDateAndTime* date_and_time);
char EngMiscDateAreDatesTheSame(EngMiscDate a, EngMiscDate b);
char EngMiscDateIsDateEarlierThanDate(EngMiscDate a, EngMiscDate b);
char EngMiscDateIsDateLaterThanDate(EngMiscDate a, EngMiscDate b);
// year * 366 + day of year: an ordering key whose differences count days
// within a year (a year end counts 366 - days in the year + 1).
EngInt32 EngMiscGetDaysFromDate(const EngMiscDate* date);
// year * 527040 + day of year * 1440 + hour * 60 + minute.
EngInt64 EngMiscGetMinutesFromDateAndTime(const EngMiscDateAndTime* date_and_time);
void EngMiscCopyDate(EngMiscDate* destination, EngMiscDate date);
// Year >= 1900, month 1 to 12, day within the month; report logs the reason.
char EngMiscIsDateValid(const EngMiscDate* date, char report);
// Parses "year-month-day hour:minute:second" (missing trailing fields are 0).
char EngMiscSetDateAndTimeStructFromString(const char* text, EngMiscDateAndTime* date_and_time);
// English names; "?" for a month outside 1 to 12.
const char* EngMiscGetMonthString(int month);
const char* EngMiscGetMonthShortString(int month);
const char* EngMiscGetMonthShortStringCaps(int month);

// Texts in one shared static buffer that the next call of any of them overwrites.
const char* EngMiscGetCurrentDateAndTimeAsString(char with_seconds);  // "d/m/yyyy h:mm[:ss]"
const char* EngMiscGetCurrentDateAsString();                          // "d/m/yyyy"
const char* EngMiscGetCurrentTimeAsString(char with_seconds);         // "h:mm[:ss]"
const char* EngMiscGetDateAsString(const EngMiscDate* date);          // "00/00/00" for null
