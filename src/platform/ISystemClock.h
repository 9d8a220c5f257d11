#pragma once
// The system's local wall clock, read as calendar fields.

namespace hk {

// A local calendar time. dayOfWeek: 0 = Sunday ... 6 = Saturday; milliseconds are always 0 where
// the engine hands one out.
struct CalendarTime {
    int year = 0;
    int month = 0;  // 1-12
    int dayOfWeek = 0;
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    // The current local time in the current time zone; false when it cannot be read or converted.
    virtual bool ReadLocalTime(CalendarTime& out) = 0;
};

}  // namespace hk
