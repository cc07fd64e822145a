#pragma once

#include "backend/storage/src/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvelo::backend::accounts {

// Session tokens: 32 random bytes handed out once; only their SHA-256 is stored.
namespace sessions {

inline constexpr std::int64_t kLifetimeMs = 30LL * 24 * 60 * 60 * 1000;

struct Granted {
    std::string token;
    std::int64_t expiresAt = 0;
};

Granted create(storage::Transaction& tx, const std::string& accountId, std::int64_t now);

// The account a live token belongs to; none for an unknown, revoked or expired token.
std::optional<std::string> accountFor(storage::Transaction& tx, const std::string& token,
                                      std::int64_t now);

void revoke(storage::Transaction& tx, const std::string& token);

} // namespace sessions
} // namespace tarvelo::backend::accounts
