#include "backend/app/tests/database_dump.h"

#include <sqlite3.h>

namespace tarvelo::backend::testing {

std::map<std::string, std::vector<std::vector<std::string>>> dumpTables(const std::string& path) {
    std::map<std::string, std::vector<std::vector<std::string>>> tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return tables;
    }
    const auto rows = [db](const std::string& sql) {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = sqlite3_column_text(statement, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        return result;
    };
    for (const auto& name : rows("SELECT name FROM sqlite_master WHERE type = 'table'"
                                 " AND name <> 'schema_migrations'"))
        tables[name[0]] = rows("SELECT * FROM \"" + name[0] + "\"");
    sqlite3_close(db);
    return tables;
}

std::vector<std::string> tablesHolding(const std::string& path, const std::string& text) {
    std::vector<std::string> holding;
    for (const auto& [table, rows] : dumpTables(path)) {
        for (const auto& row : rows) {
            bool found = false;
            for (const std::string& cell : row)
                found = found || cell == text;
            if (found) {
                holding.push_back(table);
                break;
            }
        }
    }
    return holding;
}

} // namespace tarvelo::backend::testing
