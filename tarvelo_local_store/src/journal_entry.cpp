/*
 * Builds a JournalEntry from a loosely typed map and refuses bad input with an ArgumentError.
 * fromMap reads the fields one by one through MapReader, which looks up the key, checks the kind
 * and throws at the first mismatch; validate then checks the allowed sources and the rules between
 * the span ends. describe words the offending value for MapReader's messages, so it has to cope
 * with kinds of value that no field accepts.
 */
#include "tarvelo_local_store/src/journal_entry.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>

namespace tarvelo::local_store {

namespace {

// How a value reads in a message: texts bare, missing and null as "null".
QString describe(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QStringLiteral("NaN");
        if (std::isinf(number))
            return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        // Keeps a double recognisable: the shortest form of 3.0 is "3", which gains ".0", while
        // 0.5 and 1e+21 stay as they are.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts.append(describe(item));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so equal maps give the same message.
        for (auto it = map.begin(); it != map.end(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + describe(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QMetaType::QByteArray: {
        QStringList parts;
        // char may be signed; without the cast, byte 0xFF could read as -1 instead of 255.
        for (const char byte : value.toByteArray())
            parts.append(QString::number(static_cast<unsigned char>(byte)));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return value.toString();
    }
}

bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// Integers as they are, other finite numbers truncated toward zero; anything else (texts,
// booleans, NaN, numbers beyond 64 bits) is no integer.
std::optional<std::int64_t> asInteger(const QVariant& value) {
    // Goes by the stored type, not by what QVariant could convert: toLongLong would turn the text
    // "12" into 12, but here it is refused.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // Checked before the cast, which would turn 2^63 into a negative number.
        if (number > qulonglong(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // 3.9 becomes 3 and -3.9 becomes -3. NaN and the infinities come out of trunc unchanged
        // and are stopped by isfinite below.
        const double number = std::trunc(value.toDouble());
        // 2^63 is exact as a double; anything at or beyond it does not fit.
        if (!std::isfinite(number) || number < -9223372036854775808.0 ||
            number >= 9223372036854775808.0)
            return std::nullopt;
        return std::int64_t(number);
    }
    default:
        return std::nullopt;
    }
}

// Reads typed fields out of a map by either spelling of their key. The required readers treat
// missing and null as errors; the optional ones turn both into an unset value but still throw on a
// wrong kind. The map is held by reference, so it must outlive the reader.
class MapReader {
public:
    explicit MapReader(const QVariantMap& map)
        : _map(map) {}

    std::int64_t requiredInt(const QString& name, const QString& snakeName) const {
        const QVariant value = field(name, snakeName);
        if (const auto number = asInteger(value))
            return *number;
        // A missing seq reads: missing/invalid int field "seq": null. The camelCase name is
        // reported even when the value came from the snake_case key.
        throw ArgumentError(
            QStringLiteral("missing/invalid int field \"%1\": %2").arg(name, describe(value)));
    }

    QString requiredText(const QString& name, const QString& snakeName) const {
        const QVariant value = field(name, snakeName);
        // An empty text is accepted; the kind is what counts here.
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        throw ArgumentError(
            QStringLiteral("missing/invalid string field \"%1\": %2").arg(name, describe(value)));
    }

    std::optional<QString> optionalText(const QString& name, const QString& snakeName) const {
        const QVariant value = field(name, snakeName);
        if (isNull(value))
            return std::nullopt;
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        throw ArgumentError(
            QStringLiteral("invalid string field \"%1\": %2").arg(name, describe(value)));
    }

    std::optional<std::int64_t> optionalInt(const QString& name, const QString& snakeName) const {
        const QVariant value = field(name, snakeName);
        if (isNull(value))
            return std::nullopt;
        if (const auto number = asInteger(value))
            return number;
        throw ArgumentError(
            QStringLiteral("invalid int field \"%1\": %2").arg(name, describe(value)));
    }

private:
    // The camelCase key wins whenever it is present, even holding null.
    QVariant field(const QString& name, const QString& snakeName) const {
        if (const auto it = _map.find(name); it != _map.end())
            return *it;
        // With neither key present this is an invalid QVariant, which the optional readers take as
        // null and the required ones refuse.
        return _map.value(snakeName);
    }

    const QVariantMap& _map;
};

QString orNull(const std::optional<std::int64_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

ArgumentError::ArgumentError(const QString& message)
    : std::invalid_argument(message.toStdString())
    , _message(message) {}

// For the source "web", what() reads "Invalid argument (source): must be one of [ocr, clipboard,
// selection]: web", while message() holds just the rule.
ArgumentError::ArgumentError(const QString& name, const QString& invalidValue,
                             const QString& message)
    : std::invalid_argument(QStringLiteral("Invalid argument (%1): %2: %3")
                                .arg(name, message, invalidValue)
                                .toStdString())
    , _message(message)
    , _name(name)
    , _invalidValue(invalidValue) {}

// The order of the reads decides which error is reported when several fields are bad: seq first,
// capturedAt last, then the rules in validate. A span with one half missing gets through the reads
// and is caught there.
JournalEntry JournalEntry::fromMap(const QVariantMap& map) {
    const MapReader read(map);
    JournalEntry entry;
    entry.seq = read.requiredInt(QStringLiteral("seq"), QStringLiteral("seq"));
    entry.clientRowId =
        read.requiredText(QStringLiteral("clientRowId"), QStringLiteral("client_row_id"));
    entry.installId = read.requiredText(QStringLiteral("installId"), QStringLiteral("install_id"));
    entry.surfaceUnit =
        read.requiredText(QStringLiteral("surfaceUnit"), QStringLiteral("surface_unit"));
    entry.targetLanguage =
        read.requiredText(QStringLiteral("targetLanguage"), QStringLiteral("target_language"));
    entry.contextText =
        read.optionalText(QStringLiteral("contextText"), QStringLiteral("context_text"));
    entry.contextLanguage =
        read.optionalText(QStringLiteral("contextLanguage"), QStringLiteral("context_language"));
    entry.spanStart = read.optionalInt(QStringLiteral("spanStart"), QStringLiteral("span_start"));
    entry.spanEnd = read.optionalInt(QStringLiteral("spanEnd"), QStringLiteral("span_end"));
    entry.source = read.requiredText(QStringLiteral("source"), QStringLiteral("source"));
    entry.capturedAt =
        read.requiredInt(QStringLiteral("capturedAt"), QStringLiteral("captured_at"));
    entry.validate();
    return entry;
}

void JournalEntry::validate() const {
    static const QStringList kSources = {QStringLiteral("ocr"), QStringLiteral("clipboard"),
                                         QStringLiteral("selection")};
    if (!kSources.contains(source)) {
        throw ArgumentError(
            QStringLiteral("source"), source,
            QStringLiteral("must be one of [%1]").arg(kSources.join(QStringLiteral(", "))));
    }
    // Has to come before the checks below: they test spanStart alone and then dereference spanEnd.
    if (spanStart.has_value() != spanEnd.has_value()) {
        throw ArgumentError(
            QStringLiteral(
                "span must be paired: spanStart=%1, spanEnd=%2 (both null or both non-null)")
                .arg(orNull(spanStart), orNull(spanEnd)));
    }
    if (spanStart && *spanStart < 0) {
        throw ArgumentError(QStringLiteral("spanStart"), QString::number(*spanStart),
                            QStringLiteral("must be >= 0"));
    }
    // Equal ends pass, so 3 to 3 is accepted and 3 to 2 is refused. The start is already known not
    // to be negative, so the end cannot be either.
    if (spanStart && *spanEnd < *spanStart) {
        throw ArgumentError(QStringLiteral("spanEnd (%1) must be >= spanStart (%2)")
                                .arg(QString::number(*spanEnd), QString::number(*spanStart)));
    }
}

QString JournalEntry::toString() const {
    // One arg call fills the placeholders in a single pass, so a "%4" inside the surface unit
    // stays plain text. The install id, context, span and capture time are left out.
    return QStringLiteral("JournalEntry(seq: %1, clientRowId: %2, surfaceUnit: \"%3\", "
                          "targetLanguage: %4, source: %5)")
        .arg(QString::number(seq), clientRowId, surfaceUnit, targetLanguage, source);
}

} // namespace tarvelo::local_store
