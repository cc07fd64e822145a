/*
 * Exercises the saved words of the store: listing, search, lookups, soft delete, claims by
 * accounts and the deletion of an account's words. A word gets in through the journal: saveWord
 * appends an entry, drains it and returns the row's identifier, which the later calls take.
 * Results are read through the store or, for columns and deleted rows it does not list, through
 * the fixture's second connection, which also plants triggers and an older schema. Unless a test
 * gives a time, captures lie 1000 ms apart in journal order, so words saved later are newer.
 */
#include "tarvelo_local_store/src/sqlite_error.h"
#include "tarvelo_local_store/tests/store_fixture.h"

#include <QDateTime>

namespace tarvelo::local_store::testing {
namespace {

class WordsTest : public StoreTest {
protected:
    // Saves and drains one capture of `unit`; answers its word row's identifier.
    QString saveWord(const QString& unit, std::int64_t capturedAt = 0) {
        // Nothing is removed from the journal here, so its size plus one is the next free seq. A
        // repeated seq would not lie past the store's cursor, and drainJournal would leave the
        // entry out.
        JournalEntry e = entry(journal.size() + 1, unit);
        // Zero means no time was given and keeps the fixture's default of 1000 times the seq.
        if (capturedAt)
            e.capturedAt = capturedAt;
        save({e});
        QString wordId;
        // The callback writes to a local, so it has to run before drain returns. If the drain
        // applies nothing, the returned identifier is empty.
        drainJournal([&](const QString&, const QString& id, bool) { wordId = id; });
        return wordId;
    }

    QString activeUnits() {
        QStringList units;
        for (const WordRow& word : store.activeWords())
            units.append(word.surfaceUnit);
        return units.join(QLatin1Char(','));
    }
};

TEST_F(WordsTest, ActiveWordsAreNewestFirstWithTheirContextCounts) {
    // The three spellings normalize to the same "cat", so they share one row that keeps the first
    // spelling and counts three contexts.
    const QString cat = saveWord(QStringLiteral("cat"), 5000);
    saveWord(QStringLiteral("Cat"), 6000);
    saveWord(QStringLiteral("cat."), 7000);
    const QString dog = saveWord(QStringLiteral("dog"), 9000);
    const QString eel = saveWord(QStringLiteral("eel"), 9000);
    // The newest capture of all, so it would head the list if the deletion below were ignored.
    const QString gone = saveWord(QStringLiteral("fox"), 9500);
    store.softDelete(gone);

    const QList<WordRow> words = store.activeWords();
    ASSERT_EQ(words.size(), 3);
    // Captured at the same millisecond: the larger identifier first.
    const QString first = std::max(dog, eel);
    // The test does not assume which of the two identifiers is larger; it works out the expected
    // order from the values it got.
    EXPECT_EQ(words[0].clientRowId, first);
    EXPECT_EQ(words[1].clientRowId, first == dog ? eel : dog);
    EXPECT_EQ(words[2].toString(),
              QStringLiteral("WordRow(clientRowId: \"%1\", surfaceUnit: \"cat\", normalizedUnit: "
                             "\"cat\", targetLanguage: en, isPhrase: false, deletedAt: null, "
                             "claimed: false, contextCount: 3)")
                  .arg(cat));
    // The first capture's time stays. Those at 6000 and 7000 add contexts but do not make the word
    // newer.
    EXPECT_EQ(words[2].createdAt, 5000);
    EXPECT_EQ(words[2].targetNormalizationVersion, QStringLiteral("client-v1"));
}

TEST_F(WordsTest, SearchCountsAndPagesTheActiveWordsByTheirFoldedUnits) {
    const QString straße = saveWord(QStringLiteral("Straße"), 1000);
    const QString strand = saveWord(QStringLiteral("STRAND"), 2000);
    const QString crème = saveWord(QStringLiteral("Crème brûlée"), 3000);
    store.softDelete(saveWord(QStringLiteral("stray"), 4000));
    // The search texts are passed in already folded, so "stra" can find "STRAND" only if the store
    // compares it with a folded form of the unit. Expected identifiers are newest first: 3000,
    // 2000, 1000.
    const struct Case {
        const char* folded;
        QStringList ids;
    } cases[] = {
        {"", {crème, strand, straße}},
        {"stra", {strand, straße}},
        {"straß", {straße}},
        {"crème b", {crème}},
        // Case folds; accents and wildcards do not.
        {"creme", {}},
        {"%", {}},
        {"_", {}},
        {"stray", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folded);
        // The literals hold multibyte characters such as ß and è, which a Latin-1 conversion would
        // split into wrong ones.
        const QString folded = QString::fromUtf8(c.folded);
        // The count and the page come from separate calls that must apply the same filter, or a
        // caller paging by the count would run short or past the end.
        EXPECT_EQ(store.countActiveWords(folded), c.ids.size());
        QStringList ids;
        for (const WordRow& row : store.activeWords(folded, 0, 10))
            ids << row.clientRowId;
        EXPECT_EQ(ids, c.ids);
    }
    // Offset 1 and limit 1 on crème, strand, straße skip the first and stop after strand.
    const QList<WordRow> second = store.activeWords({}, 1, 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].clientRowId, strand);
    EXPECT_EQ(second[0].contextCount, 1);
}

TEST_F(WordsTest, AFileFromBeforeSearchFindsItsWordsOnceOpened) {
    const QString cat = saveWord(QStringLiteral("Cat"), 1000);
    store.close();
    // Puts the file back to the shape it had without search. The index goes first because SQLite
    // refuses to drop a column that an index still uses.
    raw.exec("DROP INDEX idx_words_listing; ALTER TABLE words DROP COLUMN search_text;");
    store = LocalStore::open(path());
    // Opening has to do more than add the column: it must also fill it for rows already there,
    // folded, or "ca" would not find "Cat".
    EXPECT_EQ(store.countActiveWords(QStringLiteral("ca")), 1);
    // value(0) gives a default row when the list is empty, so a miss fails the comparison instead
    // of reading out of range.
    EXPECT_EQ(store.activeWords(QStringLiteral("cat"), 0, 5).value(0).clientRowId, cat);
}

TEST_F(WordsTest, ContextsAreNewestFirst) {
    // The times run 5000, 8000, 6000, so neither the order of saving nor its reverse gives the
    // expected result.
    const QString cat = saveWord(QStringLiteral("cat"), 5000);
    saveWord(QStringLiteral("cat"), 8000);
    saveWord(QStringLiteral("cat"), 6000);
    const QList<ContextRow> contexts = store.contextsFor(cat);
    ASSERT_EQ(contexts.size(), 3);
    EXPECT_EQ(contexts[0].createdAt, 8000);
    EXPECT_EQ(contexts[1].createdAt, 6000);
    EXPECT_EQ(contexts[2].createdAt, 5000);
    // ROW-2 is the second capture, the one at 8000. "A sentence with " is 16 characters long and
    // "cat" adds 3, hence the half-open span [16, 19).
    EXPECT_EQ(contexts[0].toString(),
              QStringLiteral("ContextRow(clientRowId: ROW-2, wordClientRowId: %1, span: [16, 19), "
                             "contextLanguage: en)")
                  .arg(cat));
    EXPECT_EQ(contexts[0].contextText, QStringLiteral("A sentence with cat in it."));
    EXPECT_TRUE(store.contextsFor(QStringLiteral("no such word")).isEmpty());
}

TEST_F(WordsTest, AlreadySavedLookups) {
    saveWord(QStringLiteral("hello"));
    const QString deleted = saveWord(QStringLiteral("gone"));
    store.softDelete(deleted);
    const QString claimed = saveWord(QStringLiteral("mine"));
    store.markClaimed({claimed}, QStringLiteral("A"));

    // The lookup normalizes its unit first: " Hello! " meets the saved "hello", while "!!!" leaves
    // no key and is simply not found. A claimed word counts only for the account holding it, and
    // not when no account is given; an unclaimed one counts with or without an account.
    struct Case {
        const char* name;
        QString unit;
        QString language;
        std::optional<QString> account;
        bool saved;
    } cases[] = {
        {"same key", QStringLiteral(" Hello! "), QStringLiteral("en"), {}, true},
        {"other language", QStringLiteral("hello"), QStringLiteral("de"), {}, false},
        {"no key", QStringLiteral("!!!"), QStringLiteral("en"), {}, false},
        {"soft-deleted", QStringLiteral("gone"), QStringLiteral("en"), {}, false},
        {"claimed, no account", QStringLiteral("mine"), QStringLiteral("en"), {}, false},
        {"claimed, its account", QStringLiteral("mine"), QStringLiteral("en"), QStringLiteral("A"),
         true},
        {"claimed, other account", QStringLiteral("mine"), QStringLiteral("en"),
         QStringLiteral("B"), false},
        {"unclaimed, any account", QStringLiteral("hello"), QStringLiteral("en"),
         QStringLiteral("B"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.hasActiveWord(c.unit, c.language, c.account), c.saved);
    }
}

TEST_F(WordsTest, TheWordsKeptForAnAccountAreTheUnclaimedAndItsOwn) {
    saveWord(QStringLiteral("ant"), 1000);
    const QString mine = saveWord(QStringLiteral("bee"), 2000);
    const QString others = saveWord(QStringLiteral("cow"), 3000);
    // Claimed for A and then deleted, to show that belonging to the account is not enough to be
    // kept.
    const QString gone = saveWord(QStringLiteral("doe"), 4000);
    saveWord(QStringLiteral("elk"), 5000);
    store.markClaimed({mine, gone}, QStringLiteral("A"));
    store.markClaimed({others}, QStringLiteral("B"));
    store.softDelete(gone);

    const auto units = [&](const QString& account, int offset, int limit) {
        QStringList found;
        for (const WordRow& word : store.wordsKeptFor(account, offset, limit))
            found.append(word.surfaceUnit);
        return found.join(QLatin1Char(','));
    };
    // The three are ant and elk, which nobody claimed, and A's own bee. B's cow and the deleted
    // doe are left out.
    EXPECT_EQ(store.countWordsKeptFor(QStringLiteral("A")), 3);
    EXPECT_EQ(units(QStringLiteral("A"), 0, 10), QStringLiteral("elk,bee,ant"));
    // Paging counts only the words that pass the filter: the offset skips elk and lands on bee.
    // Counted over all rows, it would land on doe.
    EXPECT_EQ(units(QStringLiteral("A"), 1, 1), QStringLiteral("bee"));
    EXPECT_EQ(units(QStringLiteral("B"), 0, 10), QStringLiteral("elk,cow,ant"));
    // An account without claims still gets the unclaimed ant and elk.
    EXPECT_EQ(store.countWordsKeptFor(QStringLiteral("C")), 2);
}

TEST_F(WordsTest, SoftDeleteKeepsTheFirstTimeAndRestoreLeavesActiveWordsAlone) {
    const QString cat = saveWord(QStringLiteral("cat"));
    const std::int64_t before = QDateTime::currentMSecsSinceEpoch();
    store.softDelete(cat);
    // Plants values that a real deletion would not leave: 42 is far below the current time, and
    // the dirty flag is cleared. If the second delete wrote to the row, one of them would change.
    raw.exec("UPDATE words SET deleted_at = 42, sync_dirty = 0");
    store.softDelete(cat);
    EXPECT_EQ(count("SELECT deleted_at AS n FROM words"), 42);
    EXPECT_EQ(count("SELECT sync_dirty AS n FROM words"), 0);
    EXPECT_EQ(activeUnits(), QString());

    store.restore(cat);
    EXPECT_EQ(activeUnits(), QStringLiteral("cat"));
    EXPECT_EQ(count("SELECT sync_dirty AS n FROM words"), 1);
    // Clearing the flag again shows whether restoring an active word touches it; a needless write
    // would mark the row for sync.
    raw.exec("UPDATE words SET sync_dirty = 0");
    store.restore(cat);
    EXPECT_EQ(count("SELECT sync_dirty AS n FROM words"), 0);

    store.softDelete(cat);
    // The planted 42 must not survive the restore. A deletion after it counts as a first one and
    // takes the current time.
    EXPECT_GE(count("SELECT deleted_at AS n FROM words"), before);
    EXPECT_EQ(store.contextsFor(cat).size(), 1);
}

TEST_F(WordsTest, ClaimingMergesIntoTheAccountsExistingWord) {
    const QString y0 = saveWord(QStringLiteral("yak"));
    store.markClaimed({y0}, QStringLiteral("A"));
    const QString x = saveWord(QStringLiteral("xenon"));
    // The claimed yak is not reused for a new capture, so this makes a second, unclaimed row with
    // the same key, which the claim below has to merge into the first.
    const QString y = saveWord(QStringLiteral("yak"));
    store.softDelete(x);

    // One call mixes three cases: x is deleted yet still gets claimed and stays deleted, y gives
    // way to the account's existing yak, and the unknown identifier is passed over without an
    // error.
    store.markClaimed({x, y, QStringLiteral("unknown")}, QStringLiteral("A"));
    sqlite::Statement rows = raw.prepare("SELECT client_row_id, claimed, claimed_account_id, "
                                         "deleted_at FROM words ORDER BY created_at");
    QStringList state;
    while (rows.step()) {
        const QString id = rows.text("client_row_id");
        // Known identifiers are printed by short names so that the expected text can be fixed. Any
        // other row, such as a y that was not merged, would show up under its raw identifier and
        // fail the comparison.
        state.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(id == y0  ? QStringLiteral("y0")
                              : id == x ? QStringLiteral("x")
                                        : id)
                         .arg(rows.integer("claimed"))
                         .arg(rows.text("claimed_account_id"), rows.isNull("deleted_at")
                                                                   ? QStringLiteral("active")
                                                                   : QStringLiteral("deleted")));
    }
    EXPECT_EQ(state.join(QStringLiteral(", ")), QStringLiteral("y0 1 A active, x 1 A deleted"));
    EXPECT_TRUE(store.contextsFor(y).isEmpty());
    // The merge removes y and its context, and y0 still lists a single one.
    EXPECT_EQ(store.contextsFor(y0).size(), 1);

    // Already claimed: nothing happens, even for another account.
    store.markClaimed({x}, QStringLiteral("B"));
    // Still y0 and x: the call for B did not take x over.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words WHERE claimed_account_id = 'A'"), 2);
}

TEST_F(WordsTest, FailedClaimLeavesEveryRowAsItWas) {
    const QString a = saveWord(QStringLiteral("alpha"));
    const QString b = saveWord(QStringLiteral("beta"));
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open transaction
    // as it is. Alpha's claim, which the trigger lets through, is therefore undone only if the
    // store runs the whole call in one transaction and rolls it back.
    raw.exec("CREATE TRIGGER refuse_beta BEFORE UPDATE OF claimed ON words"
             " WHEN OLD.surface_unit = 'beta' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store.markClaimed({a, b}, QStringLiteral("A")), sqlite::Error);
    EXPECT_EQ(activeUnits(), QStringLiteral("beta,alpha"));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words WHERE claimed = 1"), 0);
}

TEST_F(WordsTest, DeletingAnAccountsWordsKeepsThoseNeverClaimed) {
    const QString mine = saveWord(QStringLiteral("apple"));
    const QString shared = saveWord(QStringLiteral("berry"));
    store.markClaimed({mine, shared}, QStringLiteral("A"));
    const QString others = saveWord(QStringLiteral("cherry"));
    store.markClaimed({others}, QStringLiteral("B"));
    // Saved here again after the claim: this computer's word, with the same explanation.
    saveWord(QStringLiteral("berry"));
    saveWord(QStringLiteral("damson"));
    const QList<LocalReading> readings{
        {QStringLiteral("/x/"), {}, {{{}, QStringLiteral("gloss")}}}};
    // Explanations are stored per normalized unit, not per word row, so both berry rows depend on
    // a single one.
    for (const char* unit : {"apple", "berry", "cherry", "damson"})
        store.putExplanation(QStringLiteral("en"), 1, std::nullopt, readings, QStringLiteral("s"),
                             QString::fromLatin1(unit), QStringLiteral("en"));

    // Counts apple and the claimed berry. The berry saved again is another row, unclaimed, and
    // stays.
    EXPECT_EQ(store.deleteAccountWords(QStringLiteral("A")), 2);

    // Each query must name its column v and yield text, because text() refuses integers. The first
    // one below joins the claimed number into a string for that reason.
    const auto column = [&](const char* sql) {
        QStringList values;
        for (sqlite::Statement rows = raw.prepare(sql); rows.step();)
            values.append(rows.text("v"));
        return values.join(QLatin1Char(','));
    };
    EXPECT_EQ(column("SELECT surface_unit || ' ' || claimed AS v FROM words ORDER BY v"),
              QStringLiteral("berry 0,cherry 1,damson 0"));
    EXPECT_EQ(column("SELECT w.surface_unit AS v FROM word_contexts c"
                     " JOIN words w ON w.client_row_id = c.word_client_row_id ORDER BY v"),
              QStringLiteral("berry,cherry,damson"));
    // The join above cannot show a context whose word is gone, so the table is also counted on its
    // own.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 3) << "no context left behind";
    // Apple's explanation goes because no word uses it any more, while berry's stays for the
    // unclaimed row.
    EXPECT_EQ(column("SELECT normalized_unit AS v FROM word_explanations ORDER BY v"),
              QStringLiteral("berry,cherry,damson"));
    EXPECT_EQ(store.deleteAccountWords(QStringLiteral("A")), 0);
}

TEST_F(WordsTest, OwedWordsWaitForTheirClaimAndGoWithTheAccount) {
    const QString a = saveWord(QStringLiteral("alpha"));
    const QString b = saveWord(QStringLiteral("beta"));
    const QString c = saveWord(QStringLiteral("gamma"));
    // Given newest first and with an unknown identifier, to show that the answer's order does not
    // follow the call and that unknown words are not recorded.
    store.oweClaims({b, a, QStringLiteral("unknown")}, QStringLiteral("A"));
    store.oweClaims({c}, QStringLiteral("B"));
    EXPECT_EQ(store.owedClaims(QStringLiteral("A")), (QStringList{a, b})) << "oldest first";

    store.markClaimed({a}, QStringLiteral("A"));
    // Claiming alpha settles what was owed for it; beta still waits.
    EXPECT_EQ(store.owedClaims(QStringLiteral("A")), QStringList{b});
    // Claimed words owe nothing, to any account.
    store.oweClaims({a}, QStringLiteral("B"));
    // Alpha is older than gamma, so it would stand first here if the call had recorded it.
    EXPECT_EQ(store.owedClaims(QStringLiteral("B")), QStringList{c});

    // The account's deletion takes the word it was still owed; another account's stays.
    EXPECT_EQ(store.deleteAccountWords(QStringLiteral("A")), 2);
    // The two deleted are alpha, already claimed, and beta, which was only owed.
    EXPECT_EQ(activeUnits(), QStringLiteral("gamma"));
    EXPECT_EQ(store.owedClaims(QStringLiteral("B")), QStringList{c});
}

TEST_F(WordsTest, FailedAccountDeletionLeavesEveryRowAsItWas) {
    const QString a = saveWord(QStringLiteral("alpha"));
    const QString b = saveWord(QStringLiteral("beta"));
    store.markClaimed({a, b}, QStringLiteral("A"));
    // As with the failed claim, ABORT takes back just the refused statement, so alpha's deletion
    // has to be undone by the store's own transaction.
    raw.exec("CREATE TRIGGER refuse_beta BEFORE DELETE ON words"
             " WHEN OLD.surface_unit = 'beta' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store.deleteAccountWords(QStringLiteral("A")), sqlite::Error);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM words"), 2);
    // Contexts are checked apart from words: any that were removed before the refusal must be back
    // as well.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_contexts"), 2);
}

} // namespace
} // namespace tarvelo::local_store::testing
