#pragma once
// Statement functions of the ServiceInfo table (one row per limit function, ID 1 to 3).

#include "common/HkTypes.h"

namespace hk {

class CDbConnection;

class CServiceTable {
public:
    explicit CServiceTable(CDbConnection& db) : m_db(db) {}

    bool Create();                             // true only when the table is new
    int Count(int id);                         // -1 when the table is missing or empty, else rows of id
    bool Select(ServiceRecord& record);        // the row of record.ID: Name and Status
    bool Insert(const ServiceRecord& record);  // creates a missing table first
    bool Update(const ServiceRecord& record);  // Status of record.ID

private:
    CDbConnection& m_db;
};

}  // namespace hk
