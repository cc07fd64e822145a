/*
 * Issues six-digit sign-in codes by e-mail address and checks the answers. start() records the
 * request and the hashed code in one transaction, then delivers the code after that transaction
 * has ended. check() works on the stored row: it deletes the row on a match or expiry and counts a
 * wrong try otherwise. The request rows are kept apart from the code rows, so replacing or using
 * up a code does not reset the rate limit.
 */
#include "backend/accounts/src/sign_in_codes.h"

#include "backend/accounts/src/digest.h"
#include "backend/storage/src/random_ids.h"

#include <cstring>

namespace tarvelo::backend::accounts::sign_in_codes {
namespace {

// Uniform over 000000–999999: 32-bit draws at or above the last whole million are redrawn.
std::string sixDigits() {
    // 2^32 is 4294967296, so the 967296 draws above this limit would make the codes 000000 to
    // 967295 slightly more likely than the rest.
    constexpr std::uint32_t kLimit = 4294000000u;
    for (;;) {
        const std::string bytes = storage::randomBytes(4);
        std::uint32_t draw = 0;
        std::memcpy(&draw, bytes.data(), sizeof draw);
        if (draw >= kLimit)
            continue;
        // A draw of 7000042 leaves 42, which is padded with four zeros to "000042".
        std::string code = std::to_string(draw % 1000000u);
        return std::string(6 - code.size(), '0') + code;
    }
}

// Mixing in the address and a salt gives the same six digits a different hash in each row.
std::string codeHash(const std::string& salt, const std::string& email, const std::string& code) {
    return sha256Hex(salt + ":" + email + ":" + code);
}

} // namespace

Started start(storage::Database& database, CodeSender& sender, const std::string& email,
              std::int64_t now) {
    const std::string code = sixDigits();
    const bool allowed = database.transaction([&](storage::Transaction& tx) {
        // Drops the old requests of every address, so the count below needs no time condition.
        tx.execute("DELETE FROM sign_in_requests WHERE requested_at <= ?", {now - kWindowMs});
        const auto recent = tx.single("SELECT COUNT(*) AS n FROM sign_in_requests"
                                      " WHERE email = ?",
                                      {email});
        // A refused request is not recorded, so asking again does not prolong the wait.
        if (recent->integer("n") >= kCodesPerWindow)
            return false;
        tx.execute("INSERT INTO sign_in_requests (email, requested_at) VALUES (?, ?)",
                   {email, now});
        const std::string salt = storage::randomToken(16);
        // Removing the earlier row leaves one code for each address, with its tries counted from
        // 0.
        tx.execute("DELETE FROM sign_in_codes WHERE email = ?", {email});
        tx.execute("INSERT INTO sign_in_codes (email, code_hash, salt, expires_at, attempts)"
                   " VALUES (?, ?, ?, ?, 0)",
                   {email, codeHash(salt, email, code), salt, now + kLifetimeMs});
        return true;
    });
    if (!allowed)
        return Started::rateLimited;
    if (!sender.send(email, code)) {
        // The code nobody received is dropped, but its request row stays and still counts towards
        // the limit.
        database.transaction([&](storage::Transaction& tx) {
            tx.execute("DELETE FROM sign_in_codes WHERE email = ?", {email});
        });
        return Started::undeliverable;
    }
    return Started::sent;
}

Checked check(storage::Transaction& tx, const std::string& email, const std::string& code,
              std::int64_t now) {
    const auto row = tx.single("SELECT * FROM sign_in_codes WHERE email = ?", {email});
    if (!row)
        return Checked::expired;
    const std::int64_t attempts = row->integer("attempts");
    // Tested before the expiry, so a used-up code keeps giving this answer until start() replaces
    // its row.
    if (attempts >= kMaxAttempts)
        return Checked::tooManyAttempts;
    if (now >= row->integer("expires_at")) {
        tx.execute("DELETE FROM sign_in_codes WHERE email = ?", {email});
        return Checked::expired;
    }
    if (sameSecret(codeHash(row->text("salt"), email, code), row->text("code_hash"))) {
        tx.execute("DELETE FROM sign_in_codes WHERE email = ?", {email});
        return Checked::matched;
    }
    tx.execute("UPDATE sign_in_codes SET attempts = attempts + 1 WHERE email = ?", {email});
    // `attempts` is the count before this try: the fourth wrong try has 3 and answers wrong, the
    // fifth has 4 and already answers tooManyAttempts.
    return attempts + 1 >= kMaxAttempts ? Checked::tooManyAttempts : Checked::wrong;
}

} // namespace tarvelo::backend::accounts::sign_in_codes
