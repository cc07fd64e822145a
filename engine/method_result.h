#pragma once

#include <QString>
#include <QVariant>
#include <variant>

namespace tarvelo::engine {

// A channel error: what a handler answers when a call fails.
struct PlatformError {
    QString code;
    QString message;
    QVariant details;

    bool operator==(const PlatformError&) const = default;
};

// The reply for a method name the other side does not handle.
struct NotImplemented {
    bool operator==(const NotImplemented&) const = default;
};

// What a method call answers: a value (null for "done, no value"), a PlatformError, or
// NotImplemented.
class MethodResult {
public:
    static MethodResult success(QVariant value = {}) { return MethodResult(std::move(value)); }
    static MethodResult failure(PlatformError error) { return MethodResult(std::move(error)); }
    static MethodResult notImplemented() { return MethodResult(NotImplemented{}); }

    bool isSuccess() const { return std::holds_alternative<QVariant>(_outcome); }
    bool isError() const { return std::holds_alternative<PlatformError>(_outcome); }
    bool isNotImplemented() const { return std::holds_alternative<NotImplemented>(_outcome); }

    // Only meaningful for the matching kind; others answer an empty value.
    QVariant value() const { return isSuccess() ? std::get<QVariant>(_outcome) : QVariant(); }
    PlatformError error() const {
        return isError() ? std::get<PlatformError>(_outcome) : PlatformError{};
    }

private:
    using Outcome = std::variant<QVariant, PlatformError, NotImplemented>;
    explicit MethodResult(Outcome outcome)
        : _outcome(std::move(outcome)) {}
    Outcome _outcome;
};

} // namespace tarvelo::engine
