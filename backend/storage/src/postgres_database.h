#pragma once

#include "backend/storage/src/database.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

namespace tarvelo::backend::storage {

// The Database on a PostgreSQL server, shared with any number of other processes. Up to
// `connections` transactions run at once, each on a connection of its own, SERIALIZABLE: a
// transaction that conflicts with another is rolled back and run again, so each behaves as if
// it ran alone, as on SQLite. `work` may therefore run more than once and must do nothing
// outside the database.
class PostgresDatabase : public Database {
public:
    // `conninfo`: a libpq connection string or URL. Throws StorageError when the server cannot
    // be reached.
    static std::unique_ptr<PostgresDatabase> open(const std::string& conninfo, int connections = 8);
    ~PostgresDatabase() override;

    void run(const std::function<void(Transaction&)>& work) override;
    void runAlone(const std::function<void(Transaction&)>& work) override;
    void read(const std::function<void(Transaction&)>& work) override;

private:
    PostgresDatabase(std::string conninfo, int connections);

    // Runs `work` once between `begin` and COMMIT on a pooled connection.
    void runOnce(const char* begin, const std::function<void(Transaction&)>& work);

    pg_conn* acquire();
    void release(pg_conn* connection);
    pg_conn* connect() const;

    const std::string _conninfo;
    const int _limit;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<pg_conn*> _idle;
    int _open = 0;
};

} // namespace tarvelo::backend::storage
