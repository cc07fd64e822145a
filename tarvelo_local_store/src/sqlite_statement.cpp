/*
 * Wraps one compiled SQLite statement from binding through stepping to reading columns by name.
 * Column reads look the name up in the list taken at construction, check the stored type and throw
 * on a mismatch. When the object ends or is overwritten, release parks the statement in the
 * connection's idle map under its SQL text, where prepare picks it up. Bind before the first step;
 * after stepping, reset before binding again.
 */
#include "tarvelo_local_store/src/sqlite_statement.h"

#include "tarvelo_local_store/src/sqlite_connection.h"
#include "tarvelo_local_store/src/sqlite_error.h"

#include <utility>

namespace tarvelo::local_store::sqlite {

Statement::Statement(std::shared_ptr<Connection> connection, std::string sql, sqlite3_stmt* stmt)
    : _connection(std::move(connection))
    , _sql(std::move(sql))
    , _stmt(stmt) {
    // Zero for a statement that answers no rows, such as a plain INSERT; every column lookup on it
    // then throws.
    const int count = sqlite3_column_count(_stmt);
    _columns.reserve(count);
    for (int i = 0; i < count; ++i)
        _columns.emplace_back(sqlite3_column_name(_stmt, i));
}

Statement::~Statement() {
    release();
}

Statement::Statement(Statement&& other) noexcept
    : _connection(std::move(other._connection))
    , _sql(std::move(other._sql))
    , _stmt(std::exchange(other._stmt, nullptr))
    , _columns(std::move(other._columns)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Must come before the members are overwritten: release needs the old connection and SQL
        // text to park the old statement.
        release();
        _connection = std::move(other._connection);
        _sql = std::move(other._sql);
        _stmt = std::exchange(other._stmt, nullptr);
        _columns = std::move(other._columns);
    }
    return *this;
}

void Statement::release() noexcept {
    if (!_stmt)
        return;
    // A statement of an open connection goes back for reuse unless one is already waiting.
    if (_connection && _connection->db && !_connection->idle.contains(_sql)) {
        // Reset ends a read left halfway but keeps the bound values, so they are cleared
        // separately; the next user starts with every parameter NULL.
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
        _connection->idle.emplace(std::move(_sql), _stmt);
    } else {
        // Reached when two statements with the same SQL were alive at once: the first to end is
        // parked, the second is finalized. After close it also lets SQLite free the handle once
        // the last statement is gone.
        sqlite3_finalize(_stmt);
    }
    _stmt = nullptr;
}

void Statement::fail(int code) const {
    // Once the connection is closed there is no handle to ask, so the general text for the code is
    // used.
    const char* message =
        _connection && _connection->db ? sqlite3_errmsg(_connection->db) : sqlite3_errstr(code);
    throw Error(code, QString::fromUtf8(message));
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return.
    if (const int rc =
            sqlite3_bind_text(_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (const int rc = sqlite3_bind_int64(_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    if (const int rc = sqlite3_bind_null(_stmt, index); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
}

bool Statement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The step's own code; reset so the statement can be used again after the failure.
    sqlite3_reset(_stmt);
    fail(rc);
}

void Statement::run() {
    // Any rows are discarded. If step throws, it has already reset the statement itself.
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    // Bindings survive this, so a parameter not bound again keeps its last value. The result is
    // ignored because it only repeats an error step has already thrown.
    sqlite3_reset(_stmt);
}

int Statement::columnIndex(std::string_view column) const {
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        // The match is exact, case included, and the first of two equally named columns wins.
        if (_columns[i] == column)
            return int(i);
    }
    throw Error(SQLITE_RANGE, QStringLiteral("no column named %1 in: %2")
                                  .arg(QString::fromUtf8(column.data(), qsizetype(column.size())),
                                       QString::fromStdString(_sql)));
}

namespace {

[[noreturn]] void mismatch(std::string_view column, const char* wanted) {
    throw Error(SQLITE_MISMATCH,
                QStringLiteral("column %1 does not hold %2")
                    .arg(QString::fromUtf8(column.data(), qsizetype(column.size())),
                         QString::fromLatin1(wanted)));
}

} // namespace

bool Statement::isNull(std::string_view column) const {
    return sqlite3_column_type(_stmt, columnIndex(column)) == SQLITE_NULL;
}

QString Statement::text(std::string_view column) const {
    const std::optional<QString> value = optionalText(column);
    if (!value)
        mismatch(column, "text");
    return *value;
}

std::int64_t Statement::integer(std::string_view column) const {
    const std::optional<std::int64_t> value = optionalInteger(column);
    if (!value)
        mismatch(column, "an integer");
    return *value;
}

std::optional<QString> Statement::optionalText(std::string_view column) const {
    const int index = columnIndex(column);
    const int type = sqlite3_column_type(_stmt, index);
    if (type == SQLITE_NULL)
        return std::nullopt;
    // No conversion: an integer 5 read as text throws instead of giving "5".
    if (type != SQLITE_TEXT)
        mismatch(column, "text");
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
    // The length is asked for after sqlite3_column_text, so it counts the UTF-8 bytes just
    // returned, and embedded zero bytes don't cut the text short.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(_stmt, index));
}

std::optional<std::int64_t> Statement::optionalInteger(std::string_view column) const {
    const int index = columnIndex(column);
    const int type = sqlite3_column_type(_stmt, index);
    if (type == SQLITE_NULL)
        return std::nullopt;
    // A REAL throws here too, rather than losing its fraction.
    if (type != SQLITE_INTEGER)
        mismatch(column, "an integer");
    return sqlite3_column_int64(_stmt, index);
}

} // namespace tarvelo::local_store::sqlite
