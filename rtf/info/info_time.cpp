/*
 * Turns the separate fields of a date-time into fixed-width ISO text, after checking the date
 * against the calendar, leap years included, and the time against the clock.
 */
#include "rtf/info/info_time.h"

#include <cstdio>

namespace rtf_info {

namespace {

bool IsLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t DaysInMonth(std::int64_t year, std::int64_t month)
{
    static constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool InRange(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return value >= low && value <= high;
}

}  // namespace

std::optional<std::string> IsoLocalDateTime(const RtfDateTime &time)
{
    if (!time.year || !time.month || !time.day)
        return std::nullopt;
    const std::int64_t year = *time.year;
    const std::int64_t month = *time.month;
    const std::int64_t day = *time.day;
    const std::int64_t hour = time.hour.value_or(0);
    const std::int64_t minute = time.minute.value_or(0);
    const std::int64_t second = time.second.value_or(0);
    // The month is checked before the day, since DaysInMonth indexes its table with month - 1 and
    // || stops at the first failure. 29 February passes for 2000 but not for 1900.
    if (!InRange(year, 1, 9999) || !InRange(month, 1, 12) || !InRange(day, 1, DaysInMonth(year, month)) ||
        !InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59)) {
        return std::nullopt;
    }
    // The ranges above keep the text at 19 characters, which with the terminator fill the array
    // exactly.
    char text[sizeof "YYYY-MM-DDTHH:MM:SS"];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day), static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second));
    return std::string(text);
}

}  // namespace rtf_info
