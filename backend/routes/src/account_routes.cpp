/*
 * Lets a signed-in account change its settings or delete itself. A settings body is checked key by
 * key into one set of changes, and only a body that passes whole reaches the database, where the
 * changes are applied in a single transaction. Anything unexpected is thrown as a 400 HttpError
 * that names the offending key.
 */
#include "backend/routes/src/account_routes.h"

#include "backend/accounts/src/account_store.h"
#include "backend/routes/src/request_rules.h"
#include "backend/words/src/language_code.h"

#include <QRegularExpression>

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;

namespace {

[[noreturn]] void refuse(const std::string& key) {
    throw HttpError(400, "invalid_request", "unexpected value for " + key);
}

// The type is tested first because reading a non-string JSON value as std::string throws the JSON
// library's own error instead of this 400.
std::string languageAt(const api::Json& value, const std::string& key) {
    if (!value.is_string() ||
        !words::isLanguageCode(QString::fromStdString(value.get<std::string>())))
        refuse(key);
    return value.get<std::string>();
}

bool flagAt(const api::Json& value, const std::string& key) {
    if (!value.is_boolean())
        refuse(key);
    return value.get<bool>();
}

// "HH:MM", 00:00 to 23:59.
std::string timeOfDayAt(const api::Json& value, const std::string& key) {
    // The hour needs both digits: 07:30 and 23:59 match, 7:30 and 24:00 do not. Being static, the
    // pattern is built once, on first use.
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    if (!value.is_string() ||
        !pattern.match(QString::fromStdString(value.get<std::string>())).hasMatch())
        refuse(key);
    return value.get<std::string>();
}

// Only keys present in the body are assigned, so a partial body is fine and an empty object
// assigns nothing. One unknown key refuses the whole body, including valid settings that came
// before it.
accounts::account_store::Changes changesOf(const api::Json& body) {
    accounts::account_store::Changes changes;
    for (const auto& [key, value] : body.items()) {
        if (key == "explanation_language")
            changes.explanationLanguage = languageAt(value, key);
        else if (key == "explanation_follows_learning")
            changes.explanationFollowsLearning = flagAt(value, key);
        else if (key == "learning_language")
            changes.learningLanguage = languageAt(value, key);
        else if (key == "reminder_enabled")
            changes.reminderEnabled = flagAt(value, key);
        else if (key == "reminder_time")
            changes.reminderTime = timeOfDayAt(value, key);
        else
            throw HttpError(400, "invalid_request", "unknown setting " + key);
    }
    return changes;
}

} // namespace

void registerAccountRoutes(http::Router& router, BackendContext& context) {
    router.add("PATCH", "/account", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        // The body is checked before the transaction opens, so a refused one never touches the
        // settings.
        const auto changes = changesOf(bodyObject(r));
        const api::Account account = context.database.transaction([&](storage::Transaction& tx) {
            return accounts::account_store::update(tx, accountId, changes);
        });
        return http::jsonReply(api::Json{{"user", account.toJson()}});
    });
    router.add("DELETE", "/account", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        context.database.transaction(
            [&](storage::Transaction& tx) { accounts::account_store::remove(tx, accountId); });
        return http::okReply();
    });
}

} // namespace tarvelo::backend::routes
