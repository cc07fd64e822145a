/*
 * Unpacks a package held in memory and turns the SQLite database in it into strings that a check
 * can compare. One function reads the archive into name and bytes pairs; the class writes such
 * bytes to a temporary file and queries it. text() and columns() both go through rows() and undo
 * its quoting, so the three have to agree on that format. Failures are thrown as
 * std::runtime_error.
 */
#include "tarvelo_app_core/src/anki/tests/deck_package_reader.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace tarvelo::app_core::testing {

std::vector<PackageMember> unzipPackage(const QByteArray& package) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from the caller's bytes, so
    // `package` must stay alive until the archive is discarded.
    zip_source_t* source = zip_source_buffer_create(package.constData(), package.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        // libzip takes over the source only when the open succeeds, so here it still has to be
        // freed by hand. After success zip_discard releases it.
        if (source)
            zip_source_free(source);
        throw std::runtime_error("not a readable archive: " + reason);
    }
    std::vector<PackageMember> members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 ||
            !(file = zip_fopen_index(archive, zip_uint64_t(i), 0))) {
            zip_discard(archive);
            throw std::runtime_error("unreadable member");
        }
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // zip_fread may return fewer bytes than asked or -1. Both differ from the stated size, and
        // the rest of `bytes` would be uninitialized memory.
        if (read != zip_int64_t(stat.size)) {
            zip_discard(archive);
            throw std::runtime_error("short member");
        }
        // stat.name points into the archive's memory, so it is copied before the discard below.
        members.push_back({QString::fromUtf8(stat.name), bytes});
    }
    zip_discard(archive);
    return members;
}

Collection::Collection(const QByteArray& bytes) {
    const QString path = _folder.filePath(QStringLiteral("collection.anki2"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the collection");
    // Closing flushes Qt's write buffer; SQLite opens the same path next and would otherwise see
    // an incomplete file.
    file.close();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &_db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(std::string("cannot open the collection: ") + sqlite3_errmsg(_db));
}

Collection::~Collection() {
    sqlite3_close_v2(_db);
}

QStringList Collection::rows(const char* sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(_db)) + " in " + sql);
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                columns.append(QString::number(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_NULL:
                columns.append(QStringLiteral("NULL"));
                break;
            // Everything else, reals and blobs included, is read as text and quoted. A row of 5,
            // NULL and the text a becomes 5|NULL|'a'.
            default:
                columns.append(
                    QLatin1Char('\'') +
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))) +
                    QLatin1Char('\''));
            }
        }
        rows.append(columns.join(QLatin1Char('|')));
    }
    // Finalized before the result is checked, so a failed step does not leak the statement.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string(sqlite3_errmsg(_db)) + " in " + sql);
    return rows;
}

QString Collection::text(const char* sql) const {
    const QStringList answered = rows(sql);
    if (answered.size() != 1)
        throw std::runtime_error(std::string("expected one row from ") + sql);
    QString value = answered.first();
    // 'abc' has 5 characters, so 3 are kept from index 1. Integers and NULL carry no quotes and
    // pass unchanged.
    if (value.startsWith(QLatin1Char('\'')))
        value = value.sliced(1, value.size() - 2);
    return value;
}

QString Collection::columns(const QString& table) const {
    // notnull is quoted because it is also an SQLite keyword. An unknown table gives no rows and
    // so an empty description.
    const QByteArray sql =
        ("select name, type, \"notnull\", pk from pragma_table_info('" + table + "')").toUtf8();
    QStringList described;
    for (const QString& row : rows(sql.constData())) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // Relies on names and types without "|". The row 'id'|'INTEGER'|1|1 becomes "id INTEGER
        // not null pk".
        QString column = parts[0].mid(1, parts[0].size() - 2) + QLatin1Char(' ') +
                         parts[1].mid(1, parts[1].size() - 2);
        if (parts[2] == QLatin1String("1"))
            column += QLatin1String(" not null");
        // SQLite reports the column's place in the primary key, counted from 1, so the second
        // column of a compound key has 2.
        if (parts[3] != QLatin1String("0"))
            column += QLatin1String(" pk");
        described.append(column);
    }
    return described.join(QLatin1String(", "));
}

} // namespace tarvelo::app_core::testing
