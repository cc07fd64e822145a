#pragma once

#include "backend/storage/src/database.h"
#include "tarvelo_api/src/account.h"

#include <optional>
#include <string>

namespace tarvelo::backend::accounts {

// Accounts as rows: every call works inside the caller's transaction.
namespace account_store {

std::optional<api::Account> find(storage::Transaction& tx, const std::string& accountId);

// The account of `email` (lower case), created with the defaults when there is none.
api::Account findOrCreateByEmail(storage::Transaction& tx, const std::string& email,
                                 std::int64_t now, const std::string& timeZone);

// The account a social sign-in provider knows as `subject`. A new person is linked to the
// account of `email` (an address the provider has verified) when there is one; otherwise a
// new account is created, with that address when it is free.
api::Account findOrCreateByIdentity(storage::Transaction& tx, const std::string& provider,
                                    const std::string& subject,
                                    const std::optional<std::string>& email, std::int64_t now,
                                    const std::string& timeZone);

// The settings a PATCH may change; each given one replaces the stored one.
struct Changes {
    std::optional<std::string> explanationLanguage;
    std::optional<bool> explanationFollowsLearning;
    std::optional<std::string> learningLanguage;
    std::optional<bool> reminderEnabled;
    std::optional<std::string> reminderTime;
};
api::Account update(storage::Transaction& tx, const std::string& accountId, const Changes& changes);

// The account and every row of it (its sessions, words, contexts, claims, reviews, metrics,
// previews), and the sign-in codes and requests of its address.
void remove(storage::Transaction& tx, const std::string& accountId);

} // namespace account_store
} // namespace tarvelo::backend::accounts
