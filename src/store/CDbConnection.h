#pragma once
// One short-lived connection to the database file, owned by a single store operation.
// Failures are silent (false or -1) except a file that cannot be opened at all, which ends the
// process through StoreOptions::onFatalOpen.

#include "store/CDataStore.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace hk {

struct StmtFinalizer {
    void operator()(sqlite3_stmt* p) const { sqlite3_finalize(p); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

class CDbConnection {
public:
    // Opens (or creates) "hkdata" in options.dir; never returns on failure.
    explicit CDbConnection(const StoreOptions& options);
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // The database path of a store directory: the directory and "hkdata" joined with '/'.
    static std::string DatabasePath(const std::string& dir);

    sqlite3* Handle() const { return m_pDb; }
    const std::string& Path() const { return m_strPath; }

    // Runs one statement text; true when SQLite reports success.
    bool Execute(const char* sql);
    // Formats with sqlite3_vmprintf (%Q, %d, %s), runs, frees the text in every case.
    bool ExecuteFormat(const char* format, ...);
    // Rows of a table: -1 when the name is missing, the table does not exist or no row comes back.
    int CountRows(const std::string& table);
    // Formats a query into the fixed query buffer and returns column 0 of its first row; -1 when
    // it cannot be prepared or gives no row.
    int QueryInt(const char* format, ...);
    // Formats a query into the fixed query buffer and prepares it; null on failure.
    StmtPtr Prepare(const char* format, ...);
    // COMMIT TRANSACTION, once more after a busy answer with a 200 ms busy timeout. A failure
    // leaves the transaction open until the connection closes, which discards it; the result
    // tells callers whose mirrors must then stay marked unsaved.
    bool Commit();

    // Copies a text column into a field cut to the field's width; NULL leaves the field unchanged.
    static void ReadText(sqlite3_stmt* stmt, int column, size_t width, std::string& field);

private:
    StmtPtr PrepareV(const char* format, va_list args);

    sqlite3* m_pDb = nullptr;
    std::string m_strPath;
};

}  // namespace hk
