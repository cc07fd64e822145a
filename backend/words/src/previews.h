#pragma once

#include "backend/storage/src/database.h"

#include <optional>
#include <string>

namespace tarvelo::backend::words {

// In-sentence meanings shown before a word is saved, kept a day under an unguessable handle
// so that the claim of the saved word can keep them with its context.
namespace previews {

inline constexpr std::int64_t kLifetimeMs = 24LL * 60 * 60 * 1000;

struct Meanings {
    std::string sentenceMeaning;
    std::string wordMeaning;
};

// The new handle. `accountId` is none for a preview asked for while signed out.
std::string save(storage::Transaction& tx, const std::optional<std::string>& accountId,
                 const Meanings& meanings, std::int64_t now);
std::optional<Meanings> find(storage::Transaction& tx, const std::string& handle, std::int64_t now);

} // namespace previews
} // namespace tarvelo::backend::words
