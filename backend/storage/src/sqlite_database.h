#pragma once

#include "backend/storage/src/database.h"

#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

namespace tarvelo::backend::storage {

// The Database on one SQLite file in WAL mode with foreign keys on. One connection; its
// transactions run one at a time, from whichever thread asks.
class SqliteDatabase : public Database {
public:
    // Opens or creates the file, owner-only (0600). Throws StorageError when the path is a
    // symbolic link or the file cannot be opened as a database.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path);
    ~SqliteDatabase() override;

    void run(const std::function<void(Transaction&)>& work) override;

private:
    explicit SqliteDatabase(sqlite3* connection);

    sqlite3* _connection;
    std::mutex _mutex;
};

} // namespace tarvelo::backend::storage
