#pragma once

#include "backend/accounts/src/code_sender.h"
#include "backend/storage/src/database.h"

#include <cstdint>
#include <string>

namespace tarvelo::backend::accounts {

// E-mail sign-in codes: six digits from the kernel's secure source, kept only as a salted
// SHA-256, good for ten minutes and five tries; an address gets at most five codes in
// fifteen minutes.
namespace sign_in_codes {

inline constexpr std::int64_t kLifetimeMs = 10LL * 60 * 1000;
inline constexpr std::int64_t kMaxAttempts = 5;
inline constexpr std::int64_t kCodesPerWindow = 5;
inline constexpr std::int64_t kWindowMs = 15LL * 60 * 1000;

enum class Started { sent, rateLimited, undeliverable };

// Makes a new code for `email` (normalised), replacing any earlier one, and delivers it.
// The database is not held while the code is delivered.
Started start(storage::Database& database, CodeSender& sender, const std::string& email,
              std::int64_t now);

enum class Checked { matched, wrong, expired, tooManyAttempts };

// Checks `code` against the address's code inside the caller's transaction, which must be
// committed whatever the answer (a wrong try counts). A match uses the code up; after
// kMaxAttempts wrong tries even the right code answers tooManyAttempts. No code at all
// answers expired: a fresh one is needed either way.
Checked check(storage::Transaction& tx, const std::string& email, const std::string& code,
              std::int64_t now);

} // namespace sign_in_codes
} // namespace tarvelo::backend::accounts
