#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace tarvelo::api {

// A backend answer outside 200–299. Every other failure of a call (no connection, an
// answer in an unexpected format) is some other exception, which callers treat as the
// offline case.
class ApiException : public std::runtime_error {
public:
    ApiException(int status, QString error, std::optional<QString> detail = std::nullopt);

    int status() const { return _status; }
    // The answer's error code, or "http_<status>" when it carries none.
    const QString& error() const { return _error; }
    const std::optional<QString>& detail() const { return _detail; }
    // The e-mail code can no longer be used: a new one must be requested.
    bool needsFreshCode() const;
    // "ApiException(<status> <error>)", with ": <detail>" before the ")" when there is one.
    QString toString() const;

private:
    int _status;
    QString _error;
    std::optional<QString> _detail;
};

// There is no backend to call: the one this computer runs could not start or has stopped.
// what() is the message the app shows as it stands.
class BackendUnavailable : public std::runtime_error {
public:
    explicit BackendUnavailable(const QString& message)
        : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace tarvelo::api
