/*
 * Reads and writes a daily quota table through a borrowed CDbConnection, whose lifetime must cover
 * this object. The table name comes from the limit kind's prefix. Every method except Create first
 * asks CountRows about the table. That answer is -1 when the table is missing and 0 when it is
 * empty.
 */
#include "store/CQuotaTable.h"

#include "store/CDbConnection.h"
#include "store/StoreSql.h"

namespace hk {

CQuotaTable::CQuotaTable(CDbConnection& db, int kind)
    : m_db(db), m_pszPrefix(sql::KindPrefix(kind)), m_strTable(std::string(m_pszPrefix) + "TimeLongInfo") {}

bool CQuotaTable::Create() {
    // CREATE TABLE fails when the table exists, and the index is then never attempted.
    return m_db.ExecuteFormat(sql::kQuotaCreate, m_pszPrefix) &&
           m_db.ExecuteFormat(sql::kQuotaIndex, m_pszPrefix, m_pszPrefix);
}

int CQuotaTable::Count() {
    // Below 1 covers both a missing table (-1) and an empty one (0).
    if (m_db.CountRows(m_strTable) < 1) return -1;
    return m_db.QueryInt(sql::kQuotaCount, m_pszPrefix);
}

bool CQuotaTable::Select(DayQuota& quota) {
    // A missing or empty table is not an error; quota keeps whatever values it had.
    if (m_db.CountRows(m_strTable) < 1) return true;
    StmtPtr stmt = m_db.Prepare(sql::kQuotaSelect, m_pszPrefix);
    if (!stmt) return false;
    // WeekDay is the primary key, so each weekday fills at most one slot. Weekdays absent from the
    // table keep their old hours.
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const int w = sqlite3_column_int(stmt.get(), 0);
        if (w < 0 || w >= kDaysPerWeek) continue;  // not a row we write
        quota.hours[w] = sqlite3_column_int(stmt.get(), 1);
    }
    return true;
}

bool CQuotaTable::Insert(const DayQuota& quota) {
    if (m_db.CountRows(m_strTable) == -1 && !Create()) return false;
    for (int w = 0; w < kDaysPerWeek; ++w)
        if (!m_db.ExecuteFormat(sql::kQuotaInsert, m_pszPrefix, w, quota.hours[w])) return false;
    return true;
}

bool CQuotaTable::Update(const DayQuota& quota, int weekDay) {
    if (m_db.CountRows(m_strTable) == -1) return false;
    if (weekDay >= kDaysPerWeek) return false;
    // Example: weekDay 3 gives first = last = 3; weekDay -1 gives 0 to 6. An UPDATE that matches
    // no row still reports success.
    const int first = weekDay < 0 ? 0 : weekDay;
    const int last = weekDay < 0 ? kDaysPerWeek - 1 : weekDay;
    for (int w = first; w <= last; ++w)
        if (!m_db.ExecuteFormat(sql::kQuotaUpdate, m_pszPrefix, quota.hours[w], w)) return false;
    return true;
}

}  // namespace hk
