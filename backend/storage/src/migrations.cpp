/*
 * Brings a database's schema up to the newest known version and records each step in
 * schema_migrations, whose highest version is the current one. Reading the version also creates
 * the table, so migrate does that first and its later steps can rely on it.
 */
#include "backend/storage/src/migrations.h"

#include <chrono>

namespace tarvelo::backend::storage {
namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int versionIn(Transaction& tx) {
    // COALESCE turns the null of an empty table into 0, so there is always one row to read.
    const auto row = tx.single("SELECT COALESCE(MAX(version), 0) AS version"
                               " FROM schema_migrations");
    return static_cast<int>(row->integer("version"));
}

} // namespace

int schemaVersion(Database& database) {
    return database.transactionAlone([](Transaction& tx) {
        tx.execute("CREATE TABLE IF NOT EXISTS schema_migrations ("
                   " version BIGINT PRIMARY KEY,"
                   " applied_at BIGINT NOT NULL)");
        return versionIn(tx);
    });
}

void migrate(Database& database, const std::vector<Migration>& migrations) {
    const int current = schemaVersion(database);
    // Takes the last entry as the newest, so the list must run in ascending order. With the
    // database at 2 and a list up to 4, only 3 and 4 run; if 4 fails, 3 stays recorded.
    const int newest = migrations.empty() ? 0 : migrations.back().version;
    if (current > newest)
        throw StorageError("the database is at schema version " + std::to_string(current) +
                           ", newer than this backend knows (" + std::to_string(newest) + ")");
    for (const Migration& migration : migrations) {
        if (migration.version <= current)
            continue;
        database.transactionAlone([&](Transaction& tx) {
            // Another server starting beside this one may have applied it meanwhile.
            if (versionIn(tx) >= migration.version)
                return;
            for (const std::string& statement : migration.statements)
                tx.execute(statement);
            tx.execute("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)",
                       {std::int64_t(migration.version), nowMs()});
        });
    }
}

} // namespace tarvelo::backend::storage
