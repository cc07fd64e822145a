#pragma once

#include <map>
#include <string>
#include <vector>

namespace tarvelo::backend::testing {

// Every row of every table of the SQLite file at `path` (the migrations' own table left out),
// each cell as text ("NULL" for null), read through a connection of its own.
std::map<std::string, std::vector<std::vector<std::string>>> dumpTables(const std::string& path);

// The tables that hold a row with a cell equal to `text`.
std::vector<std::string> tablesHolding(const std::string& path, const std::string& text);

} // namespace tarvelo::backend::testing
