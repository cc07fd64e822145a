/*
 * Drives LocalStore's drain with journal entries and checks the rows, the watermark and the
 * callbacks that result. Tests add to a journal with save, drain it with drainJournal, then read
 * back through the store or through raw, a second connection to the same file. AppliedLog turns
 * the callback calls into one string, so that order, reuse of a word and newness are compared
 * together. The later tests recreate or shorten the journal: one drain reports the restart, and
 * the next one applies the entries.
 */
#include "tarvelo_local_store/src/sqlite_error.h"
#include "tarvelo_local_store/tests/store_fixture.h"

#include <sqlite3.h>

namespace tarvelo::local_store::testing {
namespace {

// What the callback was told, one "journalRow->word new|old" line per call, word rows
// named w1, w2, ... in the order they first appear.
class AppliedLog {
public:
    // The returned function points back at this log, so the log must outlive the drain it is given
    // to.
    OnApplied callback() {
        return [this](const QString& journalRowId, const QString& wordRowId, bool isNew) {
            // Lets a test compare text without knowing the word row ids. The size is taken before
            // the insert, so the first unseen id becomes w1, the second w2.
            if (!_names.contains(wordRowId))
                _names.insert(wordRowId, QStringLiteral("w%1").arg(_names.size() + 1));
            _lines.append(QStringLiteral("%1->%2 %3")
                              .arg(journalRowId, _names.value(wordRowId), isNew ? "new" : "old"));
        };
    }
    QString text() const { return _lines.join(QStringLiteral(", ")); }

private:
    QHash<QString, QString> _names;
    QStringList _lines;
};

using DrainTest = StoreTest;

TEST_F(DrainTest, AppliesNewEntriesOnceInSeqOrder) {
    // With the watermark at 3, entry 3 counts as drained already. The entries are handed over as
    // 5, 3, 4, so the expected 4 then 5 shows that drain sorts them itself.
    raw.exec("UPDATE meta SET value = '3' WHERE key = 'last_drained_seq'");
    const QList<JournalEntry> entries = {entry(5, QStringLiteral("five")),
                                         entry(3, QStringLiteral("three")),
                                         entry(4, QStringLiteral("four"))};
    AppliedLog log;
    EXPECT_EQ(store.drain(entries, store.journalCursor(), log.callback()).applied, 2);
    EXPECT_EQ(log.text(), QStringLiteral("ROW-4->w1 new, ROW-5->w2 new"));
    EXPECT_EQ(store.lastDrainedSeq(), 5);

    AppliedLog again;
    // The watermark is now 5 and the list still holds entry 5, so this is a plain repeat and not a
    // restarted journal.
    const DrainResult second = store.drain(entries, store.journalCursor(), again.callback());
    EXPECT_EQ(second.applied, 0);
    EXPECT_FALSE(second.journalRestarted);
    EXPECT_EQ(again.text(), QString());
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 2);
    EXPECT_EQ(store.lastDrainedSeq(), 5);
}

// Two journals that once wrote at the same time numbered their saves alike; every
// confirmed save is applied, once.
TEST_F(DrainTest, EntriesSharingANumberAreEachApplied) {
    const auto numbered = [&](std::int64_t seq, const char* unit) {
        JournalEntry e = entry(seq, QString::fromLatin1(unit));
        // Entries from the fixture carry ids that follow the number, such as ROW-4 for 4. Two
        // entries sharing a number would share an id as well, so the id is built from the unit
        // instead.
        e.clientRowId = QStringLiteral("ROW-") + QString::fromLatin1(unit);
        return e;
    };
    save({numbered(1, "apple"), numbered(1, "banana"), numbered(2, "cherry"),
          numbered(2, "damson")});
    AppliedLog log;
    EXPECT_EQ(drainJournal(log.callback()).applied, 4);
    EXPECT_EQ(log.text(), QStringLiteral("ROW-apple->w1 new, ROW-banana->w2 new, "
                                         "ROW-cherry->w3 new, ROW-damson->w4 new"));
    EXPECT_EQ(store.lastDrainedSeq(), 2);

    // The cursor stands at 1, one below the watermark, so cherry and damson, both numbered 2, come
    // back together with elder. Only elder may count: number 2 alone cannot tell what was applied,
    // the row ids have to.
    save({numbered(3, "elder")});
    AppliedLog next;
    EXPECT_EQ(drainJournal(next.callback()).applied, 1);
    // A new log starts its names again at w1, although this is the fifth word in the table.
    EXPECT_EQ(next.text(), QStringLiteral("ROW-elder->w1 new"));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 5);
}

TEST_F(DrainTest, EmptyAnswerWritesNothing) {
    EXPECT_EQ(drainJournal().applied, 0);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 0);
    EXPECT_EQ(meta(QStringLiteral("last_drained_seq")), QStringLiteral("0"));
}

TEST_F(DrainTest, NewWordRowHoldsTheEntry) {
    JournalEntry saved = entry(1, QStringLiteral("Ice Cream"));
    saved.source = QStringLiteral("selection");
    saved.contextText.reset();
    saved.contextLanguage.reset();
    // Both ends of the span go together, since an entry with only one of them fails validation.
    saved.spanStart.reset();
    saved.spanEnd.reset();
    save({saved});
    ASSERT_EQ(drainJournal().applied, 1);

    sqlite::Statement word = raw.prepare("SELECT * FROM words");
    ASSERT_TRUE(word.step());
    EXPECT_EQ(word.text("install_id"), QStringLiteral("INSTALL-1"));
    EXPECT_EQ(word.text("surface_unit"), QStringLiteral("Ice Cream"));
    // The key is lower-cased while the surface keeps the capture's own capitals.
    EXPECT_EQ(word.text("normalized_unit"), QStringLiteral("ice cream"));
    EXPECT_EQ(word.text("target_normalization_version"), QStringLiteral("client-v1"));
    EXPECT_EQ(word.integer("is_phrase"), 1);
    EXPECT_EQ(word.text("source"), QStringLiteral("selection"));
    // Both times are the entry's capture time, not the moment of the drain.
    EXPECT_EQ(word.integer("created_at"), 1000);
    EXPECT_EQ(word.integer("updated_at"), 1000);
    EXPECT_TRUE(word.isNull("deleted_at"));
    EXPECT_TRUE(word.isNull("server_word_id"));
    EXPECT_EQ(word.integer("sync_dirty"), 1);
    EXPECT_EQ(word.integer("claimed"), 0);
    EXPECT_EQ(word.text("claimed_account_id"), QString());

    // A context row is written even without a sentence.
    const QList<ContextRow> contexts = store.contextsFor(word.text("client_row_id"));
    ASSERT_EQ(contexts.size(), 1);
    EXPECT_EQ(contexts[0].clientRowId, QStringLiteral("ROW-1"));
    EXPECT_EQ(contexts[0].contextText, std::nullopt);
    EXPECT_EQ(contexts[0].spanStart, std::nullopt);
    EXPECT_EQ(contexts[0].createdAt, 1000);
}

TEST_F(DrainTest, SameUnitGetsOneWordAndAContextPerEntry) {
    AppliedLog log;
    save({entry(1, QStringLiteral("Hello")), entry(2, QStringLiteral("hello!"))});
    ASSERT_EQ(drainJournal(log.callback()).applied, 2);
    // "Hello" and "hello!" both reduce to the key "hello", so the second entry finds the first
    // one's word and adds only a context. The word keeps the spelling of the first capture.
    EXPECT_EQ(log.text(), QStringLiteral("ROW-1->w1 new, ROW-2->w1 old"));
    const QList<WordRow> words = store.activeWords();
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0].surfaceUnit, QStringLiteral("Hello"));
    EXPECT_EQ(words[0].contextCount, 2);
}

TEST_F(DrainTest, DeletedWordIsBroughtBackByANewCapture) {
    save({entry(1, QStringLiteral("cat"))});
    ASSERT_EQ(drainJournal().applied, 1);
    const QString id = store.activeWords().at(0).clientRowId;
    store.softDelete(id);
    // Clears the mark left by the earlier writes, so that the 1 read at the end can only come from
    // the second drain.
    raw.exec("UPDATE words SET sync_dirty = 0");

    AppliedLog log;
    save({entry(2, QStringLiteral("Cat"))});
    ASSERT_EQ(drainJournal(log.callback()).applied, 1);
    // The deleted row still holds the key "cat", so it is reused and reported as old rather than
    // new.
    EXPECT_EQ(log.text(), QStringLiteral("ROW-2->w1 old"));
    const QList<WordRow> words = store.activeWords();
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0].clientRowId, id);
    // Revival keeps the first capture's creation time of 1000 and takes the second capture's 2000
    // as the update time.
    EXPECT_EQ(words[0].createdAt, 1000);
    EXPECT_EQ(words[0].updatedAt, 2000);
    EXPECT_EQ(words[0].deletedAt, std::nullopt);
    EXPECT_EQ(count("SELECT sync_dirty AS n FROM words"), 1);
}

TEST_F(DrainTest, UnitWithoutKeyMovesTheWatermarkOnly) {
    AppliedLog log;
    save({entry(1, QStringLiteral("!!!"))});
    // "!!!" is all punctuation and reduces to an empty key, so there is no word to write and no
    // call to make. The entry still counts as applied and moves the watermark.
    EXPECT_EQ(drainJournal(log.callback()).applied, 1);
    EXPECT_EQ(log.text(), QString());
    EXPECT_EQ(store.lastDrainedSeq(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 0);
}

TEST_F(DrainTest, UnitClaimedByAnAccountGetsANewUnclaimedRow) {
    save({entry(1, QStringLiteral("dog"))});
    ASSERT_EQ(drainJournal().applied, 1);
    // Once claimed, the row no longer answers for new captures: the next "dog" gets a row of its
    // own.
    store.markClaimed({store.activeWords().at(0).clientRowId}, QStringLiteral("A"));
    AppliedLog log;
    save({entry(2, QStringLiteral("dog"))});
    ASSERT_EQ(drainJournal(log.callback()).applied, 1);
    EXPECT_EQ(log.text(), QStringLiteral("ROW-2->w1 new"));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 2);
    // Of the two rows only the unclaimed one is listed, so activeWords leaves claimed words out.
    EXPECT_EQ(store.activeWords().size(), 1);
}

TEST_F(DrainTest, InvalidEntryRaisesBeforeAnythingIsWritten) {
    JournalEntry bad = entry(2, QStringLiteral("b"));
    bad.spanEnd.reset();
    // The valid entry stands first, so finding no words afterwards shows that one bad entry
    // refuses the whole batch and not just itself.
    save({entry(1, QStringLiteral("a")), bad});
    EXPECT_THROW(drainJournal(), ArgumentError);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 0);
    EXPECT_EQ(store.lastDrainedSeq(), 0);
}

TEST_F(DrainTest, FailureMidBatchLeavesNothingOfIt) {
    save({entry(1, QStringLiteral("one"))});
    ASSERT_EQ(drainJournal().applied, 1);
    // RAISE(ABORT) undoes only the statement that fired the trigger. Entries 2 and 3 therefore
    // disappear only if drain rolls back its own transaction around the batch.
    raw.exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON words WHEN NEW.surface_unit = 'boom'"
             " BEGIN SELECT RAISE(ABORT, 'refused for the test'); END");
    AppliedLog log;
    // Entry 3 repeats the stored word "one", so the undone batch covers a context added to an old
    // word as well as a new word.
    save({entry(2, QStringLiteral("two")), entry(3, QStringLiteral("one")),
          entry(4, QStringLiteral("boom")), entry(5, QStringLiteral("five"))});
    try {
        drainJournal(log.callback());
        ADD_FAILURE() << "drained";
    } catch (const sqlite::Error& error) {
        // SQLite reports a trigger's abort with an extended constraint code; the primary code is
        // the part shared by the constraint failures.
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
        EXPECT_EQ(error.message(), QStringLiteral("refused for the test"));
    }
    // The calls made before the failure stand; the rows do not.
    EXPECT_EQ(log.text(), QStringLiteral("ROW-2->w1 new, ROW-3->w2 old"));
    // The watermark moves in the same transaction as the rows. Had it reached 3 or more here, the
    // retry below would pass over entries that were never kept.
    EXPECT_EQ(store.lastDrainedSeq(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 1);

    // The store stays usable: the same batch goes in once the cause is gone.
    raw.exec("DROP TRIGGER refuse_boom");
    EXPECT_EQ(drainJournal().applied, 4);
    EXPECT_EQ(store.lastDrainedSeq(), 5);
}

TEST_F(DrainTest, CursorAsksAgainForTheEntryAtTheWatermark) {
    EXPECT_EQ(store.journalCursor(), 0);
    save({entry(1, QStringLiteral("a")), entry(2, QStringLiteral("b"))});
    ASSERT_EQ(drainJournal().applied, 2);
    // The cursor is the watermark minus one, and 0 while nothing is drained: watermark 2 gives 1,
    // watermark 3 gives 2. Asking for one known entry again is what makes a recreated journal
    // noticeable, as that entry is then absent or has another id.
    EXPECT_EQ(store.journalCursor(), 1);
    // The entry at the watermark comes back with the new one and is skipped.
    save({entry(3, QStringLiteral("c"))});
    AppliedLog log;
    EXPECT_EQ(drainJournal(log.callback()).applied, 1);
    EXPECT_EQ(log.text(), QStringLiteral("ROW-3->w1 new"));
    EXPECT_EQ(store.journalCursor(), 2);
}

TEST_F(DrainTest, RestartedJournalIsDrainedFromTheStart) {
    save({entry(1, QStringLiteral("a")), entry(2, QStringLiteral("b")),
          entry(3, QStringLiteral("c"))});
    ASSERT_EQ(drainJournal().applied, 3);
    // The cases run in order on one store. For the first the watermark is 3 and the journal has
    // one entry, so nothing comes back after cursor 2. For the second the watermark is 1 from
    // NEW-1, and number 1 comes back as OTHER-1.
    struct Case {
        const char* name;
        QList<JournalEntry> newJournal; // the whole recreated journal, numbered from 1
    } cases[] = {
        {"shorter than the watermark", {entry(1, QStringLiteral("x"), QStringLiteral("NEW-1"))}},
        {"grown past the watermark",
         {entry(1, QStringLiteral("x"), QStringLiteral("OTHER-1")),
          entry(2, QStringLiteral("y"), QStringLiteral("OTHER-2")),
          entry(3, QStringLiteral("z"), QStringLiteral("OTHER-3")),
          entry(4, QStringLiteral("v"), QStringLiteral("OTHER-4"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal = c.newJournal;
        // The first drain only resets the position. Its answer was asked from the old cursor and
        // may lack the journal's earlier entries, so applying it could lose saves.
        const DrainResult first = drainJournal();
        EXPECT_TRUE(first.journalRestarted);
        EXPECT_EQ(first.applied, 0);
        EXPECT_EQ(store.journalCursor(), 0);

        AppliedLog log;
        const DrainResult second = drainJournal(log.callback());
        EXPECT_FALSE(second.journalRestarted);
        EXPECT_EQ(second.applied, c.newJournal.size());
        EXPECT_EQ(store.lastDrainedSeq(), c.newJournal.last().seq);
        for (const JournalEntry& e : c.newJournal)
            EXPECT_TRUE(store.hasActiveWord(e.surfaceUnit, QStringLiteral("en")))
                << e.surfaceUnit.toStdString();
        // Once caught up, the restarted journal drains like any other.
        const DrainResult third = drainJournal();
        EXPECT_FALSE(third.journalRestarted);
        EXPECT_EQ(third.applied, 0);
    }
    // Contexts from the old journals stay beside the new ones. "x" was captured as NEW-1 and as
    // OTHER-1, which are different row ids, so it counts twice.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 3 + 1 + 4);
}

TEST_F(DrainTest, AnswerAskedBeforeARestartWasSeenIsRefused) {
    save({entry(1, QStringLiteral("a")), entry(2, QStringLiteral("b"))});
    ASSERT_EQ(drainJournal().applied, 2);
    // The watermark is 2, so this is 1; the restart found next puts the store's cursor back to 0.
    const std::int64_t staleCursor = store.journalCursor();
    // A drain finds the journal recreated; an answer asked earlier arrives afterwards.
    ASSERT_TRUE(store.drain({}, staleCursor).journalRestarted);
    const DrainResult late =
        store.drain({entry(2, QStringLiteral("q"), QStringLiteral("NEW-2"))}, staleCursor);
    EXPECT_TRUE(late.journalRestarted);
    EXPECT_EQ(late.applied, 0);
    EXPECT_FALSE(store.hasActiveWord(QStringLiteral("q"), QStringLiteral("en")));
}

TEST_F(DrainTest, ReplayedJournalDoesNotBringBackDeletedWords) {
    save({entry(1, QStringLiteral("a")), entry(2, QStringLiteral("b"))});
    ASSERT_EQ(drainJournal().applied, 2);
    store.softDelete(store.activeWords().at(0).clientRowId); // "b", the newest
    // The journal file comes back from a backup without its last entry.
    journal.removeLast();
    // Only entry 1 is left, so nothing comes back after cursor 1 and the journal counts as
    // restarted.
    ASSERT_TRUE(drainJournal().journalRestarted);
    AppliedLog log;
    // ROW-1 is already stored: its replay counts as applied and moves the watermark, but makes no
    // call and adds no row.
    EXPECT_EQ(drainJournal(log.callback()).applied, 1);
    EXPECT_EQ(log.text(), QString());
    EXPECT_TRUE(store.hasActiveWord(QStringLiteral("a"), QStringLiteral("en")));
    EXPECT_FALSE(store.hasActiveWord(QStringLiteral("b"), QStringLiteral("en")));
    // Still one context per original save; the soft-deleted word keeps its own.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 2);
}

} // namespace
} // namespace tarvelo::local_store::testing
