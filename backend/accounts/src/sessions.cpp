/*
 * Issues, resolves and revokes session tokens stored as rows keyed by their hash. The plain token
 * exists only in what create() returns, so it cannot be read back later; the other calls hash the
 * token they are given and look for that value.
 */
#include "backend/accounts/src/sessions.h"

#include "backend/accounts/src/digest.h"
#include "backend/storage/src/random_ids.h"

namespace tarvelo::backend::accounts::sessions {

Granted create(storage::Transaction& tx, const std::string& accountId, std::int64_t now) {
    Granted granted{storage::randomToken(32), now + kLifetimeMs};
    // Sweeps the expired sessions of all accounts, not just this one.
    tx.execute("DELETE FROM sessions WHERE expires_at <= ?", {now});
    tx.execute("INSERT INTO sessions (token_hash, account_id, created_at, expires_at)"
               " VALUES (?, ?, ?, ?)",
               {sha256Hex(granted.token), accountId, now, granted.expiresAt});
    return granted;
}

std::optional<std::string> accountFor(storage::Transaction& tx, const std::string& token,
                                      std::int64_t now) {
    // Tests the expiry itself, since expired rows stay until the next create(). Both use the same
    // boundary: at exactly expires_at the session is over.
    const auto row = tx.single("SELECT account_id FROM sessions"
                               " WHERE token_hash = ? AND expires_at > ?",
                               {sha256Hex(token), now});
    if (!row)
        return std::nullopt;
    return row->text("account_id");
}

void revoke(storage::Transaction& tx, const std::string& token) {
    // An unknown token matches no row, so revoking twice does no harm.
    tx.execute("DELETE FROM sessions WHERE token_hash = ?", {sha256Hex(token)});
}

} // namespace tarvelo::backend::accounts::sessions
