#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

namespace tarvelo::capture_core {

// A snapshot map that does not have the shape the reader accepts: a required key missing or
// null, or a value of the wrong kind. what() names the key's path ("lines[2].box.x: ...").
class SnapshotTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a value sits in a snapshot ("snapshot.lines[2].box"), for error messages. Each
// node refers to its parent, which must outlive it (nodes live on the readers' stack and in
// the readers); the text is only built when something fails.
class MapPath {
public:
    static MapPath root(const char* name) { return MapPath(nullptr, name, -1); }
    MapPath key(const char* key) const { return MapPath(this, key, -1); }
    MapPath element(qsizetype index) const { return MapPath(this, nullptr, index); }
    QString toString() const;

private:
    MapPath(const MapPath* parent, const char* name, qsizetype index)
        : _parent(parent)
        , _name(name)
        , _index(index) {}

    const MapPath* _parent;
    const char* _name;
    qsizetype _index;
};

// Strict reading of loosely typed channel values. Null and absent are the same. A bool is
// not a number and a number is not a bool; an integer field takes a double truncated toward
// zero, but a non-finite double or a value outside int is a type error; a double field takes
// any integer. Texts are QString only, lists QVariantList, maps QVariantMap. Every failure
// throws SnapshotTypeError.
class MapReader {
public:
    MapReader(const QVariantMap& map, const MapPath& path);

    double requiredDouble(const char* key) const;
    double doubleOr(const char* key, double fallback) const;
    int intOr(const char* key, int fallback) const;
    std::optional<int> optionalInt(const char* key) const;
    bool boolOr(const char* key, bool fallback) const;
    QString requiredString(const char* key) const;
    QString stringOr(const char* key, const QString& fallback) const;
    std::optional<QString> optionalString(const char* key) const;
    QVariantMap requiredMap(const char* key) const;
    std::optional<QVariantMap> optionalMap(const char* key) const;
    std::optional<QVariantList> optionalList(const char* key) const;

    // The path of a key below this map, for nested readers.
    MapPath pathOf(const char* key) const { return _path.key(key); }

    static bool isNull(const QVariant& value);
    static double toDouble(const QVariant& value, const MapPath& path);
    static int toInt(const QVariant& value, const MapPath& path);
    static QString toString(const QVariant& value, const MapPath& path);
    static QVariantMap toMap(const QVariant& value, const MapPath& path);

private:
    QVariant valueOf(const char* key) const;
    [[noreturn]] void missing(const char* key) const;

    const QVariantMap& _map;
    MapPath _path;
};

// Reads every element of a list with `read(element, path)`; element paths are "key[i]".
template <typename T, typename Read>
QList<T> readList(const QVariantList& list, const MapPath& path, Read read) {
    QList<T> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        out.append(read(list[i], path.element(i)));
    return out;
}

} // namespace tarvelo::capture_core
