#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace tarvelo::app_core::auth {

// The credential store could not be read or written. Its text never holds the token.
class SessionStoreException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keeps the one session token across restarts. Main thread only; the sign-in controller
// is its one user and never runs two calls of one operation at once.
class SessionStore {
public:
    virtual ~SessionStore() = default;

    // The stored token without surrounding whitespace; none when nothing, or only
    // whitespace, is stored. Throws SessionStoreException when the store cannot be read.
    virtual QCoro::Task<std::optional<QString>> loadToken() = 0;
    // Stores `token` unchanged, replacing any earlier one. Throws SessionStoreException.
    virtual QCoro::Task<void> saveToken(QString token) = 0;
    // Removes the stored token, if any. Throws SessionStoreException.
    virtual QCoro::Task<void> clear() = 0;
};

} // namespace tarvelo::app_core::auth
