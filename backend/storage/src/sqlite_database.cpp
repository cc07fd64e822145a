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

} // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        throw StorageError(path + " is a symbolic link");
    sqlite3* connection = nullptr;
    // NOFOLLOW also holds if a link appears between the check and the open.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
        const std::string message = connection ? sqlite3_errmsg(connection) : "out of memory";
        sqlite3_close(connection);
        throw StorageError("cannot open " + path + ": " + message);
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(connection));
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    sqlite3_busy_timeout(connection, 5000);
    executeScript(connection, "PRAGMA journal_mode = WAL");
    executeScript(connection, "PRAGMA synchronous = NORMAL");
    executeScript(connection, "PRAGMA foreign_keys = ON");
    // Reading the schema fails here, not at the first request, when the file is no database.
    executeScript(connection, "SELECT count(*) FROM sqlite_master");
    return database;
}

SqliteDatabase::SqliteDatabase(sqlite3* connection)
    : _connection(connection) {}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(_connection);
}

void SqliteDatabase::run(const std::function<void(Transaction&)>& work) {
    std::lock_guard lock(_mutex);
    executeScript(_connection, "BEGIN IMMEDIATE");
    SqliteTransaction transaction(_connection);
    try {
        work(transaction);
        executeScript(_connection, "COMMIT");
    } catch (...) {
        sqlite3_exec(_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace tarvelo::backend::storage
