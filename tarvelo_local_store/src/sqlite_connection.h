#pragma once

#include <functional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace tarvelo::local_store::sqlite {

// Internal to the wrapper: the handle, its idle compiled statements keyed by SQL, and what
// runs after a commit in WAL mode.
struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> idle;
    std::function<void(int pages)> walCommit;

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
