/*
 * Maps rows of the accounts table to api::Account and writes them with SQL run in the caller's
 * transaction. An account just created or changed is read back through find(), so callers get what
 * the database holds, defaults included. The two sign-in paths differ in their key: one goes by
 * e-mail address alone, the other by provider and subject first and by address second, leaving an
 * identity row that answers the next sign-in directly.
 */
#include "backend/accounts/src/account_store.h"

#include "backend/storage/src/random_ids.h"

namespace tarvelo::backend::accounts::account_store {

using storage::Row;
using storage::Transaction;
using storage::Value;

namespace {

// Needs a row with all the account columns, hence SELECT * in the callers. The columns read with
// optionalText() may be NULL and stay distinct from an empty text.
api::Account accountFrom(const Row& row) {
    api::Account account;
    account.id = QString::fromStdString(row.text("id"));
    account.ianaTimezone = QString::fromStdString(row.text("iana_timezone"));
    account.explanationLanguage = QString::fromStdString(row.text("explanation_language"));
    account.explanationFollowsLearning = row.flag("explanation_follows_learning");
    account.learningLanguage = api::optionalQString(row.optionalText("learning_language"));
    account.provider = api::optionalQString(row.optionalText("provider"));
    account.email = api::optionalQString(row.optionalText("email"));
    account.reminderEnabled = row.flag("reminder_enabled");
    account.reminderTime = api::optionalQString(row.optionalText("reminder_time"));
    return account;
}

// `email` is a Value rather than a string so that a null can be stored for a person without a
// known address. A new account starts with English explanations that follow the learning language,
// and with reminders off and no time set.
std::string create(Transaction& tx, const Value& email, const std::string& provider,
                   std::int64_t now, const std::string& timeZone) {
    const std::string id = storage::newRowId();
    tx.execute("INSERT INTO accounts (id, email, provider, iana_timezone, explanation_language,"
               " explanation_follows_learning, learning_language, reminder_enabled,"
               " reminder_time, created_at)"
               " VALUES (?, ?, ?, ?, 'en', 1, 'en', 0, NULL, ?)",
               {id, email, provider, timeZone, now});
    return id;
}

} // namespace

std::optional<api::Account> find(Transaction& tx, const std::string& accountId) {
    const auto row = tx.single("SELECT * FROM accounts WHERE id = ?", {accountId});
    if (!row)
        return std::nullopt;
    return accountFrom(*row);
}

api::Account findOrCreateByEmail(Transaction& tx, const std::string& email, std::int64_t now,
                                 const std::string& timeZone) {
    // An account that exists keeps its stored time zone; `now` and `timeZone` matter only for a
    // new one.
    if (const auto row = tx.single("SELECT * FROM accounts WHERE email = ?", {email}))
        return accountFrom(*row);
    return *find(tx, create(tx, email, "email", now, timeZone));
}

api::Account findOrCreateByIdentity(Transaction& tx, const std::string& provider,
                                    const std::string& subject,
                                    const std::optional<std::string>& email, std::int64_t now,
                                    const std::string& timeZone) {
    // A known identity settles the account by itself: `email` is ignored here, so an address
    // changed at the provider neither moves the person to another account nor alters the stored
    // address.
    if (const auto row = tx.single("SELECT account_id FROM account_identities"
                                   " WHERE provider = ? AND subject = ?",
                                   {provider, subject}))
        return *find(tx, row->text("account_id"));
    // With no identity row, an address that matches account X links the person to X, and X keeps
    // its own provider column. Without an address or a match, a new account is made.
    std::optional<std::string> accountId;
    if (email)
        if (const auto row = tx.single("SELECT id FROM accounts WHERE email = ?", {*email}))
            accountId = row->text("id");
    if (!accountId)
        accountId = create(tx, email ? Value(*email) : Value(nullptr), provider, now, timeZone);
    // Written last because it needs the account's id; from now on the first query finds this
    // person.
    tx.execute("INSERT INTO account_identities (provider, subject, account_id) VALUES (?, ?, ?)",
               {provider, subject, *accountId});
    return *find(tx, *accountId);
}

// Runs one UPDATE for each given field and none when `changes` is empty. An absent field means
// "leave as it is", so no field can be reset to NULL this way. The account must exist, since the
// final find() is dereferenced.
api::Account update(Transaction& tx, const std::string& accountId, const Changes& changes) {
    // A placeholder cannot stand for a column name, so the name is joined into the SQL; it comes
    // only from the literals below, while the value is bound.
    const auto set = [&](const char* column, const Value& value) {
        tx.execute(std::string("UPDATE accounts SET ") + column + " = ? WHERE id = ?",
                   {value, accountId});
    };
    if (changes.explanationLanguage)
        set("explanation_language", *changes.explanationLanguage);
    // Flags are stored as integers, 0 or 1.
    if (changes.explanationFollowsLearning)
        set("explanation_follows_learning", std::int64_t(*changes.explanationFollowsLearning));
    if (changes.learningLanguage)
        set("learning_language", *changes.learningLanguage);
    if (changes.reminderEnabled)
        set("reminder_enabled", std::int64_t(*changes.reminderEnabled));
    if (changes.reminderTime)
        set("reminder_time", *changes.reminderTime);
    return *find(tx, accountId);
}

void remove(Transaction& tx, const std::string& accountId) {
    // The address has to be read before the account row goes: codes and requests are keyed by
    // address, not by account id. An account without an address has none to delete.
    if (const auto row = tx.single("SELECT email FROM accounts WHERE id = ?", {accountId})) {
        if (const auto email = row->optionalText("email")) {
            tx.execute("DELETE FROM sign_in_codes WHERE email = ?", {*email});
            tx.execute("DELETE FROM sign_in_requests WHERE email = ?", {*email});
        }
    }
    tx.execute("DELETE FROM accounts WHERE id = ?", {accountId});
}

} // namespace tarvelo::backend::accounts::account_store
