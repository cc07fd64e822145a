#pragma once

#include "backend/storage/src/database.h"

#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvelo::backend::storage {

// One connection to an SQLite file with the statements it has prepared, kept for their next
// use: preparing a statement costs more than running most of the backend's. One thread at a
// time may use it.
class SqliteConnection {
public:
    // Opens `path` with the sqlite3_open_v2 `flags` (never following a symbolic link), waiting
    // up to five seconds for a lock another connection holds. Throws StorageError.
    SqliteConnection(const std::string& path, int flags);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return _connection; }
    // Runs statements that take no parameters and answer nothing (PRAGMA ...).
    void execute(const char* sql);
    // Runs `work` between `begin` and COMMIT; rolls back when anything throws.
    void run(const char* begin, const std::function<void(Transaction&)>& work);
    // The statement for `sql`, prepared once; the caller resets it after use.
    sqlite3_stmt* prepared(const std::string& sql);

private:
    void forgetStatements();

    sqlite3* _connection = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
};

} // namespace tarvelo::backend::storage
