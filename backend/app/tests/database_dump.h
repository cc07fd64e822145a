#pragma once

#include "backend/storage/src/database.h"

#include <map>
#include <string>
#include <vector>

namespace tarvelo::backend::testing {

// Every row of every table of `database` (the migrations' own table left out), each cell as
// text ("NULL" for null).
std::map<std::string, std::vector<std::vector<std::string>>>
dumpTables(storage::Database& database);

// The tables that hold a row with a cell equal to `text`.
std::vector<std::string> tablesHolding(storage::Database& database, const std::string& text);

} // namespace tarvelo::backend::testing
