#pragma once

#include "tarvelo_local_store/src/sqlite_statement.h"

#include <QString>
#include <functional>
#include <memory>
#include <string_view>

struct sqlite3;

namespace tarvelo::local_store::sqlite {

// The connection shared by a Database and its statements; it stays alive until the last
// of them ends, so a statement never touches a freed handle.
struct Connection;

// One SQLite connection, exclusively owned: move-only; the default-constructed and the
// moved-from Database are closed. Not for concurrent use: one thread at a time. Every
// failure throws sqlite::Error with SQLite's extended code and message; a call on a closed
// Database throws SQLITE_MISUSE.
class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept = default;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file read-write, creating it when missing.
    static Database open(const QString& path);

    bool isOpen() const;
    // Closes the connection (statements still alive finish against it, then it goes).
    // Closing a closed Database does nothing.
    void close();

    // Runs SQL without parameters or rows; may hold several statements.
    void exec(const char* sql);
    // A statement for `sql`, compiled once per connection and reused.
    Statement prepare(std::string_view sql);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    // Called on this connection's thread after every commit in WAL mode with the pages the
    // log then holds; SQLite's own checkpoints after commits stop.
    void onWalCommit(std::function<void(int pages)> hook);

private:
    sqlite3* handle() const;

    std::shared_ptr<Connection> _connection;
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless commit() ran: an exception
// leaving the scope undoes everything the transaction wrote.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& _db;
    bool _open = true;
};

} // namespace tarvelo::local_store::sqlite
