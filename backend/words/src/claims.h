#pragma once

#include "backend/storage/src/database.h"
#include "tarvelo_api/src/claim.h"

#include <string>
#include <vector>

namespace tarvelo::backend::words {

// Units longer than this are refused as invalid rows.
inline constexpr qsizetype kMaxUnitCodePoints = 200;

// Gives local words to the account, in one transaction, one result per row in order:
// - a row already claimed (same install and client row id) answers "existing" with the same
//   word and stores nothing again;
// - a unit the account holds (same key and language) answers "existing" with that word,
//   which comes back from the recently deleted list; its context is added unless the word
//   already has that very sentence;
// - any other unit becomes a new word, "created";
// - a row that is not a valid claim row answers "invalid" without a word.
// A context too long or blank is left out ("contextStored" false) and the word kept.
std::vector<api::ClaimResult> claimRows(storage::Database& database, const std::string& accountId,
                                        const std::string& installId, const api::Json& rows,
                                        std::int64_t now);

} // namespace tarvelo::backend::words
