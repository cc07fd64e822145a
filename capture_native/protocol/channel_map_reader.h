#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

namespace tarvelo::capture_native::protocol {

// A host map that does not have the shape its class needs.
class ChannelParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one host map strictly: keys are typed, never coerced. A key that is missing or
// null counts as absent; a present value of the wrong type throws ChannelParseError, in
// optional keys too. Numbers are the channel's integers or doubles; a bool is no number.
class ChannelMapReader {
public:
    ChannelMapReader(const QVariantMap& map, const char* typeName);

    QString requiredText(const QString& key) const;
    std::optional<QString> optionalText(const QString& key) const;
    // Absent gives "".
    QString textOrEmpty(const QString& key) const;
    // A number converted to an integer, its fraction dropped; non-finite numbers and
    // numbers beyond 64 bits fail.
    qint64 requiredInteger(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    QStringList requiredTextList(const QString& key) const;

private:
    bool isAbsent(const QString& key) const;
    [[noreturn]] void fail(const QString& key, const char* expected) const;

    const QVariantMap& _map;
    const char* _typeName;
};

} // namespace tarvelo::capture_native::protocol
