#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// Reads a channel call's argument map leniently: a key that is missing, null or of a kind
// that does not fit reads as absent (std::nullopt), and the caller takes its default or
// answers its "bad_args" error. Arguments that are not a map read as an empty map;
// isMap() tells the two apart for methods that require one.
class ChannelArguments {
public:
    explicit ChannelArguments(const QVariant& arguments);

    bool isMap() const { return _isMap; }

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // An integer, or a double without a fraction that fits 64 bits (2.0 reads as 2, 2.5
    // as absent).
    std::optional<qint64> integer(const QString& key) const;
    // Any number.
    std::optional<double> number(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;
    std::optional<QVariantMap> map(const QString& key) const;
    // A list whose every element is a map; one foreign element makes it absent.
    std::optional<QVariantList> mapList(const QString& key) const;
    // A list whose every element is a string; one foreign element makes it absent.
    std::optional<QStringList> stringList(const QString& key) const;

private:
    QVariantMap _values;
    bool _isMap = false;
};

} // namespace tarvelo::capture_native::protocol
