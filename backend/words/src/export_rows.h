#pragma once

#include "backend/storage/src/database.h"
#include "tarvelo_api/src/export_row.h"
#include "tarvelo_api/src/word.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvelo::backend::words {

// The definition the export shows for a word; empty when none is known.
using DefinitionLookup = std::function<std::string(const api::Word&)>;

// The account's words not deleted, oldest first: one row per saved sentence (oldest first),
// or one row without a sentence for a word that has none.
std::vector<api::ExportRow> exportRows(storage::Transaction& tx, const std::string& accountId,
                                       const DefinitionLookup& definitionFor);

// The rows as CSV (RFC 4180, CRLF): the header "word,context,context_language,definition,
// target_language", then one record per row, then with `attribution` a closing line naming
// the app when there is any row.
std::string exportCsv(const std::vector<api::ExportRow>& rows, bool attribution);

// One cell: a text that a spreadsheet would run as a formula (it begins with =, +, - or @,
// and sentences come from any web page) is prefixed with '; a cell holding a comma, a quote
// or a line break is quoted.
std::string csvCell(const std::string& text);

} // namespace tarvelo::backend::words
