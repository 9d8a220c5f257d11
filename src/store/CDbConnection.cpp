/*
 * Opens the SQLite database file under the store directory and keeps its handle for the object's
 * lifetime. Every store operation goes through it to run statement texts, to prepare queries, to
 * read one integer, to count rows, to commit, and to copy text columns. Query texts are built with
 * SQLite's printf. Prepared statements come back as StmtPtr, so each one is finalized when its
 * owner leaves scope. The constructor must succeed before anything else is called. If the file
 * cannot be opened, the process ends before the constructor returns.
 */
#include "store/CDbConnection.h"

#include "store/StoreSql.h"
#include "store/StoreText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace hk {

namespace {
// The file name that DatabasePath joins onto the store directory.
constexpr const char* kDatabaseName = "hkdata";
constexpr const char* kFatalText = "Fail to access replay-report data";
constexpr const char* kFatalCaption = "error";
// PrepareV formats into a stack buffer of this size. sqlite3_vsnprintf always zero-terminates
// inside it, so at most 3071 characters of a query reach sqlite3_prepare_v2.
constexpr int kQueryBufferSize = 3072;
constexpr int kCommitBusyTimeoutMs = 200;

[[noreturn]] void FatalOpen(const StoreOptions& options) {
    if (options.onFatalOpen) options.onFatalOpen(kFatalText, kFatalCaption);
    // The handler must not return; when there is none (or it did), say it on stderr and end at
    // once with a failure status. Nothing else of the program is cleaned up.
    std::fprintf(stderr, "%s: %s\n", kFatalCaption, kFatalText);
    std::fflush(stderr);
    std::_Exit(1);
}
}  // namespace

std::string CDbConnection::DatabasePath(const std::string& dir) {
    if (dir.empty()) return kDatabaseName;
    // Examples: "" gives "hkdata", "/data/hk" gives "/data/hk/hkdata", and "/data/hk/" also gives
    // "/data/hk/hkdata", because no second '/' is added.
    return dir.back() == '/' ? dir + kDatabaseName : dir + '/' + kDatabaseName;
}

CDbConnection::CDbConnection(const StoreOptions& options) : m_strPath(DatabasePath(options.dir)) {
    const int rc = sqlite3_open_v2(m_strPath.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when opening fails, so it is closed here
        // before the fatal path. Closing a null handle does nothing.
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        FatalOpen(options);
    }
    // The hook gets the handle only after a successful open.
    if (options.onConnectionOpened) options.onConnectionOpened(m_pDb);
}

CDbConnection::~CDbConnection() { sqlite3_close(m_pDb); }

bool CDbConnection::Execute(const char* sql) {
    if (!sql) return false;
    return sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CDbConnection::ExecuteFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // sqlite3_vmprintf returns null when out of memory. Execute then answers false, and
    // sqlite3_free of null does nothing.
    char* sql = sqlite3_vmprintf(format, args);
    va_end(args);
    const bool ok = Execute(sql);
    sqlite3_free(sql);
    return ok;
}

StmtPtr CDbConnection::PrepareV(const char* format, va_list args) {
    char buffer[kQueryBufferSize];
    sqlite3_vsnprintf(kQueryBufferSize, buffer, format, args);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_pDb, buffer, -1, &stmt, nullptr) != SQLITE_OK) {
        // On failure stmt may be null or partly built; finalizing either case is harmless.
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return StmtPtr(stmt);
}

StmtPtr CDbConnection::Prepare(const char* format, ...) {
    va_list args;
    va_start(args, format);
    StmtPtr stmt = PrepareV(format, args);
    va_end(args);
    return stmt;
}

int CDbConnection::QueryInt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    StmtPtr stmt = PrepareV(format, args);
    va_end(args);
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return -1;
    // sqlite3_column_int gives 0 for a NULL value in column 0.
    return sqlite3_column_int(stmt.get(), 0);
}

int CDbConnection::CountRows(const std::string& table) {
    if (table.empty()) return -1;
    return QueryInt(sql::kCountRows, table.c_str());
}

bool CDbConnection::Commit() {
    const int rc = sqlite3_exec(m_pDb, sql::kCommit, nullptr, nullptr, nullptr);
    if (rc != SQLITE_BUSY) return rc == SQLITE_OK;
    // The busy timeout stays set on this connection for every later statement, not just this
    // retry.
    sqlite3_busy_timeout(m_pDb, kCommitBusyTimeoutMs);
    return sqlite3_exec(m_pDb, sql::kCommit, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void CDbConnection::ReadText(sqlite3_stmt* stmt, int column, size_t width, std::string& field) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) return;
    // Up to the first zero byte, as a fixed text field holds it.
    field = CutText(std::string(reinterpret_cast<const char*>(text)), width);
}

}  // namespace hk
