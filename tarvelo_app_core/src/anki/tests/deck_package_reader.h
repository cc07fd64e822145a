#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

struct sqlite3;

namespace tarvelo::app_core::testing {

struct PackageMember {
    QString name;
    QByteArray bytes;
};

// The members of the ZIP in `package`, in stored order, read with libzip's consistency
// checks on. Throws std::runtime_error when the bytes are not a sound archive.
std::vector<PackageMember> unzipPackage(const QByteArray& package);

// A collection database written to a private temporary file and opened read-only, the way
// a reader of the package would.
class Collection {
public:
    explicit Collection(const QByteArray& bytes);
    ~Collection();
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // One string per answered row: the columns joined by "|", integers in decimal, texts
    // in single quotes, NULL as NULL. Throws std::runtime_error when `sql` fails.
    QStringList rows(const char* sql) const;
    // The first column of the only row, unquoted.
    QString text(const char* sql) const;
    // "name type [not null] [pk]" per column of `table`, joined by ", ".
    QString columns(const QString& table) const;

private:
    QTemporaryDir _folder;
    sqlite3* _db = nullptr;
};

} // namespace tarvelo::app_core::testing
