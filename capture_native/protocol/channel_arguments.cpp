/*
 * Looks up typed values in a call's argument map and answers with an empty optional whenever the
 * stored kind does not fit. Each reader checks the variant's type before converting, because
 * QVariant's own conversions would otherwise turn, say, the text "5" into a number. The
 * constructor replaces arguments that are not a map with an empty one, so later lookups need no
 * special case.
 */
#include "capture_native/protocol/channel_arguments.h"

#include <cmath>
#include <limits>

namespace tarvelo::capture_native::protocol {
namespace {

// Accepts the integer kinds whose value fits qint64, so callers can use toLongLong() without a
// range check. A bool is not an integer here.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::ULongLong:
        // An unsigned value above 2^63 - 1 would turn negative when converted, so it is refused.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

} // namespace

ChannelArguments::ChannelArguments(const QVariant& arguments)
    : _values(arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap())
    , _isMap(arguments.typeId() == QMetaType::QVariantMap) {}

std::optional<QString> ChannelArguments::string(const QString& key) const {
    // A missing key gives an invalid variant, whose type matches no expected kind, so absence
    // needs no separate test; the other readers rely on this too.
    const QVariant value = _values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> ChannelArguments::boolean(const QString& key) const {
    const QVariant value = _values.value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> ChannelArguments::integer(const QString& key) const {
    const QVariant value = _values.value(key);
    if (isInteger(value))
        return value.toLongLong();
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    // The range must be checked before the cast, since converting an out-of-range double to an
    // integer is undefined. The lower bound is inclusive: -2^63 itself fits.
    const double number = value.toDouble();
    // 2^63 itself does not fit; every double below it that has no fraction does.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -0x1p63 ||
        number >= 0x1p63)
        return std::nullopt;
    return qint64(number);
}

std::optional<double> ChannelArguments::number(const QString& key) const {
    const QVariant value = _values.value(key);
    // Integers beyond 2^53 may be rounded, because a double cannot hold each of them exactly.
    if (isInteger(value) || value.typeId() == QMetaType::Double)
        return value.toDouble();
    return std::nullopt;
}

std::optional<QByteArray> ChannelArguments::bytes(const QString& key) const {
    const QVariant value = _values.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QVariantMap> ChannelArguments::map(const QString& key) const {
    const QVariant value = _values.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QVariantList> ChannelArguments::mapList(const QString& key) const {
    const QVariant value = _values.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    // An empty list passes the loop and is returned as a present, empty list, not as absent.
    for (const QVariant& element : list) {
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    }
    return list;
}

std::optional<QStringList> ChannelArguments::stringList(const QString& key) const {
    const QVariant value = _values.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& element : value.toList()) {
        // The first element that is not a string discards those already collected, so a caller
        // never gets a partial list.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

} // namespace tarvelo::capture_native::protocol
