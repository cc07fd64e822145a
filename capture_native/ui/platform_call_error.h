#pragma once

#include <QString>
#include <stdexcept>

namespace tarvelo::capture_native {

// A call to the host that failed: the host's error code and message, or "not_implemented"
// when the host has no handler for it.
class PlatformCallError : public std::runtime_error {
public:
    PlatformCallError(QString code, QString message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString())
        , _code(std::move(code))
        , _message(std::move(message)) {}

    const QString& code() const { return _code; }
    const QString& message() const { return _message; }

private:
    QString _code;
    QString _message;
};

} // namespace tarvelo::capture_native
