/*
 * Turns exported words into the bytes of an Anki .apkg package. The build creates a SQLite
 * collection in a temporary folder, fills in one collection row plus a note and a card for each
 * word, closes the database, wraps the file into a package and reads that back into memory. The
 * folder is removed before the bytes are returned. Problems with the folders or with reading the
 * files are thrown as AnkiDeckError, while a failed cleanup is only logged.
 */
#include "tarvelo_app_core/src/anki/anki_deck_builder.h"

#include "platform/app_paths/app_paths.h"
#include "platform/app_paths/private_files.h"
#include "tarvelo_app_core/src/anki/anki_collection_config.h"
#include "tarvelo_app_core/src/anki/anki_deck_error.h"
#include "tarvelo_app_core/src/anki/anki_note_text.h"
#include "tarvelo_app_core/src/anki/anki_package.h"
#include "tarvelo_local_store/src/sqlite_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <optional>

namespace tarvelo::app_core::anki {

namespace {

using local_store::sqlite::Database;
using local_store::sqlite::Transaction;

// sfld is declared integer but receives the word; SQLite column types are only a preference, so
// ordinary text is stored as it is. revlog and graves stay empty, as the exported cards have no
// review history, but they belong to the layout.
const char* const kSchema = R"sql(
create table col (id integer primary key, crt integer not null, mod integer not null,
  scm integer not null, ver integer not null, dty integer not null, usn integer not null,
  ls integer not null, conf text not null, models text not null, decks text not null,
  dconf text not null, tags text not null);
create table notes (id integer primary key, guid text not null, mid integer not null,
  mod integer not null, usn integer not null, tags text not null, flds text not null,
  sfld integer not null, csum integer not null, flags integer not null, data text not null);
create table cards (id integer primary key, nid integer not null, did integer not null,
  ord integer not null, mod integer not null, usn integer not null, type integer not null,
  queue integer not null, due integer not null, ivl integer not null, factor integer not null,
  reps integer not null, lapses integer not null, left integer not null, odue integer not null,
  odid integer not null, flags integer not null, data text not null);
create table revlog (id integer primary key, cid integer not null, usn integer not null,
  ease integer not null, ivl integer not null, lastIvl integer not null, factor integer not null,
  time integer not null, type integer not null);
create table graves (usn integer not null, oid integer not null, type integer not null);
create index ix_notes_usn on notes (usn);
create index ix_cards_usn on cards (usn);
create index ix_revlog_usn on revlog (usn);
create index ix_cards_nid on cards (nid);
create index ix_cards_sched on cards (did, queue, due);
create index ix_revlog_cid on revlog (cid);
create index ix_notes_csum on notes (csum);
)sql";

// Rounds down also for times before 1970, where C++ division rounds toward zero. 1999 gives 1;
// -1500 first gives -1 with remainder -500 and becomes -2; -2000 has no remainder and stays -2.
std::int64_t floorSeconds(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    if (ms % 1000 < 0)
        --seconds;
    return seconds;
}

// The values are bound by position and must follow the column list. crt is a fixed time in
// seconds, while mod and scm are milliseconds cut to the whole second: an export at 1700000000123
// stores 1700000000000.
void insertCollectionRow(Database& db, std::int64_t nowSec) {
    db.prepare("insert into col (id, crt, mod, scm, ver, dty, usn, ls, conf, models, decks, "
               "dconf, tags) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(std::int64_t{1}, kCollectionCreated, nowSec * 1000, nowSec * 1000, kSchemaVersion,
                 0, 0, 0, QString::fromStdString(collectionConf()),
                 QString::fromStdString(collectionNoteTypes(nowSec)),
                 QString::fromStdString(collectionDecks(nowSec)),
                 QString::fromStdString(collectionDeckOptions()), QStringLiteral("{}"))
        .run();
}

void insertNotesAndCards(Database& db, std::span<const api::ExportRow> rows, bool attribution,
                         std::int64_t nowMs, std::int64_t nowSec) {
    // Both statements are prepared once and bound again for each row.
    auto note = db.prepare("insert into notes (id, guid, mid, mod, usn, tags, flds, sfld, csum, "
                           "flags, data) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto card = db.prepare("insert into cards (id, nid, did, ord, mod, usn, type, queue, due, "
                           "ivl, factor, reps, lapses, left, odue, odid, flags, data) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Stands between the values in flds. Their order of word, definition, context has to match the
    // field positions of the note type.
    const QString separator(QChar(0x1F));
    const QString empty;
    // One transaction around all rows spares SQLite a commit for every insert, and the commit
    // comes only after the last row.
    Transaction transaction(db);
    std::int64_t i = 0;
    for (const api::ExportRow& row : rows) {
        // Each row takes two consecutive numbers, the even offset for the note and the next one
        // for its card. With nowMs 1000 the first row gets 1000 and 1001, the second 1002 and
        // 1003, so ids stay distinct even for identical rows.
        const std::int64_t noteId = nowMs + 2 * i;
        const QString fields = escapeField(row.word) + separator + escapeField(row.definition) +
                               separator + escapeField(row.context);
        // flds holds the escaped texts, whereas the sort field and the checksum are taken from the
        // unescaped word.
        note.bindAll(noteId, noteGuid(row), kNoteTypeId, nowSec, -1, tagString(row, attribution),
                     fields, row.word, std::int64_t{fieldChecksum(row.word)}, 0, empty)
            .run();
        // Type and queue 0 make it a new card. due is its place among the new cards, counted from
        // 1, so they keep the order of the rows.
        card.bindAll(noteId + 1, noteId, kDeckId, 0, nowSec, -1, 0, 0, i + 1, 0, 0, 0, 0, 0, 0, 0,
                     0, empty)
            .run();
        ++i;
    }
    transaction.commit();
}

// Throws when the file cannot be opened, with the path and the system's reason in the message. The
// file closes itself on return.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AnkiDeckError("cannot read " + path.toStdString() + ": " +
                            file.errorString().toStdString());
    return file.readAll();
}

} // namespace

QByteArray AnkiDeckBuilder::build(std::span<const api::ExportRow> rows, bool attribution,
                                  std::int64_t nowMs) const {
    const std::int64_t nowSec = floorSeconds(nowMs);
    // The user's own cache folder, never the shared temporary one: a build cut short by a
    // crash leaves the word list where only this user can read it.
    const QString workRoot = platform::app_paths::cacheFolder();
    // Checked before the path is used: with an empty root the folder template below would start at
    // the top of the file system.
    if (workRoot.isEmpty())
        throw AnkiDeckError("cannot write the deck package: no cache folder");
    // A returned text describes what went wrong; an empty optional means the folder is ready.
    if (const std::optional<QString> problem = platform::ensurePrivateFolder(workRoot))
        throw AnkiDeckError("cannot write the deck package: " + problem->toStdString());
    // A fresh folder with a random name, private to this user, so no one can plant or read
    // the files in it.
    QTemporaryDir folder(workRoot + QStringLiteral("/tarvelo_apkg_XXXXXX"));
    if (!folder.isValid())
        throw AnkiDeckError("cannot create a temporary folder: " +
                            folder.errorString().toStdString());

    const QString collectionPath = folder.filePath(QStringLiteral("collection.anki2"));
    {
        // The inner block ends the database's life before its file is read, so the package gets
        // the finished collection and no open handle hinders the removal of the folder.
        Database db = Database::open(collectionPath);
        // A throwaway file read back once closed: waiting for the disk buys nothing.
        db.exec("pragma synchronous = off");
        db.exec(kSchema);
        insertCollectionRow(db, nowSec);
        insertNotesAndCards(db, rows, attribution, nowMs, nowSec);
        db.close();
    }
    const QString packagePath = folder.filePath(QStringLiteral("tarvelo.apkg"));
    writePackage(packagePath, readFile(collectionPath), std::time_t(nowSec));
    // Has to be loaded before the folder is removed, since the package exists only in there.
    QByteArray package = readFile(packagePath);

    // A leftover folder does not spoil the result, which is already in memory, so this only warns.
    // If an exception leaves the function earlier, the destructor of QTemporaryDir tries the
    // removal instead.
    if (!folder.remove())
        qWarning("Tarvelo: could not remove the temporary folder %s",
                 qUtf8Printable(folder.path()));
    return package;
}

} // namespace tarvelo::app_core::anki
