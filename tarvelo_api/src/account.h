#pragma once

#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>

namespace tarvelo::api {

// The signed-in user's account, as `me`, `updateAccount` and sign-in answer it.
struct Account {
    QString id;
    QString ianaTimezone;
    QString explanationLanguage;
    bool explanationFollowsLearning = false;
    std::optional<QString> learningLanguage;
    // "apple", "google" or "email".
    std::optional<QString> provider;
    std::optional<QString> email;
    bool reminderEnabled = false;
    // Time of day "HH:MM".
    std::optional<QString> reminderTime;

    // Throws FormatException when a required key is missing or a key has the wrong type.
    static Account fromJson(const Json& object);
    // Every key, null where unset, in the order fromJson reads them.
    Json toJson() const;
    QString toString() const;
};

// A session the backend granted at sign-in.
struct AuthSession {
    QString token;
    Account user;
    // When the token stops working, milliseconds since 1970.
    qint64 expiresAt = 0;

    static AuthSession fromJson(const Json& object);
    // "token", "expires_at", "user".
    Json toJson() const;
};

} // namespace tarvelo::api
