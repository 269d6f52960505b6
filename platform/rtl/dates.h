#pragma once
// Dates as day numbers counted from 30 December 1899, the fraction being the time of day.
#include <cstdint>

namespace rtl {

using TDateTime = double;

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool IsLeapYear(int year);
// Days in a month of a year; months outside 1..12 give 0.
int MonthDays(int year, int month);

// Year 1..9999, month 1..12, day 1..days of that month; otherwise EConvertError
// "Invalid argument to date encode".
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Hours 0..23 (24:00:00.000 is allowed), minutes and seconds 0..59, milliseconds 0..999;
// otherwise EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);

// The date part of a day number (days before 1899-12-30 are negative; the fraction is ignored).
DateParts DecodeDate(TDateTime date);
// The time part: the absolute value of the fraction, rounded to the millisecond.
TimeParts DecodeTime(TDateTime date);

// 1 for 1 January; 366 for 31 December of a leap year.
int DayOfTheYear(TDateTime date);

}  // namespace rtl
