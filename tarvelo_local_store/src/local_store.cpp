#include "tarvelo_local_store/src/local_store.h"

#include "tarvelo_local_store/src/search_fold.h"
#include "tarvelo_local_store/src/sqlite_error.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace tarvelo::local_store {

namespace {

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS words ("
    " client_row_id TEXT PRIMARY KEY,"
    " install_id TEXT NOT NULL,"
    " target_language TEXT NOT NULL,"
    " surface_unit TEXT NOT NULL CHECK(length(surface_unit) > 0),"
    " normalized_unit TEXT NOT NULL CHECK(length(normalized_unit) > 0),"
    " target_normalization_version TEXT NOT NULL,"
    " is_phrase INTEGER NOT NULL DEFAULT 0 CHECK(is_phrase IN (0, 1)),"
    " source TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " updated_at INTEGER NOT NULL,"
    " deleted_at INTEGER,"
    " server_word_id TEXT,"
    " sync_dirty INTEGER NOT NULL DEFAULT 1 CHECK(sync_dirty IN (0, 1)),"
    " claimed INTEGER NOT NULL DEFAULT 0 CHECK(claimed IN (0, 1)),"
    " claimed_account_id TEXT NOT NULL DEFAULT '',"
    // searchTextOf(surface_unit, normalized_unit); older files gain it when opened.
    " search_text TEXT)",

    "CREATE UNIQUE INDEX IF NOT EXISTS idx_words_dedup"
    " ON words(target_language, normalized_unit, claimed, claimed_account_id)",

    "CREATE INDEX IF NOT EXISTS idx_words_active ON words(deleted_at)",

    "CREATE TABLE IF NOT EXISTS word_contexts ("
    " client_row_id TEXT PRIMARY KEY,"
    " word_client_row_id TEXT NOT NULL REFERENCES words(client_row_id) ON DELETE CASCADE,"
    " context_text TEXT,"
    " context_language TEXT,"
    " span_start INTEGER,"
    " span_end INTEGER,"
    " created_at INTEGER NOT NULL,"
    " sync_dirty INTEGER NOT NULL DEFAULT 1,"
    " CHECK ((span_start IS NULL AND span_end IS NULL) OR"
    " (span_start IS NOT NULL AND span_end IS NOT NULL AND span_start >= 0"
    " AND span_end >= span_start)))",

    "CREATE INDEX IF NOT EXISTS idx_contexts_word ON word_contexts(word_client_row_id)",

    // Words saved while signed in whose claim has not gone through yet: the next claim for
    // that account sends them again.
    "CREATE TABLE IF NOT EXISTS owed_claims ("
    " word_client_row_id TEXT PRIMARY KEY"
    "  REFERENCES words(client_row_id) ON DELETE CASCADE,"
    " account_id TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS metric_buffer ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " payload TEXT NOT NULL,"
    " created_at INTEGER NOT NULL)",

    "CREATE TABLE IF NOT EXISTS word_explanations ("
    " target_language TEXT NOT NULL,"
    " normalized_unit TEXT NOT NULL CHECK(length(normalized_unit) > 0),"
    " explanation_language TEXT NOT NULL,"
    " summary TEXT NOT NULL DEFAULT '',"
    " origin TEXT NOT NULL DEFAULT '',"
    " readings TEXT NOT NULL CHECK(length(readings) > 0),"
    " cached_at INTEGER NOT NULL,"
    " PRIMARY KEY (target_language, normalized_unit, explanation_language))",
};

// The Word Book lists and searches the active words in display order from this index alone;
// a search reads the folded texts without touching the table.
constexpr char kListingIndex[] = "CREATE INDEX IF NOT EXISTS idx_words_listing"
                                 " ON words(created_at DESC, client_row_id DESC, search_text)"
                                 " WHERE deleted_at IS NULL AND claimed = 0";

// Gives a file made before words carried their folded search text the column and fills it.
void addSearchText(sqlite::Database& db) {
    bool present = false;
    {
        sqlite::Statement columns =
            db.prepare("SELECT 1 FROM pragma_table_info('words') WHERE name = 'search_text'");
        present = columns.step();
    }
    sqlite::Transaction transaction(db);
    if (!present)
        db.exec("ALTER TABLE words ADD COLUMN search_text TEXT");
    QList<std::pair<QString, QString>> filled;
    {
        sqlite::Statement missing =
            db.prepare("SELECT client_row_id, surface_unit, normalized_unit FROM words"
                       " WHERE search_text IS NULL");
        while (missing.step()) {
            filled.append(
                {missing.text("client_row_id"),
                 searchTextOf(missing.text("surface_unit"), missing.text("normalized_unit"))});
        }
    }
    {
        sqlite::Statement fill =
            db.prepare("UPDATE words SET search_text = ? WHERE client_row_id = ?");
        for (const auto& [id, text] : filled)
            fill.bindAll(text, id).run();
    }
    db.exec(kListingIndex);
    transaction.commit();
}

} // namespace

LocalStore::LocalStore(sqlite::Database db, DedupKey dedupKey,
                       std::unique_ptr<WalCheckpointer> checkpointer)
    : _db(std::move(db))
    , _dedupKey(std::move(dedupKey))
    , _checkpointer(std::move(checkpointer)) {}

LocalStore LocalStore::open(const QString& path, DedupKey dedupKey) {
    // A link would have the store make another program's file private and write into it;
    // the journal refuses links the same way.
    for (const QString& file : {path, path + QLatin1String("-wal"), path + QLatin1String("-shm")}) {
        if (QFileInfo(file).isSymLink()) {
            throw sqlite::Error(SQLITE_CANTOPEN_SYMLINK,
                                QStringLiteral("%1 is a symbolic link").arg(file));
        }
    }
    sqlite::Database db = sqlite::Database::open(path);
    // Before the first write: SQLite gives its log files the database file's mode.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        qWarning("Tarvelo: cannot make the local store owner-only: %s", qPrintable(path));
    // In WAL mode a commit only appends to the log, without waiting for the disk; the log is
    // copied back into the file on the checkpointer's thread. A power cut may lose the last
    // commits but leaves the file consistent.
    db.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    db.exec("PRAGMA foreign_keys = ON;");
    for (const char* statement : kSchema)
        db.exec(statement);
    addSearchText(db);
    db.exec("INSERT OR IGNORE INTO meta(key, value) VALUES('last_drained_seq', '0');"
            "INSERT OR IGNORE INTO meta(key, value) VALUES('schema_version', '1');");
    auto checkpointer = std::make_unique<WalCheckpointer>(path);
    db.onWalCommit([target = checkpointer.get()](int pages) { target->logGrew(pages); });
    return LocalStore(std::move(db), std::move(dedupKey), std::move(checkpointer));
}

void LocalStore::close() {
    _checkpointer.reset();
    _db.close();
}

sqlite::Database& LocalStore::db() {
    if (!_db.isOpen())
        throw sqlite::Error(SQLITE_MISUSE, QStringLiteral("the local store is closed"));
    return _db;
}

std::optional<QString> LocalStore::metaGet(const QString& key) {
    sqlite::Statement select = db().prepare("SELECT value FROM meta WHERE key = ?");
    select.bindAll(key);
    if (!select.step())
        return std::nullopt;
    return select.text("value");
}

void LocalStore::metaSet(const QString& key, const QString& value) {
    db().prepare("INSERT INTO meta(key, value) VALUES(?, ?)"
                 " ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bindAll(key, value)
        .run();
}

std::int64_t LocalStore::lastDrainedSeq() {
    const std::optional<QString> stored = metaGet(QStringLiteral("last_drained_seq"));
    bool ok = false;
    const qlonglong value = stored ? stored->toLongLong(&ok) : 0;
    return ok ? value : 0;
}

} // namespace tarvelo::local_store
