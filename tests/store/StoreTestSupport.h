#pragma once
// Helpers for the store tests: a temporary folder, direct access to the database file, an SQL
// trace of every statement the store runs, and fast hashing options.

#include "store/CDataStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hk::test {

class TempDir : public CTempDir {
public:
    std::string Db() const { return File("hkdata"); }
};

// Statements the store ran (each as SQLite started stepping it) and connections it opened.
struct SqlTrace {
    std::vector<std::string> statements;
    int connections = 0;
    bool enabled = true;
    // Runs as each statement starts, before SQLite executes it.
    std::function<void(const std::string&)> onStatement;

    void Clear() {
        statements.clear();
        connections = 0;
    }
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& s : statements) n += s.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    static int Callback(unsigned, void* ctx, void*, void* x) {
        auto* self = static_cast<SqlTrace*>(ctx);
        if (!self->enabled) return 0;
        self->statements.emplace_back(static_cast<const char*>(x));
        if (self->onStatement) self->onStatement(self->statements.back());
        return 0;
    }
};

inline StoreOptions Options(const TempDir& dir, SqlTrace* trace = nullptr, int year = 2026, int month = 12,
                            int day = 16) {
    StoreOptions o;
    o.dir = dir.Path();
    o.hashOpsLimit = 1;  // the smallest Argon2id cost keeps the tests fast
    o.hashMemLimit = 8192;
    o.today = [year, month, day](int& y, int& m, int& d) {
        y = year;
        m = month;
        d = day;
    };
    if (trace) {
        o.onConnectionOpened = [trace](sqlite3* db) {
            ++trace->connections;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &SqlTrace::Callback, trace);
        };
    }
    return o;
}

// A direct connection to the database file, for preparing and checking its contents.
class RawDb {
public:
    explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path;
        }
    }
    ~RawDb() { sqlite3_close(m_db); }
    sqlite3* Handle() const { return m_db; }

    bool Exec(const std::string& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (err ? err : "?");
            sqlite3_free(err);
        }
        return rc == SQLITE_OK;
    }
    // Every row of a query, columns joined with '|'.
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i) row += '|';
                const unsigned char* t = sqlite3_column_text(stmt, i);
                row += t ? reinterpret_cast<const char*>(t) : "NULL";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    std::string One(const std::string& sql) {
        const auto rows = Rows(sql);
        return rows.empty() ? std::string("<none>") : rows.front();
    }
    int Int(const std::string& sql) { return std::atoi(One(sql).c_str()); }

private:
    sqlite3* m_db = nullptr;
};

// A store on a fresh temporary folder, with every statement it runs traced. Restart() ends the
// store and starts a new one on the same file, as a program restart would.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void Restart() {
        m_store.reset();
        m_store = std::make_unique<CDataStore>(Options(m_dir, &m_trace));
        m_trace.Clear();
    }
    RawDb Db() { return RawDb(m_dir.Db()); }

    TempDir m_dir;
    SqlTrace m_trace;
    std::unique_ptr<CDataStore> m_store;
};

inline const char* Prefix(int kind) { return kind == 1 ? "Net" : kind == 2 ? "Power" : "Soft"; }

}  // namespace hk::test
