/*
 * Reads and writes the general-settings row of the SystemInfo table through a borrowed
 * CDbConnection. Every method except Create first asks CountRows whether the table exists.
 */
#include "store/CSystemInfoTable.h"

#include "store/CDbConnection.h"
#include "store/StoreSql.h"
#include "store/StoreText.h"

namespace hk {

namespace {
constexpr const char* kTable = "SystemInfo";
}

bool CSystemInfoTable::Create() { return m_db.Execute(sql::kSysCreate) && m_db.Execute(sql::kSysIndex); }

int CSystemInfoTable::Count() {
    if (m_db.CountRows(kTable) < 1) return -1;
    // Counts the same rows that CountRows just counted.
    return m_db.QueryInt(sql::kSysCount);
}

bool CSystemInfoTable::Select(SystemInfoRecord& record) {
    if (m_db.CountRows(kTable) < 1) return true;
    StmtPtr stmt = m_db.Prepare(sql::kSysSelect);
    if (!stmt) return false;
    // Only the first row is read. A NULL text column leaves that field unchanged.
    if (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        CDbConnection::ReadText(stmt.get(), 0, kVersionWidth, record.Version);
        CDbConnection::ReadText(stmt.get(), 1, kPasswordWidth, record.Password);
        record.IsTimeSync = sqlite3_column_int(stmt.get(), 2);
        record.IsVersionSync = sqlite3_column_int(stmt.get(), 3);
    }
    return true;
}

bool CSystemInfoTable::Insert(const SystemInfoRecord& record) {
    if (m_db.CountRows(kTable) == -1 && !Create()) return false;
    // %Q quotes Version and Password, so quotes inside them are stored as written.
    return m_db.ExecuteFormat(sql::kSysInsert, record.Version.c_str(), record.Password.c_str(), record.IsTimeSync,
                              record.IsVersionSync);
}

bool CSystemInfoTable::Update(const SystemInfoRecord& record) {
    if (m_db.CountRows(kTable) == -1) return false;
    // kSysUpdate has no WHERE clause, so every row of the table gets these values, including a new
    // Version for the primary key.
    return m_db.ExecuteFormat(sql::kSysUpdate, record.Version.c_str(), record.Password.c_str(), record.IsTimeSync,
                              record.IsVersionSync);
}

bool CSystemInfoTable::UpdateVersion(const std::string& version) {
    if (m_db.CountRows(kTable) == -1) return false;
    // Also without WHERE: the Version of every row changes. An empty table still reports success.
    return m_db.ExecuteFormat(sql::kSysUpdateVersion, version.c_str());
}

}  // namespace hk
