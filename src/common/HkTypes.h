#pragma once
// Records shared by the store, the engine and the user interface.

#include <cstdint>
#include <string>

namespace hk {

// The three limit functions; the number is also the ServiceInfo ID and the kind of every record.
enum LimitKind : int { kLimitNet = 1, kLimitPower = 2, kLimitSoft = 3 };

constexpr int kDaysPerWeek = 7;
constexpr int kSlotsPerDay = 32;   // half hours from 08:00 to 24:00
constexpr int kFirstSlotHour = 8;
constexpr int kDaysPerMonth = 31;

inline bool IsValidKind(int kind) { return kind >= kLimitNet && kind <= kLimitSoft; }

// Weekday index 0 = Monday ... 6 = Sunday; value 1 = use allowed in that half hour.
struct WeekSchedule {
    int slot[kDaysPerWeek][kSlotsPerDay] = {};
};

// Allowed whole hours per weekday, 0 to 24; index 0 = Monday.
struct DayQuota {
    int hours[kDaysPerWeek] = {};
};

// One day's usage, in the column order of the report tables.
struct DayUsageReport {
    int32_t YearNo = 0;
    int32_t MonthNo = 0;
    int32_t DayNo = 0;
    int32_t DayCount = 0;
    int32_t Hour[24] = {};
};

struct ServiceRecord {
    int ID = 0;
    std::string Name;   // at most 31 bytes
    int Status = 0;     // 1 on, 0 off
};

struct SystemInfoRecord {
    std::string Version;    // at most 31 bytes
    std::string Password;   // stored form (hashed), or a clear value from an older file
    int IsTimeSync = 1;
    int IsVersionSync = 1;
};

}  // namespace hk
