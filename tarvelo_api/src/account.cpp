#include "tarvelo_api/src/account.h"

namespace tarvelo::api {

using namespace json_read;

Account Account::fromJson(const Json& object) {
    Account account;
    account.id = requiredString(object, "id");
    account.ianaTimezone = requiredString(object, "iana_timezone");
    account.explanationLanguage = requiredString(object, "explanation_language");
    account.explanationFollowsLearning =
        optionalBool(object, "explanation_follows_learning", false);
    account.learningLanguage = optionalString(object, "learning_language");
    account.provider = optionalString(object, "provider");
    account.email = optionalString(object, "email");
    account.reminderEnabled = optionalBool(object, "reminder_enabled", false);
    account.reminderTime = optionalString(object, "reminder_time");
    return account;
}

QString Account::toString() const {
    return QStringLiteral("Account(") + id + QStringLiteral(", tz: ") + ianaTimezone +
           QStringLiteral(", learning: ") + learningLanguage.value_or(QStringLiteral("null")) +
           QLatin1Char(')');
}

AuthSession AuthSession::fromJson(const Json& object) {
    AuthSession session;
    session.token = requiredString(object, "token");
    requiredInteger(object, "expires_at");
    const Json* user = optionalObject(object, "user");
    if (user == nullptr)
        throw FormatException("\"user\" is missing");
    session.user = Account::fromJson(*user);
    return session;
}

} // namespace tarvelo::api
