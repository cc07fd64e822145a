#pragma once

#include "tarvelo_local_store/src/local_store.h"
#include "tarvelo_local_store/src/sqlite_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvelo::local_store::testing {

// A store on a real file in a fresh folder, with a second connection to the same file for
// looking at (or tampering with) what the store wrote.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.isValid());
        store = LocalStore::open(path());
        raw = sqlite::Database::open(path());
    }

    QString path() const { return _folder.filePath(QString::fromLatin1(kDatabaseFileName)); }

    std::int64_t count(const char* sql) {
        sqlite::Statement select = raw.prepare(sql);
        select.step();
        return select.integer("n");
    }

    std::optional<QString> meta(const QString& key) {
        sqlite::Statement select = raw.prepare("SELECT value FROM meta WHERE key = ?");
        select.bindAll(key);
        return select.step() ? std::optional(select.text("value")) : std::nullopt;
    }

    // A valid journal entry; tests change what they need.
    static JournalEntry entry(std::int64_t seq, const QString& unit, const QString& rowId = {}) {
        JournalEntry e;
        e.seq = seq;
        e.clientRowId = rowId.isEmpty() ? QStringLiteral("ROW-%1").arg(seq) : rowId;
        e.installId = QStringLiteral("INSTALL-1");
        e.surfaceUnit = unit;
        e.targetLanguage = QStringLiteral("en");
        e.contextText = QStringLiteral("A sentence with %1 in it.").arg(unit);
        e.contextLanguage = QStringLiteral("en");
        e.spanStart = 16;
        e.spanEnd = 16 + unit.size();
        e.source = QStringLiteral("ocr");
        e.capturedAt = 1000 * seq;
        return e;
    }

    // Saves to the stand-in host journal.
    void save(const QList<JournalEntry>& entries) { journal.append(entries); }

    // Drains as the capture repository does: asks the journal for the entries after the
    // store's cursor and drains that answer.
    DrainResult drainJournal(const OnApplied& onApplied = {}) {
        const std::int64_t cursor = store.journalCursor();
        QList<JournalEntry> answer;
        for (const JournalEntry& e : journal) {
            if (e.seq > cursor)
                answer.append(e);
        }
        return store.drain(answer, cursor, onApplied);
    }

private:
    QTemporaryDir _folder; // outlives both connections

protected:
    LocalStore store;
    sqlite::Database raw;
    QList<JournalEntry> journal;
};

} // namespace tarvelo::local_store::testing
