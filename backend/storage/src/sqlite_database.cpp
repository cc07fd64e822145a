/*
 * Splits access to one SQLite file between a single writing connection and a pool of reading ones.
 * The writer is opened first, since it creates the file and sets WAL mode, which lets readers run
 * beside it. Writers hold their mutex for the whole transaction, readers theirs only to take or
 * return a connection.
 */
#include "backend/storage/src/sqlite_database.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace tarvelo::backend::storage {

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        throw StorageError(path + " is a symbolic link");
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(
        std::make_unique<SqliteConnection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                     SQLITE_OPEN_FULLMUTEX),
        path));
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    SqliteConnection& writer = *database->_writer;
    writer.execute("PRAGMA journal_mode = WAL");
    writer.execute("PRAGMA synchronous = NORMAL");
    // Set per connection and normally off in SQLite; without it the schema's ON DELETE CASCADE
    // would do nothing.
    writer.execute("PRAGMA foreign_keys = ON");
    // Reading the schema fails here, not at the first request, when the file is no database.
    writer.execute("SELECT count(*) FROM sqlite_master");
    return database;
}

SqliteDatabase::SqliteDatabase(std::unique_ptr<SqliteConnection> writer, std::string path)
    : _writer(std::move(writer))
    , _path(std::move(path)) {}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::run(const std::function<void(Transaction&)>& work) {
    std::lock_guard lock(_mutex);
    // IMMEDIATE takes the write lock at once: a transaction that read first and wrote later could
    // fail if another connection wrote in between.
    _writer->run("BEGIN IMMEDIATE", work);
}

void SqliteDatabase::read(const std::function<void(Transaction&)>& work) {
    std::unique_ptr<SqliteConnection> reader;
    {
        std::lock_guard lock(_readersMutex);
        if (!_idleReaders.empty()) {
            reader = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        }
    }
    // Opened outside the lock, so a slow open holds up no other reader.
    if (!reader)
        reader =
            std::make_unique<SqliteConnection>(_path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    const auto giveBack = [&] {
        std::lock_guard lock(_readersMutex);
        _idleReaders.push_back(std::move(reader));
    };
    try {
        reader->run("BEGIN", work);
    } catch (...) {
        // A failed read returns its connection too, or the pool would lose one each time.
        giveBack();
        throw;
    }
    giveBack();
}

} // namespace tarvelo::backend::storage
