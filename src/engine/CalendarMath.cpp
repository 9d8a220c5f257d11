/*
 * Converts between a proleptic Gregorian date-time and a signed count of local seconds from
 * 1970-01-01 00:00, using 400-year eras of 146097 days in 64-bit arithmetic. DaysFromCivil and
 * CalendarFromLocalSeconds are inverses of each other. LocalSecondsFromCalendar chains them: it
 * builds the value, converts it back and rejects any field that did not survive the round trip.
 */
#include "engine/CalendarMath.h"

namespace hk {

namespace {

// Division that rounds toward negative infinity, where C++ division truncates toward zero. For
// example, FloorDiv(-1, 86400) is 0 - 1 = -1, so one second before 1970 falls on day -1 rather
// than day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil: years start in March so the leap day is last.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Months are counted from March: March is 0 and February is 11, so month 1 gives (1 + 9) % 12
    // = 10.
    const int64_t mp = (month + 9) % 12;
    // The (153 * mp + 2) / 5 term is the number of days before month mp in a March-based year; mp
    // 10 (January) gives 306.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts the epoch from 0000-03-01 to 1970-01-01. Traced for 1970-01-01: y 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

CalendarTime CalendarFromLocalSeconds(int64_t seconds) {
    const int64_t days = FloorDiv(seconds, 86400);
    // FloorDiv keeps secOfDay within 0 to 86399 for negative values. For example, -1 gives day -1
    // and second 86399, which is 23:59:59.
    const int64_t secOfDay = seconds - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CalendarTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    // Day 0 gives 4, so the scale runs 0 = Sunday to 6 = Saturday; the correction below keeps
    // dates before 1970 in that range.
    int64_t weekday = (days + 4) % 7;  // 1970-01-01 was a Thursday
    if (weekday < 0) weekday += 7;
    t.dayOfWeek = static_cast<int>(weekday);
    t.hour = static_cast<int>(secOfDay / 3600);
    t.minute = static_cast<int>(secOfDay / 60 % 60);
    t.second = static_cast<int>(secOfDay % 60);
    t.milliseconds = 0;
    return t;
}

bool LocalSecondsFromCalendar(const CalendarTime& t, int64_t& out) {
    // Years of the date-time value's range; also keeps the arithmetic far from overflow.
    if (t.year < 100 || t.year > 9999) return false;
    const int64_t value = DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t{t.hour} * 3600 +
                          int64_t{t.minute} * 60 + t.second;
    // The round trip rejects fields that the formula would silently carry over, such as day 30 of
    // month 2 landing on another date.
    const CalendarTime back = CalendarFromLocalSeconds(value);
    if (back.year != t.year || back.month != t.month || back.day != t.day || back.hour != t.hour ||
        back.minute != t.minute || back.second != t.second)
        return false;
    out = value;
    return true;
}

}  // namespace hk
