#pragma once

#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace tarvelo::local_store::sqlite {

// Internal to the wrapper: the handle and its idle compiled statements, keyed by SQL.
struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> idle;

    ~Connection() { close(); }

    void close() noexcept {
        for (auto& [sql, stmt] : idle)
            sqlite3_finalize(stmt);
        idle.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
};

} // namespace tarvelo::local_store::sqlite
