#pragma once
// Statement functions of a usage-report table (NetTimeReportInfo and its Power / Soft forms):
// 31 rows, one per day of the month, keyed by DayNo.

#include "common/HkTypes.h"

#include <string>

namespace hk {

class CDbConnection;

class CReportTable {
public:
    // kind: a valid LimitKind.
    CReportTable(CDbConnection& db, int kind);

    bool Create();                                 // true only when the table is new
    int Count();                                   // -1 when missing or empty
    bool Select(DayUsageReport& report);           // the row of report.DayNo into the record
    bool Insert(const DayUsageReport& report);     // creates a missing table first
    bool Update(const DayUsageReport& report);     // the row of report.DayNo

private:
    CDbConnection& m_db;
    const char* m_pszPrefix;
    std::string m_strTable;
};

}  // namespace hk
