/*
 * Reads and writes one kind's usage-report table through a borrowed CDbConnection, one row per
 * DayNo. Select, Insert and Update all pass the record's fields to ExecuteFormat or Prepare. The
 * order must match the conversion specifiers in StoreSql.h exactly. Every method except Create
 * first checks the table with CountRows.
 */
#include "store/CReportTable.h"

#include "store/CDbConnection.h"
#include "store/StoreSql.h"

namespace hk {

CReportTable::CReportTable(CDbConnection& db, int kind)
    : m_db(db), m_pszPrefix(sql::KindPrefix(kind)), m_strTable(std::string(m_pszPrefix) + "TimeReportInfo") {}

bool CReportTable::Create() {
    return m_db.ExecuteFormat(sql::kReportCreate, m_pszPrefix) &&
           m_db.ExecuteFormat(sql::kReportIndex, m_pszPrefix, m_pszPrefix);
}

int CReportTable::Count() {
    if (m_db.CountRows(m_strTable) < 1) return -1;
    return m_db.QueryInt(sql::kReportCount, m_pszPrefix);
}

bool CReportTable::Select(DayUsageReport& r) {
    // A missing or empty table leaves the record as it was and still counts as success.
    if (m_db.CountRows(m_strTable) < 1) return true;
    StmtPtr stmt = m_db.Prepare(sql::kReportSelect, m_pszPrefix, r.DayNo);
    if (!stmt) return false;
    // DayNo is the primary key, so at most one row matches. When none does, the record is left
    // untouched.
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        r.YearNo = sqlite3_column_int(stmt.get(), 0);
        r.MonthNo = sqlite3_column_int(stmt.get(), 1);
        r.DayCount = sqlite3_column_int(stmt.get(), 2);
        // The hours follow the first three columns. Example: h = 23 reads column 26.
        for (int h = 0; h < 24; ++h) r.Hour[h] = sqlite3_column_int(stmt.get(), 3 + h);
    }
    return true;
}

bool CReportTable::Insert(const DayUsageReport& r) {
    if (m_db.CountRows(m_strTable) == -1 && !Create()) return false;
    const int32_t* h = r.Hour;
    // Argument order follows kReportInsert: YearNo, MonthNo, DayNo, DayCount, then Hour0 to
    // Hour23, giving 28 integers after the prefix.
    return m_db.ExecuteFormat(sql::kReportInsert, m_pszPrefix, r.YearNo, r.MonthNo, r.DayNo, r.DayCount, h[0], h[1],
                              h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13], h[14], h[15],
                              h[16], h[17], h[18], h[19], h[20], h[21], h[22], h[23]);
}

bool CReportTable::Update(const DayUsageReport& r) {
    if (m_db.CountRows(m_strTable) == -1) return false;
    const int32_t* h = r.Hour;
    // DayNo goes last here because kReportUpdate uses it only in its WHERE clause, after the 27
    // SET values. If no row has that DayNo, nothing changes but the call still succeeds.
    return m_db.ExecuteFormat(sql::kReportUpdate, m_pszPrefix, r.YearNo, r.MonthNo, r.DayCount, h[0], h[1], h[2], h[3],
                              h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13], h[14], h[15], h[16], h[17],
                              h[18], h[19], h[20], h[21], h[22], h[23], r.DayNo);
}

}  // namespace hk
