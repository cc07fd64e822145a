#pragma once

#include "backend/storage/src/database.h"

#include <memory>
#include <string>

namespace tarvelo::backend::storage::testing {

// The store a test runs on: PostgreSQL when the test runs beside a cluster
// (tests/support/with_postgres.sh sets TARVELO_TEST_POSTGRES), SQLite otherwise.
bool onPostgres();

// The connection string of a new, empty database on the test's cluster.
std::string freshPostgresDatabase();

// A new, empty store: a new database on the cluster, or a new SQLite file in `folder`. Each
// open() is another connection to it, as another server process would have.
class FreshStore {
public:
    explicit FreshStore(const std::string& folder);
    std::unique_ptr<Database> open() const;
    // The connection string or the file.
    const std::string& address() const { return _address; }

private:
    std::string _address;
};

// The tables the store holds (the migrations' own left out).
std::vector<std::string> tableNames(Database& database);

} // namespace tarvelo::backend::storage::testing
