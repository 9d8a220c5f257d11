/*
 * Reads and writes one kind's weekly schedule table through a borrowed CDbConnection. Each row is
 * keyed by weekday and half-hour slot and holds one scheduling value. Select and Insert walk the
 * full kDaysPerWeek by kSlotsPerDay grid. Update writes a single cell.
 */
#include "store/CScheduleTable.h"

#include "store/CDbConnection.h"
#include "store/StoreSql.h"

namespace hk {

CScheduleTable::CScheduleTable(CDbConnection& db, int kind)
    : m_db(db), m_pszPrefix(sql::KindPrefix(kind)), m_strTable(std::string(m_pszPrefix) + "WeekSchedulingInfo") {}

bool CScheduleTable::Create() {
    return m_db.ExecuteFormat(sql::kSchedCreate, m_pszPrefix) &&
           m_db.ExecuteFormat(sql::kSchedIndex, m_pszPrefix, m_pszPrefix);
}

int CScheduleTable::Count() {
    if (m_db.CountRows(m_strTable) < 1) return -1;
    return m_db.QueryInt(sql::kSchedCount, m_pszPrefix);
}

bool CScheduleTable::Select(WeekSchedule& schedule) {
    // A missing or empty table leaves the schedule unchanged and returns success.
    if (m_db.CountRows(m_strTable) < 1) return true;
    StmtPtr stmt = m_db.Prepare(sql::kSchedSelect, m_pszPrefix);
    if (!stmt) return false;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const int w = sqlite3_column_int(stmt.get(), 0);
        const int s = sqlite3_column_int(stmt.get(), 1);
        // The range check keeps a stray stored row from indexing past the array.
        if (w < 0 || w >= kDaysPerWeek || s < 0 || s >= kSlotsPerDay) continue;  // not a row we write
        schedule.slot[w][s] = sqlite3_column_int(stmt.get(), 2);
    }
    return true;
}

bool CScheduleTable::Insert(const WeekSchedule& schedule) {
    if (m_db.CountRows(m_strTable) == -1 && !Create()) return false;
    for (int w = 0; w < kDaysPerWeek; ++w)
        for (int s = 0; s < kSlotsPerDay; ++s)
            if (!m_db.ExecuteFormat(sql::kSchedInsert, m_pszPrefix, w, s, schedule.slot[w][s])) return false;
    return true;
}

bool CScheduleTable::Update(int value, int weekDay, int timeSlot) {
    // Unlike the other writes, this one does no table check; it reports only SQLite's answer.
    // Argument order is value, weekday, slot, matching the SET and then the WHERE of kSchedUpdate.
    return m_db.ExecuteFormat(sql::kSchedUpdate, m_pszPrefix, value, weekDay, timeSlot);
}

}  // namespace hk
