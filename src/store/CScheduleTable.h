#pragma once
// Statement functions of a weekly schedule table (NetWeekSchedulingInfo and its Power / Soft
// forms): 224 rows, one per weekday and half-hour slot.

#include "common/HkTypes.h"

#include <string>

namespace hk {

class CDbConnection;

class CScheduleTable {
public:
    // kind: a valid LimitKind.
    CScheduleTable(CDbConnection& db, int kind);

    bool Create();                               // true only when the table is new
    int Count();                                 // -1 when missing or empty
    bool Select(WeekSchedule& schedule);         // rows outside the 7 x 32 grid are skipped
    bool Insert(const WeekSchedule& schedule);   // creates a missing table; all 224 rows
    bool Update(int value, int weekDay, int timeSlot);

private:
    CDbConnection& m_db;
    const char* m_pszPrefix;
    std::string m_strTable;
};

}  // namespace hk
