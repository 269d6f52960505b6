/*
 * Converts between calendar dates or clock times and a TDateTime, a double whose whole part counts
 * days from 1899-12-30 and whose fraction is the time of day. Dates pass through a day count based
 * on 1970-01-01, and kEpochFrom1970 shifts between the two origins. The Try encoders report bad
 * input by returning false and leave the result untouched, while the plain encoders wrap them and
 * throw EConvertError. Decoding does no range check.
 */
#include "platform/rtl/dates.h"

#include <cmath>

#include "platform/rtl/exceptions.h"

namespace rtl {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the year: March 1 gets doy 0, February 29 gets 365.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateParts CivilFromDays(int64_t z) {
    z += 719468;
    // Division truncates toward zero, so negative counts are shifted first to round down and keep
    // doe within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections remove leap days before dividing; for the last day of an era, (146096 - 100
    // + 4 - 1) / 365 gives 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    return DateParts{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// A compile-time constant, so dates encode correctly even from other files' static initialisers.
constexpr int64_t kEpochFrom1970 = DaysFromCivil(1899, 12, 30);

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthDays(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > MonthDays(year, month))
        return false;
    result = static_cast<double>(DaysFromCivil(year, month, day) - kEpochFrom1970);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result) {
    // Exactly 24:00:00.000 is accepted and encodes as 1.0, a whole day.
    const bool midnight = hour == 24 && minute == 0 && second == 0 && millisecond == 0;
    if (!midnight && (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
                      millisecond < 0 || millisecond > 999))
        return false;
    result = ((hour * 3600000.0) + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, millisecond, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

DateParts DecodeDate(TDateTime date) {
    return CivilFromDays(static_cast<int64_t>(std::trunc(date)) + kEpochFrom1970);
}

TimeParts DecodeTime(TDateTime date) {
    // The fraction counts forward even before the epoch: -1.25 is 06:00 on 1899-12-29.
    int64_t ms = static_cast<int64_t>(std::nearbyint(std::fabs(date - std::trunc(date)) * 86400000.0));
    // Rounding up to a full day would give hour 24 without advancing DecodeDate's day, so it stops
    // at 23:59:59.999.
    if (ms >= 86400000) ms = 86399999;
    TimeParts t;
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

int DayOfTheYear(TDateTime date) {
    const DateParts p = DecodeDate(date);
    // EncodeDate throws here when the decoded year is outside 1 to 9999.
    return static_cast<int>(std::trunc(date) - EncodeDate(p.year, 1, 1)) + 1;
}

}  // namespace rtl
