/*
 * Reads typed values out of a variant map and turns every mismatch into a SnapshotTypeError that
 * names the value's path. The keyed readers share one course: valueOf finds the entry, isNull
 * decides between the fallback and the "missing" error, and a strict check of the stored type
 * precedes any conversion. Fallbacks cover absent and null values only; a present value of the
 * wrong kind still throws. Path text is built in fail alone, so successful reads pay nothing for
 * it.
 */
#include "tarvelo_capture_core/src/map_reader.h"

#include <cmath>
#include <limits>

namespace tarvelo::capture_core {

namespace {

// Being noreturn, this lets the value-returning functions below end in a failing branch without a
// return statement.
[[noreturn]] void fail(const MapPath& path, const QString& problem) {
    throw SnapshotTypeError((path.toString() + QStringLiteral(": ") + problem).toStdString());
}

// Names the kind only, never the value, so captured text does not end up in an error message.
QString kindOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("a bool");
    case QMetaType::QString:
        return QStringLiteral("a text");
    case QMetaType::QVariantList:
        return QStringLiteral("a list");
    case QMetaType::QVariantMap:
        return QStringLiteral("a map");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("a number");
    default:
        return QString::fromLatin1(value.metaType().name());
    }
}

[[noreturn]] void wrongKind(const QVariant& value, const MapPath& path, const char* expected) {
    fail(path, QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), kindOf(value)));
}

} // namespace

// Recurses to the root first, then appends its own part. A node without a parent is the root; a
// null name marks a list element. The chain snapshot, lines, 2, box gives "snapshot.lines[2].box".
QString MapPath::toString() const {
    QString text = _parent ? _parent->toString() : QString();
    if (!_parent)
        text = QLatin1String(_name);
    else if (_name)
        text += QLatin1Char('.') + QLatin1String(_name);
    else
        text += QStringLiteral("[%1]").arg(_index);
    return text;
}

// The map is held by reference and must outlive the reader. The path node is copied, but its
// parent is still only pointed to, so that must outlive the reader too.
MapReader::MapReader(const QVariantMap& map, const MapPath& path)
    : _map(map)
    , _path(path) {}

// A variant holding an empty or null QString still has the type QString, so it counts as a present
// text and not as null.
bool MapReader::isNull(const QVariant& value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

double MapReader::toDouble(const QVariant& value, const MapPath& path) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        wrongKind(value, path, "a number");
    }
}

int MapReader::toInt(const QVariant& value, const MapPath& path) {
    constexpr qint64 low = std::numeric_limits<int>::min();
    constexpr qint64 high = std::numeric_limits<int>::max();
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An unsigned value needs no lower check; the comparison is made unsigned so that values
        // above the qint64 range are caught as well.
        if (value.toULongLong() > quint64(high))
            fail(path, QStringLiteral("integer out of range"));
        return int(value.toULongLong());
    case QMetaType::LongLong: {
        const qint64 v = value.toLongLong();
        if (v < low || v > high)
            fail(path, QStringLiteral("integer out of range"));
        return int(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Truncating before the range check accepts 2147483647.9 as 2147483647 and turns -0.5 into
        // 0. The checks must come before the cast, because converting NaN or an out-of-range
        // double to int is undefined.
        const double v = std::trunc(value.toDouble());
        if (!std::isfinite(v) || v < double(low) || v > double(high))
            fail(path, QStringLiteral("number is not a usable integer"));
        return int(v);
    }
    default:
        wrongKind(value, path, "a number");
    }
}

QString MapReader::toString(const QVariant& value, const MapPath& path) {
    // The type is compared because QVariant::toString would quietly turn a number or a bool into
    // text.
    if (value.typeId() != QMetaType::QString)
        wrongKind(value, path, "a text");
    return value.toString();
}

QVariantMap MapReader::toMap(const QVariant& value, const MapPath& path) {
    if (value.typeId() != QMetaType::QVariantMap)
        wrongKind(value, path, "a map");
    return value.toMap();
}

QVariant MapReader::valueOf(const char* key) const {
    // A linear look-up compares without building a QString per key; snapshot maps hold a
    // handful of keys.
    const QLatin1StringView wanted(key);
    for (auto it = _map.cbegin(); it != _map.cend(); ++it) {
        if (it.key() == wanted)
            return it.value();
    }
    // An invalid variant passes isNull, which is how an absent key and a null one become the same
    // case.
    return {};
}

void MapReader::missing(const char* key) const {
    fail(pathOf(key), QStringLiteral("required value is missing"));
}

double MapReader::requiredDouble(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        missing(key);
    // The path node made here points to this reader's own path and lives until the call returns,
    // long enough for an error to be worded.
    return toDouble(value, pathOf(key));
}

double MapReader::doubleOr(const char* key, double fallback) const {
    const QVariant value = valueOf(key);
    return isNull(value) ? fallback : toDouble(value, pathOf(key));
}

int MapReader::intOr(const char* key, int fallback) const {
    return optionalInt(key).value_or(fallback);
}

std::optional<int> MapReader::optionalInt(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        return std::nullopt;
    return toInt(value, pathOf(key));
}

bool MapReader::boolOr(const char* key, bool fallback) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        return fallback;
    // QVariant::toBool would also convert numbers and texts, so the kind is checked first: 1 is an
    // error here, not true.
    if (value.typeId() != QMetaType::Bool)
        wrongKind(value, pathOf(key), "a bool");
    return value.toBool();
}

QString MapReader::requiredString(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        missing(key);
    return toString(value, pathOf(key));
}

QString MapReader::stringOr(const char* key, const QString& fallback) const {
    return optionalString(key).value_or(fallback);
}

std::optional<QString> MapReader::optionalString(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        return std::nullopt;
    return toString(value, pathOf(key));
}

QVariantMap MapReader::requiredMap(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        missing(key);
    return toMap(value, pathOf(key));
}

std::optional<QVariantMap> MapReader::optionalMap(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        return std::nullopt;
    return toMap(value, pathOf(key));
}

// An empty list comes back as a set optional, so callers can tell it from an absent one. Only the
// list itself is checked; its elements are left to the caller, usually through readList.
std::optional<QVariantList> MapReader::optionalList(const char* key) const {
    const QVariant value = valueOf(key);
    if (isNull(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QVariantList)
        wrongKind(value, pathOf(key), "a list");
    return value.toList();
}

} // namespace tarvelo::capture_core
