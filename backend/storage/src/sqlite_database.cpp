#include "backend/storage/src/sqlite_database.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace tarvelo::backend::storage {
namespace {

[[noreturn]] void fail(sqlite3* connection, const std::string& what) {
    throw StorageError(what + ": " + sqlite3_errmsg(connection));
}

class SqliteTransaction : public Transaction {
public:
    explicit SqliteTransaction(sqlite3* connection)
        : _connection(connection) {}

    Rows query(const std::string& sql, const std::vector<Value>& params) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_connection, sql.c_str(), static_cast<int>(sql.size()), &statement,
                               nullptr) != SQLITE_OK)
            fail(_connection, "cannot prepare \"" + sql + "\"");
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(statement,
                                                                          sqlite3_finalize);
        for (std::size_t i = 0; i < params.size(); ++i)
            bind(statement, static_cast<int>(i + 1), params[i]);
        auto columns = std::make_shared<std::vector<std::string>>();
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            columns->emplace_back(sqlite3_column_name(statement, c));
        Rows rows;
        for (;;) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW)
                fail(_connection, "statement failed");
            std::vector<Value> values;
            values.reserve(columns->size());
            for (int c = 0; c < static_cast<int>(columns->size()); ++c)
                values.push_back(column(statement, c));
            rows.emplace_back(columns, std::move(values));
        }
        return rows;
    }

private:
    void bind(sqlite3_stmt* statement, int index, const Value& value) {
        int result = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(value))
            result = sqlite3_bind_null(statement, index);
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            result = sqlite3_bind_int64(statement, index, *number);
        else if (const auto* real = std::get_if<double>(&value))
            result = sqlite3_bind_double(statement, index, *real);
        else {
            const std::string& text = std::get<std::string>(value);
            result = sqlite3_bind_text64(statement, index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (result != SQLITE_OK)
            fail(_connection, "cannot bind a parameter");
    }

    static Value column(sqlite3_stmt* statement, int index) {
        switch (sqlite3_column_type(statement, index)) {
        case SQLITE_NULL:
            return nullptr;
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, index);
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            return std::string(text,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
        }
        }
    }

    sqlite3* _connection;
};

void executeScript(sqlite3* connection, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(connection, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StorageError(std::string("\"") + sql + "\" failed: " + text);
    }
}

// Opens `path` with `flags`, waiting up to five seconds for a lock another connection holds.
sqlite3* openConnection(const std::string& path, int flags) {
    sqlite3* connection = nullptr;
    // NOFOLLOW also holds if a link appears between the check and the open.
    if (sqlite3_open_v2(path.c_str(), &connection, flags | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        const std::string message = connection ? sqlite3_errmsg(connection) : "out of memory";
        sqlite3_close(connection);
        throw StorageError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(connection, 5000);
    return connection;
}

// Runs `work` between `begin` and COMMIT on `connection`; rolls back when anything throws.
void runOn(sqlite3* connection, const char* begin, const std::function<void(Transaction&)>& work) {
    executeScript(connection, begin);
    SqliteTransaction transaction(connection);
    try {
        work(transaction);
        executeScript(connection, "COMMIT");
    } catch (...) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        throw StorageError(path + " is a symbolic link");
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(
        openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX),
        path));
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    executeScript(database->_connection, "PRAGMA journal_mode = WAL");
    executeScript(database->_connection, "PRAGMA synchronous = NORMAL");
    executeScript(database->_connection, "PRAGMA foreign_keys = ON");
    // Reading the schema fails here, not at the first request, when the file is no database.
    executeScript(database->_connection, "SELECT count(*) FROM sqlite_master");
    return database;
}

SqliteDatabase::SqliteDatabase(sqlite3* connection, std::string path)
    : _connection(connection)
    , _path(std::move(path)) {}

SqliteDatabase::~SqliteDatabase() {
    for (sqlite3* reader : _idleReaders)
        sqlite3_close(reader);
    sqlite3_close(_connection);
}

void SqliteDatabase::run(const std::function<void(Transaction&)>& work) {
    std::lock_guard lock(_mutex);
    runOn(_connection, "BEGIN IMMEDIATE", work);
}

void SqliteDatabase::read(const std::function<void(Transaction&)>& work) {
    sqlite3* reader = nullptr;
    {
        std::lock_guard lock(_readersMutex);
        if (!_idleReaders.empty()) {
            reader = _idleReaders.back();
            _idleReaders.pop_back();
        }
    }
    if (!reader)
        reader = openConnection(_path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    try {
        runOn(reader, "BEGIN", work);
    } catch (...) {
        std::lock_guard lock(_readersMutex);
        _idleReaders.push_back(reader);
        throw;
    }
    std::lock_guard lock(_readersMutex);
    _idleReaders.push_back(reader);
}

} // namespace tarvelo::backend::storage
