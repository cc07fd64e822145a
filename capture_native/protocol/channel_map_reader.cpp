/*
 * Reads typed entries from a host map and throws ChannelParseError, naming the type and the key,
 * when an entry has the wrong kind. The optional readers do the checking: they first sort out
 * absence, then test the type, then convert. The required text and integer readers build on them
 * and only add a failure for absence, so both forms accept exactly the same values.
 */
#include "capture_native/protocol/channel_map_reader.h"

#include <cmath>

namespace tarvelo::capture_native::protocol {
namespace {

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

// Keeps a reference to the map and the bare name pointer without copying either, so both must
// outlive the reader.
ChannelMapReader::ChannelMapReader(const QVariantMap& map, const char* typeName)
    : _map(map)
    , _typeName(typeName) {}

bool ChannelMapReader::isAbsent(const QString& key) const {
    const QVariant value = _map.value(key);
    // A missing key yields an invalid variant and an explicit null has the Nullptr type; both
    // count as absent.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

void ChannelMapReader::fail(const QString& key, const char* expected) const {
    // The three texts are filled in by one arg() call, so a key that itself contains "%3" is not
    // substituted again.
    throw ChannelParseError(QStringLiteral("%1: \"%2\" must be %3")
                                .arg(QLatin1String(_typeName), key, QLatin1String(expected))
                                .toStdString());
}

std::optional<QString> ChannelMapReader::optionalText(const QString& key) const {
    if (isAbsent(key))
        return std::nullopt;
    const QVariant value = _map.value(key);
    if (value.typeId() != QMetaType::QString)
        fail(key, "text");
    return value.toString();
}

QString ChannelMapReader::requiredText(const QString& key) const {
    // A present value of the wrong type has already thrown inside optionalText(), so only absence
    // reaches the fail() below. As fail() never returns, no return statement is needed after it.
    if (auto text = optionalText(key))
        return *text;
    fail(key, "text");
}

QString ChannelMapReader::textOrEmpty(const QString& key) const {
    // Only absence gives the empty text; a value of another type still throws.
    return optionalText(key).value_or(QString());
}

std::optional<qint64> ChannelMapReader::optionalInteger(const QString& key) const {
    if (isAbsent(key))
        return std::nullopt;
    const QVariant value = _map.value(key);
    if (!isNumber(value))
        fail(key, "a number");
    if (value.typeId() != QMetaType::Double)
        return value.toLongLong();
    // Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2. It leaves NaN and infinities
    // as they are, for the finite check below to catch before the cast.
    const double number = std::trunc(value.toDouble());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 ||
        number < -9223372036854775808.0)
        fail(key, "a finite number within 64 bits");
    return static_cast<qint64>(number);
}

qint64 ChannelMapReader::requiredInteger(const QString& key) const {
    if (auto number = optionalInteger(key))
        return *number;
    fail(key, "a number");
}

std::optional<bool> ChannelMapReader::optionalBool(const QString& key) const {
    if (isAbsent(key))
        return std::nullopt;
    const QVariant value = _map.value(key);
    if (value.typeId() != QMetaType::Bool)
        fail(key, "a boolean");
    return value.toBool();
}

QStringList ChannelMapReader::requiredTextList(const QString& key) const {
    // Absence fails here as well, but an empty list is valid and gives an empty result.
    if (isAbsent(key) || _map.value(key).typeId() != QMetaType::QVariantList)
        fail(key, "a list of texts");
    QStringList texts;
    for (const QVariant& item : _map.value(key).toList()) {
        // One item that is not text fails the whole list; numbers are not turned into text.
        if (item.typeId() != QMetaType::QString)
            fail(key, "a list of texts");
        texts.append(item.toString());
    }
    return texts;
}

} // namespace tarvelo::capture_native::protocol
