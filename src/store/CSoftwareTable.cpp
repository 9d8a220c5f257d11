/*
 * Loads and stores the programs under the software limit in the SoftwareInfo table through a
 * borrowed CDbConnection. Name is the key that both Insert and Delete use.
 */
#include "store/CSoftwareTable.h"

#include "store/CDbConnection.h"
#include "store/StoreSql.h"
#include "store/StoreText.h"

namespace hk {

namespace {
// The SelectMark that every entry read from the table receives.
constexpr int kSelectMarkStored = 3;
}

bool CSoftwareTable::Create() { return m_db.Execute(sql::kSoftCreate) && m_db.Execute(sql::kSoftIndex); }

bool CSoftwareTable::Select(SoftwareList& list) {
    // A missing or empty table appends nothing and still succeeds.
    if (m_db.CountRows(sql::kSoftTable) < 1) return true;
    StmtPtr stmt = m_db.Prepare(sql::kSoftSelect);
    if (!stmt) return false;
    // Rows are appended to whatever the list already holds, so a second Select without clearing
    // doubles the entries.
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        SoftwareEntry entry;
        CDbConnection::ReadText(stmt.get(), 0, kSoftNameWidth, entry.Name);
        CDbConnection::ReadText(stmt.get(), 1, kInstallPathWidth, entry.InstallPath);
        CDbConnection::ReadText(stmt.get(), 2, kPublisherWidth, entry.Publisher);
        CDbConnection::ReadText(stmt.get(), 3, kIconPathWidth, entry.IconPath);
        entry.IconIndex = sqlite3_column_int(stmt.get(), 4);
        entry.SelectMark = kSelectMarkStored;
        list.push_back(std::move(entry));
    }
    return true;
}

bool CSoftwareTable::Insert(const SoftwareEntry& e) {
    if (m_db.CountRows(sql::kSoftTable) == -1 && !Create()) return false;
    // A Name already stored makes the insert fail on the primary key.
    return m_db.ExecuteFormat(sql::kSoftInsert, e.Name.c_str(), e.InstallPath.c_str(), e.Publisher.c_str(),
                              e.IconPath.c_str(), e.IconIndex);
}

bool CSoftwareTable::Delete(const std::string& name) {
    if (m_db.CountRows(sql::kSoftTable) == -1) return false;
    // Name is matched with SQLite's default comparison, so letter case counts here, unlike in
    // CSoftwareRegistry::FindByName. A name that is not stored still succeeds.
    return m_db.ExecuteFormat(sql::kSoftDelete, name.c_str());
}

}  // namespace hk
