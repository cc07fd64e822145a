/*
 * Checks what LocalStore finds and leaves on disk: schema and seeds, file permissions, the change
 * to write-ahead logging, survival of a process that ends mid-write, checkpointing, constraints,
 * and refusal of files it must not open. Most tests use the fixture's store together with raw, a
 * second connection to the same file, which shows what was really committed. Tests that replace
 * the file's state first close the connections in the way and then open the store again. The last
 * test covers uuidV4 alone.
 */
#include "tarvelo_local_store/src/sqlite_error.h"
#include "tarvelo_local_store/src/uuid.h"
#include "tarvelo_local_store/src/wal_checkpointer.h"
#include "tarvelo_local_store/tests/store_fixture.h"
#include "tests/support/async_wait.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo::local_store::testing {
namespace {

using OpenTest = StoreTest;

TEST_F(OpenTest, FreshFileHasTheSchemaAndTheSeeds) {
    // Leaves out names starting with sqlite_, which SQLite reserves for its own objects, such as
    // the automatic indexes behind primary keys.
    sqlite::Statement objects =
        raw.prepare("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"
                    " ORDER BY type, name");
    QStringList names;
    while (objects.step())
        names.append(objects.text("type") + QLatin1Char(' ') + objects.text("name"));
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("index idx_contexts_word,index idx_words_active,index idx_words_dedup,"
                             "index idx_words_listing,"
                             "table meta,table metric_buffer,table owed_claims,table word_contexts,"
                             "table word_explanations,table words"));
    EXPECT_EQ(meta(QStringLiteral("last_drained_seq")), QStringLiteral("0"));
    EXPECT_EQ(meta(QStringLiteral("schema_version")), QStringLiteral("1"));
    // The dropped-metric count has no seed, unlike the two values above.
    EXPECT_EQ(meta(QStringLiteral("metric_dropped")), std::nullopt);
    EXPECT_EQ(store.lastDrainedSeq(), 0);
}

QString pragma(sqlite::Database& db, const char* name) {
    sqlite::Statement select = db.prepare(std::string("PRAGMA ") + name);
    return select.step() ? select.text(name) : QString();
}

TEST_F(OpenTest, FileAndItsLogFilesAreOwnerOnly) {
    save({entry(1, QStringLiteral("cat"))});
    // A write first, so that the log and its shared-memory file exist beside the database while
    // the connections are open.
    drainJournal();
    for (const QString& file :
         {path(), path() + QStringLiteral("-wal"), path() + QStringLiteral("-shm")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        // The low byte of Qt's permission flags holds the group and other bits, so an empty result
        // means that nobody but the owner has access.
        EXPECT_EQ(QFileInfo(file).permissions() & QFile::Permissions(0x00FF), QFile::Permissions());
    }
}

TEST_F(OpenTest, AFileInTheRollbackJournalConvertsAndKeepsItsRows) {
    save({entry(1, QStringLiteral("cat"))});
    ASSERT_EQ(drainJournal().applied, 1);
    // A database can leave WAL mode only while no other connection uses it, so the store goes
    // first and raw makes the change.
    store.close();
    // As an earlier version of the app left it.
    raw.exec("PRAGMA journal_mode = DELETE");
    ASSERT_EQ(pragma(raw, "journal_mode"), QStringLiteral("delete"));
    raw.close();
    // With raw closed too, no log is left, and the one the store needs next has to come from its
    // own conversion.
    ASSERT_FALSE(QFileInfo::exists(path() + QStringLiteral("-wal")));

    store = LocalStore::open(path());
    raw = sqlite::Database::open(path());
    // WAL mode is recorded in the file itself, so a newly opened raw connection sees what the
    // store set.
    EXPECT_EQ(pragma(raw, "journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(store.activeWords().size(), 1);
    EXPECT_EQ(store.lastDrainedSeq(), 1);
}

// Drains the host's answer after the store's cursor holding the entries up to `last`, each
// of its own word, their sentences padded by `contextChars`.
DrainResult drainThrough(LocalStore& store, std::int64_t last, int contextChars,
                         const OnApplied& onApplied = {}) {
    const std::int64_t cursor = store.journalCursor();
    QList<JournalEntry> answer;
    // The cursor is one below the watermark, so a later call starts with an entry already drained:
    // after 500 the answer runs from 500 to 1000, 501 entries of which 500 are new. Leaving that
    // first one out would look like a restarted journal.
    for (std::int64_t seq = cursor + 1; seq <= last; ++seq) {
        JournalEntry e;
        e.seq = seq;
        e.clientRowId = QStringLiteral("ROW-%1").arg(seq);
        e.installId = QStringLiteral("INSTALL-1");
        e.surfaceUnit = QStringLiteral("word%1").arg(seq);
        e.targetLanguage = QStringLiteral("en");
        e.contextText = e.surfaceUnit + QStringLiteral(" in a sentence.") +
                        QString(contextChars, QLatin1Char('x'));
        e.contextLanguage = QStringLiteral("en");
        e.spanStart = 0;
        e.spanEnd = e.surfaceUnit.size();
        e.source = QStringLiteral("ocr");
        e.capturedAt = 1000 * seq;
        answer.append(e);
    }
    return store.drain(answer, cursor, onApplied);
}

TEST_F(OpenTest, AWriterEndingMidDrainLeavesItsCommittedPagesWhole) {
    // SQLite connections must not be carried across a fork, and fork copies only the calling
    // thread. Both are closed first, and the child opens a store of its own.
    store.close();
    raw.close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LocalStore writer = LocalStore::open(path());
        // This batch commits. The next one is cut off at its 250th callback, inside the
        // transaction.
        drainThrough(writer, 500, 2000);
        drainThrough(writer, 1000, 2000, [](const QString&, const QString&, bool) {
            static int applied = 0;
            if (++applied == 250)
                _exit(0);
        });
        // Reached only if the second drain returned, which the parent then reports through the
        // exit status.
        _exit(1);
    }
    int status = 0;
    // Waiting here also makes sure the child has let go of the file before the parent opens it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child did not stop inside the second drain";

    store = LocalStore::open(path());
    raw = sqlite::Database::open(path());
    EXPECT_EQ(pragma(raw, "integrity_check"), QStringLiteral("ok"));
    // Exactly the first batch: none of the 250 entries already handled in the second drain may
    // show.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 500);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 500);
    EXPECT_EQ(store.lastDrainedSeq(), 500);
}

TEST_F(OpenTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsOpen) {
    const qint64 before = QFileInfo(path()).size();
    const qint64 pageSize = count("SELECT page_size AS n FROM pragma_page_size");
    // Well past the pages after which the log is checkpointed: a page of text per entry.
    const int written = 3 * WalCheckpointer::kCheckpointPages;
    // Each sentence is padded by a full page, so 3000 entries write at least 3000 pages, three
    // times the checkpoint threshold. Batches of 100 keep the commits frequent, as the log's
    // length is reported after a commit.
    for (int last = 100; last <= written; last += 100)
        ASSERT_EQ(drainThrough(store, last, int(pageSize)).applied, 100);
    // The copying happens on another thread, so the size is polled. The file must grow by more
    // than 1000 pages, which the log alone would not cause.
    EXPECT_TRUE(tarvelo::testing::waitUntil([&] {
        return QFileInfo(path()).size() > before + WalCheckpointer::kCheckpointPages * pageSize;
    })) << "the file stayed at "
        << QFileInfo(path()).size() << " bytes";
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), written);
    EXPECT_EQ(pragma(raw, "integrity_check"), QStringLiteral("ok"));
}

TEST_F(OpenTest, ReopeningKeepsStoredValues) {
    struct Case {
        const char* name;
        const char* stored;
        std::int64_t read;
    } cases[] = {{"number", "42", 42}, {"not a number", "x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.close();
        raw.prepare("UPDATE meta SET value = ? WHERE key = 'last_drained_seq'")
            .bindAll(QString::fromLatin1(c.stored))
            .run();
        // Opening must not seed over a value that exists, even one that is no number: "x" stays in
        // the table and merely reads as 0.
        store = LocalStore::open(path());
        EXPECT_EQ(meta(QStringLiteral("last_drained_seq")), QString::fromLatin1(c.stored));
        EXPECT_EQ(store.lastDrainedSeq(), c.read);
    }
    // Deleted while the store is open, and the next read already answers 0, so the watermark comes
    // from the table and not from a remembered copy.
    raw.exec("DELETE FROM meta WHERE key = 'last_drained_seq'");
    EXPECT_EQ(store.lastDrainedSeq(), 0);
}

// Inserts through the raw connection, answering the primary SQLite code (SQLITE_OK when
// the row went in).
int insertWord(sqlite::Database& db, const char* id, const char* unit, const char* key, int claimed,
               const char* account) {
    try {
        // The columns not named here take their schema defaults. The primary code in the handler
        // below drops SQLite's extended part, so uniqueness and check failures both answer
        // SQLITE_CONSTRAINT.
        db.prepare("INSERT INTO words(client_row_id, install_id, target_language, surface_unit,"
                   " normalized_unit, target_normalization_version, source, created_at,"
                   " updated_at, claimed, claimed_account_id)"
                   " VALUES(?, 'I', 'en', ?, ?, 'client-v1', 'ocr', 1, 1, ?, ?)")
            .bindAll(QString::fromLatin1(id), QString::fromLatin1(unit), QString::fromLatin1(key),
                     claimed, QString::fromLatin1(account))
            .run();
        return SQLITE_OK;
    } catch (const sqlite::Error& error) {
        return error.primaryCode();
    }
}

int insertContext(sqlite::Database& db, const char* id, std::optional<std::int64_t> start,
                  std::optional<std::int64_t> end) {
    try {
        // The context always belongs to word w1, which must exist already when foreign keys are
        // enforced.
        db.prepare("INSERT INTO word_contexts(client_row_id, word_client_row_id, span_start,"
                   " span_end, created_at) VALUES(?, 'w1', ?, ?, 1)")
            .bindAll(QString::fromLatin1(id), start, end)
            .run();
        return SQLITE_OK;
    } catch (const sqlite::Error& error) {
        return error.primaryCode();
    }
}

TEST_F(OpenTest, ConstraintsGuardTheRows) {
    // Foreign keys are switched per connection, so raw has to ask for them itself.
    raw.exec("PRAGMA foreign_keys = ON");
    ASSERT_EQ(insertWord(raw, "w1", "Hello", "hello", 0, ""), SQLITE_OK);
    // The rows build on each other: w5 is refused only because w3 already holds "hello" for
    // account A. One key may have one unclaimed row and one row per account.
    struct WordCase {
        const char* name;
        const char* id;
        const char* unit;
        const char* key;
        int claimed;
        const char* account;
        int code;
    } words[] = {
        {"second unclaimed row of a key", "w2", "hello", "hello", 0, "", SQLITE_CONSTRAINT},
        {"claimed row beside the unclaimed one", "w3", "hello", "hello", 1, "A", SQLITE_OK},
        {"claimed by another account", "w4", "hello", "hello", 1, "B", SQLITE_OK},
        {"claimed twice by one account", "w5", "hello", "hello", 1, "A", SQLITE_CONSTRAINT},
        {"empty surface", "w6", "", "x", 0, "", SQLITE_CONSTRAINT},
        {"empty key", "w7", "x", "", 0, "", SQLITE_CONSTRAINT},
    };
    for (const WordCase& c : words) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(insertWord(raw, c.id, c.unit, c.key, c.claimed, c.account), c.code);
    }
    // A span has both ends or neither, with 0 <= start <= end; equal ends are allowed.
    struct ContextCase {
        const char* name;
        std::optional<std::int64_t> start;
        std::optional<std::int64_t> end;
        int code;
    } contexts[] = {
        {"no span", std::nullopt, std::nullopt, SQLITE_OK},
        {"span", 3, 5, SQLITE_OK},
        {"empty span", 3, 3, SQLITE_OK},
        {"start without end", 3, std::nullopt, SQLITE_CONSTRAINT},
        {"negative start", -1, 2, SQLITE_CONSTRAINT},
        {"end before start", 4, 3, SQLITE_CONSTRAINT},
    };
    int next = 0;
    for (const ContextCase& c : contexts) {
        SCOPED_TRACE(c.name);
        // A fresh id per case, c1, c2 and so on, so a refusal cannot come from a repeated key.
        const QByteArray id = QByteArray("c") + QByteArray::number(++next);
        EXPECT_EQ(insertContext(raw, id.constData(), c.start, c.end), c.code);
    }
}

TEST_F(OpenTest, DeletingAWordDeletesItsContexts) {
    save({entry(1, QStringLiteral("cat")), entry(2, QStringLiteral("cat"))});
    ASSERT_EQ(drainJournal().applied, 2);
    ASSERT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 2);
    // The store's own connection enforces the foreign keys; a raw one would not.
    store.markClaimed({store.activeWords().at(0).clientRowId}, QStringLiteral("A"));
    save({entry(3, QStringLiteral("cat"))});
    ASSERT_EQ(drainJournal().applied, 1);
    // Account A already holds "cat", so the second row cannot be claimed beside it and one of the
    // two is deleted. The first had two contexts and the second one: two left means the newer row
    // went and took its context along.
    store.markClaimed({store.activeWords().at(0).clientRowId}, QStringLiteral("A"));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 2);
}

TEST_F(OpenTest, ClosedStoreRefusesEveryCall) {
    store.close();
    // Closing twice is allowed and does nothing more.
    store.close();
    // Several arguments leave nothing to do, such as the unit "!!!" with its empty key or an empty
    // list to claim. They must still raise, so the check for a closed store has to come before any
    // early return.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"lastDrainedSeq", [&] { store.lastDrainedSeq(); }},
        {"journalCursor", [&] { store.journalCursor(); }},
        {"drain", [&] { store.drain({}, 0); }},
        {"activeWords", [&] { store.activeWords(); }},
        {"hasActiveWord",
         [&] { store.hasActiveWord(QStringLiteral("!!!"), QStringLiteral("en")); }},
        {"contextsFor", [&] { store.contextsFor(QStringLiteral("w")); }},
        {"softDelete", [&] { store.softDelete(QStringLiteral("w")); }},
        {"restore", [&] { store.restore(QStringLiteral("w")); }},
        {"markClaimed", [&] { store.markClaimed({}, QStringLiteral("A")); }},
        {"putExplanation",
         [&] {
             store.putExplanation(QStringLiteral("en"), 1, {}, {}, {}, QStringLiteral("cat"),
                                  QStringLiteral("en"));
         }},
        {"getExplanation",
         [&] {
             store.getExplanation(QStringLiteral("en"), QStringLiteral("!!!"),
                                  QStringLiteral("en"));
         }},
        {"enqueueMetric", [&] { store.enqueueMetric(QStringLiteral("{}"), 1); }},
        {"metricBatch", [&] { store.metricBatch(50); }},
        {"deleteMetricsThrough", [&] { store.deleteMetricsThrough(1); }},
        {"metricBufferCount", [&] { store.metricBufferCount(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const sqlite::Error& error) {
            EXPECT_EQ(error.code(), SQLITE_MISUSE);
            EXPECT_EQ(error.message(), QStringLiteral("the local store is closed"));
        }
    }
}

TEST(OpenFailure, UnopenableFileRaisesSqlitesError) {
    QTemporaryDir folder;
    const QString notADatabase = folder.filePath(QStringLiteral("local-store.db"));
    QFile file(notADatabase);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A full block of the letter x lacks the header SQLite looks for. The store must report that
    // and not start a new database over it.
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        LocalStore::open(notADatabase);
        ADD_FAILURE() << "opened";
    } catch (const sqlite::Error& error) {
        EXPECT_EQ(error.code(), SQLITE_NOTADB);
        EXPECT_FALSE(error.message().isEmpty());
    }
    // SQLite creates a missing file but not a missing folder.
    EXPECT_THROW(LocalStore::open(folder.filePath(QStringLiteral("missing/local-store.db"))),
                 sqlite::Error);
}

TEST(OpenFailure, AStoreFileThatIsALinkIsRefusedAndItsTargetLeftAlone) {
    QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("other.db"));
    {
        sqlite::Database db = sqlite::Database::open(other);
        db.exec("CREATE TABLE theirs(x)");
    }
    const QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(other, shared));
    const QString store = folder.filePath(QStringLiteral("local-store.db"));
    // Both the database and its log are tried as the link, since writing through either would
    // reach the other file.
    for (const QString& link : {store, store + QStringLiteral("-wal")}) {
        SCOPED_TRACE(link.toStdString());
        // Removing a link takes away the link and not its target, so each round starts with
        // neither name present.
        QFile::remove(store);
        QFile::remove(store + QStringLiteral("-wal"));
        ASSERT_TRUE(QFile::link(other, link));
        try {
            LocalStore::open(store);
            ADD_FAILURE() << "opened";
        } catch (const sqlite::Error& error) {
            EXPECT_EQ(error.code(), SQLITE_CANTOPEN_SYMLINK);
            EXPECT_TRUE(error.message().contains(QStringLiteral("symbolic link")));
        }
    }
    // Restricting the store's file to its owner would follow a link, so the refusal has to come
    // before that step.
    EXPECT_TRUE(QFileInfo(other).permissions() & QFile::ReadOther)
        << "the other file was made private";
    sqlite::Database db = sqlite::Database::open(other);
    sqlite::Statement tables = db.prepare("SELECT COUNT(*) AS n FROM sqlite_master");
    ASSERT_TRUE(tables.step());
    // The single entry is the table created above.
    EXPECT_EQ(tables.integer("n"), 1) << "the store wrote its tables into the other file";
}

TEST(Uuid, IsARandomVersionFourUuidInLowerCase) {
    // The fixed 4 is the version, and the 8, 9, a or b that opens the fourth group carries the
    // variant bits; the other digits are free.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString id = uuidV4();
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 500);
}

} // namespace
} // namespace tarvelo::local_store::testing
