#pragma once
// Statement functions of the SystemInfo table (one row: the general settings).

#include "common/HkTypes.h"

#include <string>

namespace hk {

class CDbConnection;

class CSystemInfoTable {
public:
    explicit CSystemInfoTable(CDbConnection& db) : m_db(db) {}

    bool Create();                                   // true only when the table is new
    int Count();                                     // -1 when missing or empty
    bool Select(SystemInfoRecord& record);           // first row; untouched when missing or empty
    bool Insert(const SystemInfoRecord& record);     // creates a missing table first
    bool Update(const SystemInfoRecord& record);     // all four columns
    bool UpdateVersion(const std::string& version);  // the Version alone

private:
    CDbConnection& m_db;
};

}  // namespace hk
