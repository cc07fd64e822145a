/*
 * Gives tests an empty store on either engine and hides which one is in use. One environment
 * variable decides, and it is read anew at each call, so it must stay the same from the creation
 * of a store to its last use. A FreshStore settles its address once, in the constructor, and each
 * open() connects to that address.
 */
#include "backend/storage/tests/test_store.h"

#include "backend/storage/src/postgres_database.h"
#include "backend/storage/src/sqlite_database.h"

#include <atomic>
#include <cstdlib>
#include <libpq-fe.h>
#include <unistd.h>

namespace tarvelo::backend::storage::testing {

bool onPostgres() {
    return std::getenv("TARVELO_TEST_POSTGRES") != nullptr;
}

// Needs the environment variable to be set. The name joins the process id and a counter, so
// process 4242 makes test_4242_1 and then test_4242_2, and test processes running side by side do
// not collide. The CREATE runs from the postgres database because a connection needs a database
// that exists already.
std::string freshPostgresDatabase() {
    static std::atomic<int> counter{0};
    const std::string cluster = std::getenv("TARVELO_TEST_POSTGRES");
    const std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    pg_conn* connection = PQconnectdb((cluster + " dbname=postgres").c_str());
    PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
    const bool created = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the connection that owns the message.
    const std::string message = PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    if (!created)
        throw StorageError("cannot create the test database: " + message);
    return cluster + " dbname=" + name;
}

FreshStore::FreshStore(const std::string& folder) {
    static std::atomic<int> counter{0};
    // The SQLite counter is shared by the whole process, so two stores in the same folder get
    // different files.
    _address = onPostgres() ? freshPostgresDatabase()
                            : folder + "/store" + std::to_string(++counter) + ".sqlite";
}

std::unique_ptr<Database> FreshStore::open() const {
    if (onPostgres())
        return PostgresDatabase::open(_address);
    return SqliteDatabase::open(_address);
}

std::vector<std::string> tableNames(Database& database) {
    const std::string sql = onPostgres()
                                ? "SELECT table_name AS name FROM information_schema.tables"
                                  " WHERE table_schema = 'public' ORDER BY name"
                                : "SELECT name FROM sqlite_master WHERE type = 'table'"
                                  " ORDER BY name";
    std::vector<std::string> names;
    database.transaction([&](Transaction& tx) {
        for (const Row& row : tx.query(sql))
            if (row.text("name") != "schema_migrations")
                names.push_back(row.text("name"));
    });
    return names;
}

} // namespace tarvelo::backend::storage::testing
