/*
 * Reads a whole database into text so that tests can search it for a value without knowing the
 * schema. dumpTables walks the tables in one transaction each, so the result is no single snapshot
 * if something else writes meanwhile, and tablesHolding searches that dump.
 */
#include "backend/app/tests/database_dump.h"

#include "backend/storage/tests/test_store.h"

#include <algorithm>

namespace tarvelo::backend::testing {
namespace {

// Reals get the six decimals of std::to_string, so 0.5 becomes "0.500000". A text cell "NULL"
// cannot be told from a null.
std::string cellText(const storage::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value))
        return std::to_string(*real);
    return "NULL";
}

} // namespace

std::map<std::string, std::vector<std::vector<std::string>>>
dumpTables(storage::Database& database) {
    std::map<std::string, std::vector<std::vector<std::string>>> tables;
    for (const std::string& name : storage::testing::tableNames(database)) {
        // Creates the entry before any row is read, so an empty table is still listed.
        auto& rows = tables[name];
        database.transaction([&](storage::Transaction& tx) {
            for (const storage::Row& row : tx.query("SELECT * FROM \"" + name + "\"")) {
                std::vector<std::string> cells;
                for (const storage::Value& value : row.values())
                    cells.push_back(cellText(value));
                rows.push_back(std::move(cells));
            }
        });
    }
    return tables;
}

std::vector<std::string> tablesHolding(storage::Database& database, const std::string& text) {
    std::vector<std::string> holding;
    for (const auto& [table, rows] : dumpTables(database)) {
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            // Compares whole cells: "abc" is not found in a cell holding "abcd".
            return std::find(row.begin(), row.end(), text) != row.end();
        });
        if (found)
            holding.push_back(table);
    }
    return holding;
}

} // namespace tarvelo::backend::testing
