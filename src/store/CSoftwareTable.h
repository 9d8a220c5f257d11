#pragma once
// Statement functions of the SoftwareInfo table (the programs under the software limit).

#include "store/CDataStore.h"

#include <string>

namespace hk {

class CDbConnection;

class CSoftwareTable {
public:
    explicit CSoftwareTable(CDbConnection& db) : m_db(db) {}

    bool Create();                               // true only when the table is new
    bool Select(SoftwareList& list);             // appends one entry per row, SelectMark 3
    bool Insert(const SoftwareEntry& entry);     // creates a missing table first
    bool Delete(const std::string& name);        // the row with exactly this Name

private:
    CDbConnection& m_db;
};

}  // namespace hk
