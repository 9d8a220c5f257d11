/*
 * Reads and writes the single ServiceInfo table through a borrowed CDbConnection, one row per ID.
 * Every method except Create first asks CountRows whether the table exists.
 */
#include "store/CServiceTable.h"

#include "store/CDbConnection.h"
#include "store/StoreSql.h"
#include "store/StoreText.h"

namespace hk {

namespace {
constexpr const char* kTable = "ServiceInfo";
}

bool CServiceTable::Create() { return m_db.Execute(sql::kSvcCreate) && m_db.Execute(sql::kSvcIndex); }

int CServiceTable::Count(int id) {
    if (m_db.CountRows(kTable) < 1) return -1;
    // Counts the rows of this ID only; the ID primary key keeps that at 0 or 1.
    return m_db.QueryInt(sql::kSvcCount, id);
}

bool CServiceTable::Select(ServiceRecord& record) {
    if (m_db.CountRows(kTable) < 1) return true;
    StmtPtr stmt = m_db.Prepare(sql::kSvcSelect, record.ID);
    if (!stmt) return false;
    // At most one row. When it is absent, the record keeps its Name and Status.
    if (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        CDbConnection::ReadText(stmt.get(), 0, kServiceNameWidth, record.Name);
        record.Status = sqlite3_column_int(stmt.get(), 1);
    }
    return true;
}

bool CServiceTable::Insert(const ServiceRecord& record) {
    if (m_db.CountRows(kTable) == -1 && !Create()) return false;
    return m_db.ExecuteFormat(sql::kSvcInsert, record.ID, record.Name.c_str(), record.Status);
}

bool CServiceTable::Update(const ServiceRecord& record) {
    if (m_db.CountRows(kTable) == -1) return false;
    // Only Status is written; the stored Name stays as it was inserted.
    return m_db.ExecuteFormat(sql::kSvcUpdate, record.Status, record.ID);
}

}  // namespace hk
