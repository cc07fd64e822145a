#pragma once

#include "backend/storage/src/database.h"

#include <string>
#include <vector>

namespace tarvelo::backend::storage {

// One step of the schema: its version (1, 2, … in order) and its portable statements.
struct Migration {
    int version;
    std::vector<std::string> statements;
};

// Applies, each in its own transaction, the migrations above the version the database
// records in "schema_migrations", and records each. Throws StorageError when the database
// holds a version newer than any known (a newer backend wrote it).
void migrate(Database& database, const std::vector<Migration>& migrations);

// The version the database is at; 0 for a new one.
int schemaVersion(Database& database);

} // namespace tarvelo::backend::storage
