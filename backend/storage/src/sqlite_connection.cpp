/*
 * Runs parameterised SQL on one SQLite connection. A transaction hands its work a short-lived
 * Transaction; each query there takes a cached statement, binds the values, steps through the
 * rows, copies them out and resets the statement. SQLite's errors become StorageError, which
 * unwinds through the transaction and rolls it back. The cached statements are shared by all
 * transactions of the connection and must be finalized before it closes.
 */
#include "backend/storage/src/sqlite_connection.h"

#include <sqlite3.h>

namespace tarvelo::backend::storage {
namespace {

// Statements kept at most; the backend's own are far fewer.
constexpr std::size_t kMaxStatements = 256;

// To be called right after the failing call: sqlite3_errmsg describes the connection's most recent
// one.
[[noreturn]] void fail(sqlite3* connection, const std::string& what) {
    throw StorageError(what + ": " + sqlite3_errmsg(connection));
}

class SqliteTransaction : public Transaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection)
        : _connection(connection) {}

    // Reads every row into memory before it returns, so no statement is still stepping when COMMIT
    // runs or the cache is emptied.
    Rows query(const std::string& sql, const std::vector<Value>& params) override {
        sqlite3_stmt* statement = _connection.prepared(sql);
        // Ready for its next use however this one ends.
        const std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt*)> reset(
            statement, [](sqlite3_stmt* s) {
                // A reset alone keeps the bindings, so a later use with fewer values would see old
                // ones.
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            });
        for (std::size_t i = 0; i < params.size(); ++i)
            bind(statement, static_cast<int>(i + 1), params[i]);
        // One list of names, shared by all rows of the answer.
        auto columns = std::make_shared<std::vector<std::string>>();
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            columns->emplace_back(sqlite3_column_name(statement, c));
        Rows rows;
        for (;;) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW)
                fail(_connection.handle(), "statement failed");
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
            // The explicit length keeps zero bytes inside the text; SQLITE_TRANSIENT makes SQLite
            // copy it, so the value need not outlive the call.
            const std::string& text = std::get<std::string>(value);
            result = sqlite3_bind_text64(statement, index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (result != SQLITE_OK)
            fail(_connection.handle(), "cannot bind a parameter");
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
            // The text comes first: asking for it may convert the value, and the byte count must
            // be that of the converted form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            return std::string(text,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
        }
        }
    }

    SqliteConnection& _connection;
};

} // namespace

SqliteConnection::SqliteConnection(const std::string& path, int flags) {
    // NOFOLLOW also holds if a link appears between a check and the open.
    if (sqlite3_open_v2(path.c_str(), &_connection, flags | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails. Its message is copied
        // before the close frees it, and the close happens here because no destructor runs for a
        // constructor that throws.
        const std::string message = _connection ? sqlite3_errmsg(_connection) : "out of memory";
        sqlite3_close(_connection);
        throw StorageError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(_connection, 5000);
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses while statements are unfinalized and would leave the connection open.
    forgetStatements();
    sqlite3_close(_connection);
}

void SqliteConnection::forgetStatements() {
    for (const auto& [sql, statement] : _statements)
        sqlite3_finalize(statement);
    _statements.clear();
}

sqlite3_stmt* SqliteConnection::prepared(const std::string& sql) {
    if (const auto found = _statements.find(sql); found != _statements.end())
        return found->second;
    // At 256 texts the whole cache goes, and the new one starts it again at 1. Pointers handed out
    // earlier die here: finish with a statement before asking for another.
    if (_statements.size() >= kMaxStatements)
        forgetStatements();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_connection, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        fail(_connection, "cannot prepare \"" + sql + "\"");
    _statements.emplace(sql, statement);
    return statement;
}

void SqliteConnection::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_connection, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StorageError(std::string("\"") + sql + "\" failed: " + text);
    }
}

void SqliteConnection::run(const char* begin, const std::function<void(Transaction&)>& work) {
    // Outside the try: when this fails there is no transaction to roll back.
    execute(begin);
    SqliteTransaction transaction(*this);
    try {
        work(transaction);
        // Inside the try, as a COMMIT that fails can leave the transaction open.
        execute("COMMIT");
    } catch (...) {
        // The result is ignored: some errors have already rolled back by themselves, and the first
        // exception is the one to report.
        sqlite3_exec(_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace tarvelo::backend::storage
