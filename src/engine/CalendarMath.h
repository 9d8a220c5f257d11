#pragma once
// Local calendar time as a count of seconds. The trusted clock keeps local wall time this way: a
// number that whole seconds can be added to and that gives exact differences, with no time zone
// attached (like the date-time value of the system it stands in for).

#include "platform/ISystemClock.h"

#include <cstdint>

namespace hk {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (may be negative).
int64_t DaysFromCivil(int year, int month, int day);

// The seconds value of a calendar time's date and time of day; false unless converting the value
// back gives the same year, month, day, hour, minute and second (an out-of-range field fails).
bool LocalSecondsFromCalendar(const CalendarTime& t, int64_t& out);

// The calendar time of a seconds value, with its day of week; milliseconds 0.
CalendarTime CalendarFromLocalSeconds(int64_t seconds);

}  // namespace hk
