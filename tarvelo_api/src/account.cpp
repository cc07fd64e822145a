/*
 * Converts accounts and sign-in sessions between JSON and their structs. Reading goes key by key
 * through the json_read helpers, which separate required keys from optional ones, and a session
 * reads and writes its user through Account. Writing uses the same key names, so the output can be
 * read back.
 */
#include "tarvelo_api/src/account.h"

namespace tarvelo::api {

using namespace json_read;

Account Account::fromJson(const Json& object) {
    Account account;
    account.id = requiredString(object, "id");
    account.ianaTimezone = requiredString(object, "iana_timezone");
    account.explanationLanguage = requiredString(object, "explanation_language");
    // Both flags count as false when the backend leaves them out, the same as the struct's
    // defaults.
    account.explanationFollowsLearning =
        optionalBool(object, "explanation_follows_learning", false);
    account.learningLanguage = optionalString(object, "learning_language");
    account.provider = optionalString(object, "provider");
    account.email = optionalString(object, "email");
    account.reminderEnabled = optionalBool(object, "reminder_enabled", false);
    account.reminderTime = optionalString(object, "reminder_time");
    return account;
}

// Unset optionals are written as null, not left out, so the object has the same nine keys for
// every account.
Json Account::toJson() const {
    return Json{{"id", toUtf8(id)},
                {"iana_timezone", toUtf8(ianaTimezone)},
                {"explanation_language", toUtf8(explanationLanguage)},
                {"explanation_follows_learning", explanationFollowsLearning},
                {"learning_language", orNull(learningLanguage)},
                {"provider", orNull(provider)},
                {"email", orNull(email)},
                {"reminder_enabled", reminderEnabled},
                {"reminder_time", orNull(reminderTime)}};
}

// A short form that leaves out the email and the provider. An unset learning language reads as
// null: "Account(a1, tz: Europe/Paris, learning: null)".
QString Account::toString() const {
    return QStringLiteral("Account(") + id + QStringLiteral(", tz: ") + ianaTimezone +
           QStringLiteral(", learning: ") + learningLanguage.value_or(QStringLiteral("null")) +
           QLatin1Char(')');
}

AuthSession AuthSession::fromJson(const Json& object) {
    AuthSession session;
    session.token = requiredString(object, "token");
    session.expiresAt = requiredInteger(object, "expires_at");
    const Json* user = optionalObject(object, "user");
    // The helper reports a missing object as a null pointer, but a session without a user is
    // unusable, so it is turned into the exception that callers expect from a missing key.
    if (user == nullptr)
        throw FormatException("\"user\" is missing");
    session.user = Account::fromJson(*user);
    return session;
}

Json AuthSession::toJson() const {
    return Json{{"token", toUtf8(token)}, {"expires_at", expiresAt}, {"user", user.toJson()}};
}

} // namespace tarvelo::api
