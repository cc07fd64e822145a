#pragma once

#include "backend/storage/src/database.h"
#include "backend/storage/src/sqlite_connection.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvelo::backend::storage {

// The Database on one SQLite file in WAL mode with foreign keys on. One connection writes; its
// transactions run one at a time, from whichever thread asks. Reads run beside it, each on a
// read-only connection of a pool that grows to as many as run at once.
class SqliteDatabase : public Database {
public:
    // Opens or creates the file, owner-only (0600). Throws StorageError when the path is a
    // symbolic link or the file cannot be opened as a database.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path);
    ~SqliteDatabase() override;

    void run(const std::function<void(Transaction&)>& work) override;
    void read(const std::function<void(Transaction&)>& work) override;

private:
    SqliteDatabase(std::unique_ptr<SqliteConnection> writer, std::string path);

    const std::unique_ptr<SqliteConnection> _writer;
    std::mutex _mutex;
    const std::string _path;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _idleReaders;
};

} // namespace tarvelo::backend::storage
