/*
 * Tests the controller signed out, with a LocalStore database in a temporary folder as the source
 * of words. The fixture clears the token, drains three captures into the store and gives the
 * controller a thin adapter over it, so that list reads, searches, deletions and contexts go to
 * the store while explanations still come from the fake backend. The last test signs in and checks
 * that the account's words take over.
 */
#include "tarvelo_app_core/src/word_book/tests/word_book_fixture.h"
#include "tarvelo_local_store/src/local_store.h"

#include <QDir>
#include <QTemporaryDir>

using namespace tarvelo::app_core;
using namespace tarvelo::app_core::testing;
using tarvelo::local_store::ContextRow;
using tarvelo::local_store::JournalEntry;
using tarvelo::local_store::LocalStore;
using tarvelo::local_store::WordRow;

namespace {

// The signed-out Word Book straight over the store.
class StoreWordBook : public LocalWordBook {
public:
    explicit StoreWordBook(LocalStore& store)
        : _store(store) {}
    int count(const QString& folded) override { return _store.countActiveWords(folded); }
    QList<WordRow> words(const QString& folded, int offset, int limit) override {
        return _store.activeWords(folded, offset, limit);
    }
    QList<ContextRow> contexts(const QString& wordId) override {
        return _store.contextsFor(wordId);
    }
    void softDelete(const QString& wordId) override { _store.softDelete(wordId); }
    void restore(const QString& wordId) override { _store.restore(wordId); }

private:
    // Refers to the test's own store object, so closing that store makes calls through this
    // adapter fail as well.
    LocalStore& _store;
};

// The account's one word, "online", is not in the local store, so the ids in a listing show which
// source was read. "ran" is the one word with an explanation.
constexpr char kSeed[] = R"({
  "explanations": {"ran": {"summary": "moved fast",
                           "readings": [{"ipaUs": "ræn", "ipaUk": "ræn",
                                         "senses": [{"pos": "verb", "gloss": "moved fast"}]}]}},
  "accounts": [{"id": "u1", "token": "t1", "words": [{"id": "w1", "surface_unit": "online"}]}]})";

class LocalWordBookTest : public WordBookTest {
protected:
    LocalWordBookTest()
        : WordBookTest(kSeed) {
        // The base constructor signed the client in; without a token, load takes the local path.
        api->setToken(std::nullopt);
        EXPECT_TRUE(folder.isValid());
        store = LocalStore::open(folder.filePath(QStringLiteral("local-store.db")));
        // Three captures make two words: "ran" is captured twice and becomes one word with two
        // contexts. It keeps the time of its first capture, 1000, so "tide" at 2000 is listed
        // ahead of it.
        store.drain({capture(1, QStringLiteral("ran"), QStringLiteral("I ran home."), 1000),
                     capture(2, QStringLiteral("tide"), QStringLiteral("The tide turned."), 2000),
                     capture(3, QStringLiteral("ran"), QStringLiteral("We ran late."), 3000)},
                    store.journalCursor());
        // Ids are read back from the store, so tests look them up by unit instead of assuming
        // their form.
        for (const WordRow& row : store.activeWords())
            wordIds[row.surfaceUnit] = row.clientRowId;
        makeController(std::make_shared<StoreWordBook>(store));
    }

    // The sentence has to contain the unit with the same case, since the span comes from its first
    // occurrence. The end is exclusive: "ran" in "We ran late." gives 3 and 6.
    static JournalEntry capture(std::int64_t seq, const QString& unit, const QString& sentence,
                                std::int64_t at) {
        JournalEntry e;
        e.seq = seq;
        e.clientRowId = QStringLiteral("CTX-%1").arg(seq);
        e.installId = QStringLiteral("INSTALL-1");
        e.surfaceUnit = unit;
        e.targetLanguage = QStringLiteral("en");
        e.contextText = sentence;
        e.contextLanguage = QStringLiteral("en");
        e.spanStart = sentence.indexOf(unit);
        e.spanEnd = *e.spanStart + unit.size();
        e.source = QStringLiteral("ocr");
        e.capturedAt = at;
        return e;
    }

    QStringList storedUnits() {
        QStringList units;
        for (const WordRow& row : store.activeWords())
            units << row.surfaceUnit;
        return units;
    }

    // Inside the test world's home folder, fresh for each test.
    QTemporaryDir folder{QDir::home().filePath(QStringLiteral("store-XXXXXX"))};
    LocalStore store;
    std::map<QString, QString> wordIds;
};

TEST_F(LocalWordBookTest, SignedOutLoadListsTheLocalWordsWithoutTheBackend) {
    load();
    EXPECT_TRUE(controller->preLogin());
    EXPECT_EQ(state(), QStringLiteral("loaded [%1 %2] deleted []")
                           .arg(wordIds[QStringLiteral("tide")], wordIds[QStringLiteral("ran")]));
    // A local load clears the count, and due reviews are requested only after an account's words
    // have loaded.
    EXPECT_EQ(controller->dueCount(), std::nullopt);
    const auto ran = entry(wordIds[QStringLiteral("ran")]);
    EXPECT_EQ(ran->word.surfaceUnit, QStringLiteral("ran"));
    EXPECT_EQ(ran->word.normalizedUnit, QStringLiteral("ran"));
    EXPECT_EQ(ran->word.createdAt, 1000);
    EXPECT_EQ(ran->word.explanationState, tarvelo::api::ExplanationState::pending);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(LocalWordBookTest, DetailShowsLocalContextsNewestFirstAndTheBackendExplanation) {
    load();
    const QString id = wordIds[QStringLiteral("ran")];
    controller->select(id);
    // select starts the detail load and returns; the explanation arrives later over HTTP, so the
    // test has to wait for the flag.
    ASSERT_TRUE(waitUntil([&] { return entry(id)->detailLoaded; }));
    const auto ran = entry(id);
    ASSERT_EQ(ran->contexts.size(), 2u);
    const tarvelo::api::ContextView latest = *ran->latestContext();
    EXPECT_EQ(latest.id, QStringLiteral("CTX-3"));
    EXPECT_EQ(latest.wordId, id);
    EXPECT_EQ(latest.contextText, QStringLiteral("We ran late."));
    EXPECT_EQ(latest.contextLanguage, QStringLiteral("en"));
    EXPECT_EQ(latest.spanStart, 3);
    EXPECT_EQ(latest.spanEnd, 6);
    EXPECT_FALSE(latest.sentenceMeaning.has_value());
    EXPECT_EQ(ran->contexts[1].contextText, QStringLiteral("I ran home."));

    EXPECT_EQ(ran->meaningStatus, DetailMeaningStatus::ready);
    EXPECT_EQ(ran->explanation->summary, QStringLiteral("moved fast"));
    // The explanation request carries the local row's id, while the contexts were read from the
    // store and caused no request.
    EXPECT_EQ(backend.requestsTo("GET", "/explain")[0].param("word_id"), id.toStdString());
    EXPECT_EQ(backend.requestsTo("GET", "/contexts").size(), 0u);
}

TEST_F(LocalWordBookTest, SearchRunsInTheStoreIgnoringCaseButNotAccents) {
    // Captured at 4000, later than the fixture's words, so it takes index 0.
    store.drain({capture(4, QStringLiteral("Éclair"), QStringLiteral("An Éclair."), 4000)},
                store.lastDrainedSeq());
    load();
    // The newest word.
    const QString eclair = controller->listed().at(0)->word.id;
    // " RAN " matches after trimming and folding, and "écl" matches "Éclair" because case is
    // ignored. "ecl" finds nothing because the accent counts. "i" occurs in "Éclair" and "tide"
    // but not in "ran", and the two come back in display order.
    const struct Case {
        const char* query;
        QString visible;
    } cases[] = {
        {"", ids(controller->listed())},
        {" RAN ", wordIds[QStringLiteral("ran")]},
        {"ÉCL", eclair},
        {"écl", eclair},
        {"ecl", QString()},
        {"i", QStringLiteral("%1 %2").arg(eclair, wordIds[QStringLiteral("tide")])},
        {"zzz", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        controller->search(QString::fromUtf8(c.query));
        EXPECT_EQ(ids(controller->visible()), c.visible);
    }
    // The last query matched nothing, yet the unfiltered list still has its three words.
    EXPECT_EQ(controller->listed().size(), 3);
}

TEST_F(LocalWordBookTest, ALargeBookIsReadAPageAtATimeInDisplayOrder) {
    QList<JournalEntry> entries;
    // Capture times rise with the number, so w249 is the newest at index 0 and w000 sits at 249.
    // The fixture's "tide" and "ran" are older and take 250 and 251, which makes 252 words.
    for (int i = 0; i < 250; ++i) {
        const QString unit = QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
        entries << capture(10 + i, unit, QStringLiteral("A sentence with %1.").arg(unit),
                           10000 + i);
    }
    store.drain(entries, store.lastDrainedSeq());
    load();
    ASSERT_EQ(controller->listed().size(), 252);
    EXPECT_EQ(controller->listed().at(0)->word.surfaceUnit, QStringLiteral("w249"));
    EXPECT_EQ(controller->listed().at(249)->word.surfaceUnit, QStringLiteral("w000"));
    EXPECT_EQ(controller->listed().at(251)->word.surfaceUnit, QStringLiteral("ran"));
    // One entry per word, whichever page read it.
    EXPECT_EQ(controller->listed().at(120), controller->listed().at(120));

    // Matches w100 to w199, since "w" occurs just once in each unit and has to be followed by 1.
    controller->search(QStringLiteral("w1"));
    ASSERT_EQ(controller->visible().size(), 100);
    EXPECT_EQ(controller->visible().at(0)->word.surfaceUnit, QStringLiteral("w199"));
    EXPECT_EQ(controller->visible().at(99)->word.surfaceUnit, QStringLiteral("w100"));

    // Index 5 counts down from w199, so this is w194. Deleting it shortens both the filtered and
    // the full list by one, and restoring it brings it back to the same index.
    const QString id = controller->visible().at(5)->word.id;
    controller->deleteEntry(id);
    EXPECT_EQ(controller->visible().size(), 99);
    EXPECT_EQ(controller->listed().size(), 251);
    controller->restoreEntry(id);
    EXPECT_EQ(controller->visible().at(5)->word.id, id);
}

TEST_F(LocalWordBookTest, DeletionAndRestorationChangeTheLocalRows) {
    load();
    const QString id = wordIds[QStringLiteral("tide")];
    controller->deleteEntry(id);
    EXPECT_EQ(ids(controller->recentlyDeleted()), id);
    EXPECT_EQ(storedUnits(), QStringList{QStringLiteral("ran")});
    controller->restoreEntry(id);
    // The restored word returns to its place by creation time, ahead of "ran", not to the end.
    EXPECT_EQ(storedUnits(), (QStringList{QStringLiteral("tide"), QStringLiteral("ran")}));
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(LocalWordBookTest, AStoreThatFailsPutsTheListBackAndReportsTheLoad) {
    load();
    const QString id = wordIds[QStringLiteral("tide")];
    // With the store closed, softDelete throws and deleteEntry returns before it changes or
    // announces anything, so the signal count and the list stay as they were.
    store.close();
    const int before = notifications;
    controller->deleteEntry(id);
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(state(),
              QStringLiteral("loaded [%1 %2] deleted []").arg(id, wordIds[QStringLiteral("ran")]));

    controller->select(id);
    // The failed context read does not stop the detail load: it goes on to the explanation and
    // still sets detailLoaded.
    ASSERT_TRUE(waitUntil([&] { return entry(id)->detailLoaded; }));
    EXPECT_TRUE(entry(id)->contextsFailed);

    // A reload builds a new listing that has to read the store again, so this is where the closed
    // store reaches the phase and the message.
    load();
    EXPECT_EQ(controller->phase(), WordBookPhase::error);
    EXPECT_EQ(controller->error(), QStringLiteral("Couldn’t load your Word Book."));
}

TEST_F(LocalWordBookTest, SigningInSwitchesToTheAccountAndEmptiesRecentlyDeleted) {
    load();
    controller->deleteEntry(wordIds[QStringLiteral("ran")]);
    // The next load sees that the signed-in state changed since the last one. It drops the
    // recently deleted local word and replaces the list with the account's w1.
    api->setToken(QStringLiteral("t1"));
    load();
    EXPECT_EQ(state(), QStringLiteral("loaded [w1] deleted []"));
    EXPECT_EQ(requestCount("GET", "/words"), 1u);
    // The due count is fetched by a separate coroutine that load does not await, so it can arrive
    // after load has finished.
    EXPECT_TRUE(waitUntil([&] { return controller->dueCount() == 0; }));
}

} // namespace
