#pragma once
// Statement functions of a daily quota table (NetTimeLongInfo and its Power / Soft forms):
// 7 rows, one per weekday.

#include "common/HkTypes.h"

#include <string>

namespace hk {

class CDbConnection;

class CQuotaTable {
public:
    // kind: a valid LimitKind.
    CQuotaTable(CDbConnection& db, int kind);

    bool Create();                          // true only when the table is new
    int Count();                            // -1 when missing or empty
    bool Select(DayQuota& quota);           // rows outside weekdays 0 to 6 are skipped
    bool Insert(const DayQuota& quota);     // creates a missing table; all 7 rows
    // weekDay < 0 writes all seven rows, otherwise that weekday's row only.
    bool Update(const DayQuota& quota, int weekDay);

private:
    CDbConnection& m_db;
    const char* m_pszPrefix;
    std::string m_strTable;
};

}  // namespace hk
