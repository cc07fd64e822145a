/*
 * Implements the database interface on PostgreSQL with a pool of libpq connections. Each way of
 * running work borrows a connection, runs the work between a BEGIN and a COMMIT, and gives the
 * connection back whether that succeeds or throws. The mutex guards the idle list and the count of
 * open connections, and a condition variable wakes threads waiting for either to change. Ordinary
 * runs are serializable and start again on a conflict, so their work may be called several times;
 * runAlone and read make a single attempt.
 */
#include "backend/storage/src/postgres_database.h"

#include "backend/storage/src/postgres_dialect.h"

#include <charconv>
#include <chrono>
#include <libpq-fe.h>
#include <random>
#include <thread>

namespace tarvelo::backend::storage {
namespace {

// The type ids of the columns read as numbers (pg_type.h).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// Another transaction touched the same rows at once; running again resolves it.
class Conflict : public StorageError {
public:
    using StorageError::StorageError;
};

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

Result checked(pg_conn* connection, PGresult* raw, const std::string& sql) {
    // The owner is made first so that PQclear runs on the throwing paths too. libpq can answer a
    // null result, for example when memory runs out; that counts as a fatal error, and the
    // connection's own message then explains it.
    Result result(raw, PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = "\"" + sql +
                                "\" failed: " + (result ? PQresultErrorMessage(result.get()) : "") +
                                PQerrorMessage(connection);
    // Serialization failure and deadlock are the two states that run() answers by starting the
    // transaction again. Other failures become a plain StorageError and are not retried.
    if (state && (std::string(state) == "40001" || std::string(state) == "40P01"))
        throw Conflict(message);
    throw StorageError(message);
}

void command(pg_conn* connection, const char* sql) {
    checked(connection, PQexec(connection, sql), sql);
}

// to_chars writes the shortest text that reads back as the same double, whatever the locale, so
// 0.1 is sent as 0.1 and loses nothing.
std::string numberText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

Value cell(const PGresult* result, int row, int column) {
    // PQgetvalue gives an empty string for null as well, so null has to be told apart first.
    if (PQgetisnull(result, row, column))
        return nullptr;
    const char* text = PQgetvalue(result, row, column);
    const std::string_view view(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
    switch (PQftype(result, column)) {
    case kBool:
        return std::int64_t(view == "t" ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8:
    case kNumeric: {
        std::int64_t number = 0;
        const auto parsed = std::from_chars(view.begin(), view.end(), number);
        // The whole text must be used up: "12" gives the integer 12, but "1.50" stops at the point
        // and is read again below as the double 1.5. A numeric too large for 64 bits goes the same
        // way and may lose digits.
        if (parsed.ec == std::errc() && parsed.ptr == view.end())
            return number;
        [[fallthrough]]; // a numeric with a fraction
    }
    case kFloat4:
    case kFloat8: {
        double number = 0;
        std::from_chars(view.begin(), view.end(), number);
        return number;
    }
    default:
        return std::string(view);
    }
}

class PostgresTransaction : public Transaction {
public:
    explicit PostgresTransaction(pg_conn* connection)
        : _connection(connection) {}

    Rows query(const std::string& sql, const std::vector<Value>& params) override {
        std::vector<Oid> types;
        std::vector<std::string> texts;
        std::vector<const char*> values;
        types.reserve(params.size());
        texts.reserve(params.size());
        for (const Value& param : params) {
            if (std::holds_alternative<std::nullptr_t>(param)) {
                // Type 0 lets the server infer the type of a null. The empty text keeps the
                // positions in `texts` in step with the parameters.
                types.push_back(0);
                texts.emplace_back();
            } else if (const auto* number = std::get_if<std::int64_t>(&param)) {
                types.push_back(kInt8);
                texts.push_back(std::to_string(*number));
            } else if (const auto* real = std::get_if<double>(&param)) {
                types.push_back(kFloat8);
                texts.push_back(numberText(*real));
            } else {
                types.push_back(kText);
                texts.push_back(std::get<std::string>(param));
            }
        }
        // The pointers are taken only once every text is in place, since a vector that grows moves
        // its strings and would leave earlier pointers dangling.
        for (std::size_t i = 0; i < params.size(); ++i)
            values.push_back(std::holds_alternative<std::nullptr_t>(params[i]) ? nullptr
                                                                               : texts[i].c_str());
        const std::string statement = postgresStatement(sql);
        const Result result =
            checked(_connection,
                    PQexecParams(_connection, statement.c_str(), static_cast<int>(params.size()),
                                 types.data(), values.data(), nullptr, nullptr, 0),
                    sql);
        auto columns = std::make_shared<std::vector<std::string>>();
        for (int c = 0; c < PQnfields(result.get()); ++c)
            columns->emplace_back(PQfname(result.get(), c));
        Rows rows;
        rows.reserve(static_cast<std::size_t>(PQntuples(result.get())));
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            std::vector<Value> row;
            row.reserve(columns->size());
            for (int c = 0; c < static_cast<int>(columns->size()); ++c)
                row.push_back(cell(result.get(), r, c));
            rows.emplace_back(columns, std::move(row));
        }
        return rows;
    }

private:
    pg_conn* _connection;
};

// Runs `work` between `begin` and COMMIT on `connection`; rolls back when anything throws.
void attempt(pg_conn* connection, const char* begin,
             const std::function<void(Transaction&)>& work) {
    try {
        command(connection, begin);
    } catch (const StorageError&) {
        // An idle connection that a server restart broke: nothing was sent but BEGIN, so
        // connecting again and beginning anew is safe.
        if (PQstatus(connection) == CONNECTION_OK)
            throw;
        PQreset(connection);
        command(connection, begin);
    }
    PostgresTransaction transaction(connection);
    try {
        work(transaction);
        // Under serializable isolation a conflict may show only at COMMIT, so it stands inside the
        // try and its failure reaches run() like one from the work.
        command(connection, "COMMIT");
    } catch (...) {
        // A failed COMMIT has already ended the transaction.
        if (PQstatus(connection) == CONNECTION_OK &&
            PQtransactionStatus(connection) != PQTRANS_IDLE)
            PQclear(PQexec(connection, "ROLLBACK"));
        throw;
    }
}

} // namespace

std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const std::string& conninfo,
                                                         int connections) {
    // A limit below 1 is raised to 1, since with no connection allowed acquire() could wait
    // forever.
    std::unique_ptr<PostgresDatabase> database(
        new PostgresDatabase(conninfo, std::max(connections, 1)));
    database->release(database->connect());
    return database;
}

PostgresDatabase::PostgresDatabase(std::string conninfo, int connections)
    : _conninfo(std::move(conninfo))
    , _limit(connections) {}

PostgresDatabase::~PostgresDatabase() {
    for (pg_conn* connection : _idle)
        PQfinish(connection);
}

pg_conn* PostgresDatabase::connect() const {
    pg_conn* connection = PQconnectdb(_conninfo.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message names the host and the reason, never the password.
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw StorageError("cannot connect to PostgreSQL: " + message);
    }
    command(connection, "SET client_min_messages = warning");
    return connection;
}

pg_conn* PostgresDatabase::acquire() {
    std::unique_lock lock(_mutex);
    _returned.wait(lock, [this] { return !_idle.empty() || _open < _limit; });
    if (!_idle.empty()) {
        pg_conn* connection = _idle.back();
        _idle.pop_back();
        return connection;
    }
    // The slot is counted before the lock is dropped, so that no other thread takes it meanwhile.
    // Connecting happens unlocked because it can be slow and would hold up every acquire and
    // release.
    ++_open;
    lock.unlock();
    try {
        return connect();
    } catch (...) {
        // A failed connect gives its slot back and wakes a waiter, which could otherwise sleep on
        // beside a free slot.
        lock.lock();
        --_open;
        _returned.notify_one();
        throw;
    }
}

void PostgresDatabase::release(pg_conn* connection) {
    std::lock_guard lock(_mutex);
    // Only a working connection outside a transaction is kept for reuse; one still in a
    // transaction would pass its locks and state on to the next borrower.
    if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE) {
        _idle.push_back(connection);
    } else {
        PQfinish(connection);
        --_open;
    }
    _returned.notify_one();
}

void PostgresDatabase::run(const std::function<void(Transaction&)>& work) {
    thread_local std::minstd_rand random{std::random_device{}()};
    // Conflicts come in bursts under load; a request gives up only after this long, backing
    // off further each time so that the same transactions do not meet again at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int attemptNumber = 1;; ++attemptNumber) {
        pg_conn* connection = acquire();
        try {
            attempt(connection, "BEGIN ISOLATION LEVEL SERIALIZABLE", work);
            release(connection);
            return;
        } catch (const Conflict&) {
            // The connection goes back before the pause, so that others can use it meanwhile. The
            // deadline is checked only after a conflict, so it never cuts short a running attempt.
            release(connection);
            if (std::chrono::steady_clock::now() >= deadline)
                throw;
        } catch (...) {
            release(connection);
            throw;
        }
        // The ceiling doubles from 200 microseconds after the first attempt to 51,200 from the
        // ninth on; the pause is a random time below it.
        const auto ceiling = std::chrono::microseconds(100 << std::min(attemptNumber, 9));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % ceiling.count()));
    }
}

void PostgresDatabase::runAlone(const std::function<void(Transaction&)>& work) {
    // READ COMMITTED: the statements after the lock see what the process before wrote.
    runOnce("BEGIN", [&](Transaction& tx) {
        // The lock belongs to the transaction: COMMIT or ROLLBACK frees it, so work that throws
        // does not leave it held. Servers exclude one another only while they use the same number.
        tx.execute("SELECT pg_advisory_xact_lock(7031975)");
        work(tx);
    });
}

void PostgresDatabase::read(const std::function<void(Transaction&)>& work) {
    // A snapshot without the serializable checks: reading alone it cannot see an order that
    // never was, and it never makes a writer run again.
    runOnce("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", work);
}

void PostgresDatabase::runOnce(const char* begin, const std::function<void(Transaction&)>& work) {
    pg_conn* connection = acquire();
    try {
        attempt(connection, begin, work);
    } catch (...) {
        release(connection);
        throw;
    }
    release(connection);
}

} // namespace tarvelo::backend::storage
