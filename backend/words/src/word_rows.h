#pragma once

#include "backend/storage/src/database.h"
#include "tarvelo_api/src/word.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::backend::words {

// The version of the key words are told apart by (the app's own dedup key).
inline constexpr char kNormalizationVersion[] = "client-v1";

// Words as rows, inside the caller's transaction. Only the account's own words are found.
namespace word_rows {

api::Word fromRow(const storage::Row& row);

// Every word of the account, deleted ones too, newest first.
std::vector<api::Word> list(storage::Transaction& tx, const std::string& accountId);
std::optional<api::Word> find(storage::Transaction& tx, const std::string& accountId,
                              const std::string& wordId);
// Sets or clears the deletion time; false when the account has no such word.
bool setDeleted(storage::Transaction& tx, const std::string& accountId, const std::string& wordId,
                std::optional<std::int64_t> deletedAt, std::int64_t now);

} // namespace word_rows
} // namespace tarvelo::backend::words
