#include "tarvelo_local_store/src/sqlite_database.h"

#include "tarvelo_local_store/src/sqlite_connection.h"
#include "tarvelo_local_store/src/sqlite_error.h"

namespace tarvelo::local_store::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 1000;

[[noreturn]] void failOn(sqlite3* db, int code) {
    throw Error(code, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

} // namespace

Database::~Database() {
    close();
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        _connection = std::move(other._connection);
    }
    return *this;
}

Database Database::open(const QString& path) {
    auto connection = std::make_shared<Connection>();
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &connection->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The handle exists even on failure and carries the message.
        const Error error(rc, QString::fromUtf8(connection->db ? sqlite3_errmsg(connection->db)
                                                               : sqlite3_errstr(rc)));
        connection->close();
        throw error;
    }
    sqlite3_extended_result_codes(connection->db, 1);
    // Another process reading the file (a backup, an instance on its way out) holds its lock
    // for moments: a write waits that long instead of failing at once.
    sqlite3_busy_timeout(connection->db, kBusyTimeoutMs);
    Database db;
    db._connection = std::move(connection);
    return db;
}

bool Database::isOpen() const {
    return _connection && _connection->db;
}

void Database::close() {
    if (_connection)
        _connection->close();
    _connection.reset();
}

sqlite3* Database::handle() const {
    if (!isOpen())
        throw Error(SQLITE_MISUSE, QStringLiteral("the database is closed"));
    return _connection->db;
}

void Database::exec(const char* sql) {
    sqlite3* db = handle();
    char* message = nullptr;
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(sqlite3_extended_errcode(db), text);
    }
}

Statement Database::prepare(std::string_view sql) {
    sqlite3* db = handle();
    std::string key(sql);
    if (auto it = _connection->idle.find(key); it != _connection->idle.end()) {
        sqlite3_stmt* stmt = it->second;
        _connection->idle.erase(it);
        return Statement(_connection, std::move(key), stmt);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, key.data(), int(key.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK)
        failOn(db, rc);
    return Statement(_connection, std::move(key), stmt);
}

int Database::changes() const {
    return sqlite3_changes(handle());
}

void Database::onWalCommit(std::function<void(int pages)> hook) {
    sqlite3* db = handle();
    _connection->walCommit = std::move(hook);
    sqlite3_wal_hook(
        db,
        [](void* connection, sqlite3*, const char*, int pages) {
            static_cast<Connection*>(connection)->walCommit(pages);
            return SQLITE_OK;
        },
        _connection.get());
}

Transaction::Transaction(Database& db)
    : _db(db) {
    // Every transaction here writes: taking the write lock first lets a busy file be waited
    // for, where a read lock later raised to a write lock fails at once.
    _db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!_open || !_db.isOpen())
        return;
    // Rolling back can only fail when SQLite already ended the transaction itself.
    try {
        _db.exec("ROLLBACK");
    } catch (const Error&) {
    }
}

void Transaction::commit() {
    _db.exec("COMMIT");
    _open = false;
}

} // namespace tarvelo::local_store::sqlite
