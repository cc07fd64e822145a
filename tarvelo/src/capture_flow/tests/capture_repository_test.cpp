/*
 * Checks the capture repository end to end: entries in the fake host's journal are drained into a
 * real local store, then read back as words, contexts, saved-word lookups and cached explanations.
 * The first drain runs inside open; later ones are started by the tests after they append entries.
 * A stored watermark, the last entry that parsed, decides where a drain starts, and several tests
 * observe it through the afterSeq of the requests. RepositoryMetricsTest adds a fake backend and
 * follows capture reports from the host into the metric buffer, up to close.
 */
#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/tests/capture_repository_fixture.h"
#include "tarvelo_local_store/src/sqlite_error.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/backend_client.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

using namespace tarvelo;
using local_store::LocalStore;
using tarvelo::testing::awaitTask;
using tarvelo::testing::failureOf;
using tarvelo::testing::journalEntry;

namespace {

class CaptureRepositoryTest : public tarvelo::testing::CaptureRepositoryTest {
protected:
    std::unique_ptr<CaptureRepository> openRepository() {
        // awaitTask wraps the task's pointer in an optional, so both levels are checked. A failure
        // becomes null, which callers must assert on before they use it.
        auto repository = awaitTask(CaptureRepository::open());
        EXPECT_TRUE(repository && *repository);
        return repository ? std::move(*repository) : nullptr;
    }
    CaptureRepository::DrainedWords drain(CaptureRepository& repository) {
        // A drain that fails looks here like one that found nothing; tests of failures go through
        // failureOf instead.
        return awaitTask(repository.drain()).value_or(CaptureRepository::DrainedWords());
    }
    // The words as "unit (contexts)" lines, newest first.
    static QStringList words(CaptureRepository& repository) {
        QStringList lines;
        for (const local_store::WordRow& row : repository.anonymousWords())
            lines << QStringLiteral("%1 (%2)").arg(row.surfaceUnit).arg(row.contextCount);
        return lines;
    }
    static QString wordIdOf(CaptureRepository& repository, const QString& unit) {
        // Searches the unclaimed words by exact surface form, so a deleted or claimed word gives
        // an empty id.
        for (const local_store::WordRow& row : repository.anonymousWords())
            if (row.surfaceUnit == unit)
                return row.clientRowId;
        return QString();
    }
    // The metric buffer as another connection to the database file sees it.
    static QStringList bufferedEvents() {
        // A connection of its own sees just what was committed, and still works after the
        // repository has closed its store.
        LocalStore store = LocalStore::open(moduleFile(QStringLiteral("local-store.db")));
        QStringList events;
        for (const local_store::MetricRecord& row : store.metricBatch(1000)) {
            const auto json = nlohmann::json::parse(row.payload.toStdString());
            events << QString::fromStdString(json["eventType"].get<std::string>() + " " +
                                             json.value("clientRowId", std::string("-")));
        }
        return events;
    }
    void report(const QVariantMap& lifecycle) {
        // Waits for the module's answer, so the report has been handled before the test goes on. A
        // failed ASSERT leaves this helper, not the calling test.
        ASSERT_TRUE(awaitTask(host->callModule(QStringLiteral("onCaptureLifecycle"), lifecycle))
                        .has_value());
    }
    static QVariantMap failedReport() {
        return {{QStringLiteral("phase"), QStringLiteral("failed")},
                {QStringLiteral("errorKind"), QStringLiteral("ocr")}};
    }
};

} // namespace

TEST_F(CaptureRepositoryTest, OpenMakesThePrivateFolderAndDrainsTheJournalFirst) {
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"))
            << journalEntry(2, QStringLiteral("J-2"), QStringLiteral("ice cream"));
    auto repository = openRepository();
    ASSERT_TRUE(repository);

    EXPECT_EQ(words(*repository), (QStringList{"ice cream (1)", "fox (1)"}));
    // One request is enough: two entries do not fill a page, and 0 is the start for a store that
    // has not drained anything yet.
    EXPECT_EQ(journalRequests(), QStringList{"0"});
    const QFileInfo folder(platform::app_paths::moduleFolder());
    EXPECT_EQ(folder.permissions() & 0x0077, 0) << "group or others can read the data folder";
    EXPECT_TRUE(QFileInfo::exists(moduleFile(QStringLiteral("local-store.db"))));
}

TEST_F(CaptureRepositoryTest, FailedOpenLeavesNothingOpenAndARetryStartsAgain) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    const QString database = moduleFile(QStringLiteral("local-store.db"));
    // Copied before failWith replaces the handler, so the second case can put it back.
    const auto journalAnswer = host->answers[QStringLiteral("journalEntries")];
    const Case cases[] = {
        {"database is a folder", [&] { QDir().mkpath(database); },
         [&] { QDir(database).removeRecursively(); }},
        {"host refuses the first drain",
         [&] {
             host->failWith(QStringLiteral("journalEntries"), QStringLiteral("readFailed"),
                            QStringLiteral("journal unreadable"));
         },
         [&] { host->answers[QStringLiteral("journalEntries")] = journalAnswer; }},
    };
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case leaves a store that already holds fox and its place in the journal, so
        // the folder is removed to make this case start from nothing.
        QDir(platform::app_paths::moduleFolder()).removeRecursively();
        c.breakIt();
        const auto failure = awaitTask(failureOf(CaptureRepository::open()));
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->isEmpty());

        c.mendIt();
        auto repository = openRepository();
        ASSERT_TRUE(repository);
        // A count of 1 shows that the failed attempt and the retry together applied the entry
        // once.
        EXPECT_EQ(words(*repository), QStringList{"fox (1)"});
    }
}

TEST_F(CaptureRepositoryTest, DrainAnswersTheWordEachEntryLandedIn) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);

    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"));
    const CaptureRepository::DrainedWords first = drain(*repository);
    const QString fox = wordIdOf(*repository, QStringLiteral("fox"));
    // The answer maps the entry's row id to the word's own id, which lets a caller find the word
    // for a capture it knows by its journal id.
    EXPECT_EQ(first, (CaptureRepository::DrainedWords{{"J-1", fox}}));

    // Same key, another surface form: a second context, no new word.
    journal << journalEntry(2, QStringLiteral("J-2"), QStringLiteral("  Fox!"));
    EXPECT_EQ(drain(*repository), (CaptureRepository::DrainedWords{{"J-2", fox}}));
    EXPECT_EQ(words(*repository), QStringList{"fox (2)"});

    // A deleted word comes back with the new context.
    repository->softDelete(fox);
    EXPECT_TRUE(words(*repository).isEmpty());
    journal << journalEntry(3, QStringLiteral("J-3"), QStringLiteral("fox"));
    EXPECT_EQ(drain(*repository), (CaptureRepository::DrainedWords{{"J-3", fox}}));
    EXPECT_EQ(words(*repository), QStringList{"fox (3)"});

    journal << journalEntry(4, QStringLiteral("J-4"), QStringLiteral("cat"));
    const CaptureRepository::DrainedWords cat = drain(*repository);
    EXPECT_EQ(cat, (CaptureRepository::DrainedWords{{"J-4", wordIdOf(*repository, "cat")}}));
    // Contexts from before the deletion are kept with the word: J-1, J-2 and J-3 make three,
    // newest first.
    EXPECT_EQ(repository->contextsFor(fox).size(), 3);
    EXPECT_EQ(repository->contextsFor(fox).first().clientRowId, QStringLiteral("J-3"));
}

TEST_F(CaptureRepositoryTest, EntriesThatDoNotParseAreSkippedAndTheRestApplied) {
    // Two ways not to parse: a source the journal does not accept, and a seq sent as text instead
    // of a number.
    QVariantMap manual = journalEntry(2, QStringLiteral("J-2"), QStringLiteral("owl"));
    manual[QStringLiteral("source")] = QStringLiteral("manual");
    QVariantMap textSeq = journalEntry(3, QStringLiteral("J-3"), QStringLiteral("bee"));
    textSeq[QStringLiteral("seq")] = QStringLiteral("3");
    journal << manual << textSeq;
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    // Nothing parsed and nothing drained: the next drain asks from the same place.
    EXPECT_TRUE(drain(*repository).isEmpty());
    EXPECT_TRUE(words(*repository).isEmpty());

    journal << journalEntry(4, QStringLiteral("J-4"), QStringLiteral("cat"))
            << journalEntry(5, QStringLiteral("J-5"), QStringLiteral("..."));
    // J-5 parses, but "..." leaves nothing to use as a key, so it gives no word; it still moves
    // the watermark to 5.
    EXPECT_EQ(drain(*repository).keys(), QStringList{"J-4"});
    // Nothing new: an empty answer after the watermark's own entry writes nothing.
    EXPECT_TRUE(drain(*repository).isEmpty());
    EXPECT_EQ(words(*repository), QStringList{"cat (1)"});
    // A drain asks from one before the watermark, to meet the watermark's own entry again: with 5
    // stored it asks after 4. The first three ask after 0, because nothing had been parsed before
    // them.
    EXPECT_EQ(journalRequests(), (QStringList{"0", "0", "0", "4"}));
}

TEST_F(CaptureRepositoryTest, RestartedJournalIsDrainedFromTheStart) {
    struct Case {
        const char* name;
        QVariantList newJournal;
    };
    // The old watermark is entry 2, J-2, so the drain asks after 1. The shorter and the empty
    // journal answer nothing, and the three-entry one has seq 2 under the row id K-2. In each case
    // J-2 is not found again, which marks a new journal.
    const Case cases[] = {
        {"shorter journal", {journalEntry(1, QStringLiteral("K-1"), QStringLiteral("cat"))}},
        {"journal as long as the old one",
         {journalEntry(1, QStringLiteral("K-1"), QStringLiteral("cat")),
          journalEntry(2, QStringLiteral("K-2"), QStringLiteral("owl")),
          journalEntry(3, QStringLiteral("K-3"), QStringLiteral("bee"))}},
        {"empty journal", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(platform::app_paths::moduleFolder()).removeRecursively();
        journal = {journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox")),
                   journalEntry(2, QStringLiteral("J-2"), QStringLiteral("dog"))};
        auto repository = openRepository();
        ASSERT_TRUE(repository);
        host->calls.clear();

        journal = c.newJournal;
        const CaptureRepository::DrainedWords drained = drain(*repository);
        EXPECT_EQ(drained.size(), c.newJournal.size());
        // After the mismatch the same drain starts over at 0, so K-1 is not lost although its seq
        // is below the watermark.
        EXPECT_EQ(journalRequests(), (QStringList{"1", "0"}));
        // Words from the old journal stay: the three-entry case ends with 2 + 3 = 5.
        EXPECT_EQ(words(*repository).size(), 2 + c.newJournal.size());
    }
}

TEST_F(CaptureRepositoryTest, OverlappingDrainsApplyEachEntryOnce) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"))
            << journalEntry(2, QStringLiteral("J-2"), QStringLiteral("dog"));
    // A QCoro task starts running when it is called, so the first drain is under way when J-3
    // arrives and the second begins.
    QCoro::Task<CaptureRepository::DrainedWords> first = repository->drain();
    journal << journalEntry(3, QStringLiteral("J-3"), QStringLiteral("cat"));
    QCoro::Task<CaptureRepository::DrainedWords> second = repository->drain();

    const auto a = awaitTask(std::move(first));
    const auto b = awaitTask(std::move(second));
    ASSERT_TRUE(a && b);
    // Which drain gets an entry depends on timing, so the sum is checked; an entry applied twice
    // would raise it or a context count below.
    EXPECT_EQ(a->size() + b->size(), 3);
    EXPECT_EQ(words(*repository), (QStringList{"cat (1)", "dog (1)", "fox (1)"}));
}

TEST_F(CaptureRepositoryTest, FailedDrainKeepsItsEntriesForTheNextOne) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"));
    const auto answer = host->answers[QStringLiteral("journalEntries")];
    host->failWith(QStringLiteral("journalEntries"), QStringLiteral("readFailed"),
                   QStringLiteral("journal unreadable"));
    const auto failure = awaitTask(failureOf(repository->drain()));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("journal unreadable"))) << failure->toStdString();

    host->answers[QStringLiteral("journalEntries")] = answer;
    // The failed request left the watermark alone, so the same entry is asked for again.
    EXPECT_EQ(drain(*repository).keys(), QStringList{"J-1"});
}

TEST_F(CaptureRepositoryTest, RepositoryDestroyedDuringADrainFailsIt) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"));
    // The drain is waiting for the host when the repository goes away; on resuming it must notice
    // that and fail before it touches the destroyed object.
    QCoro::Task<QString> failure = failureOf(repository->drain());
    repository.reset();
    EXPECT_EQ(awaitTask(std::move(failure)), QStringLiteral("the capture repository was closed"));
}

TEST_F(CaptureRepositoryTest, SavedWordsAreFoundPerAccountUntilClaimed) {
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("Fox"));
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    const QString fox = wordIdOf(*repository, QStringLiteral("Fox"));

    struct Lookup {
        const char* unit;
        const char* language;
        std::optional<QString> account;
    };
    const auto saved = [&](const Lookup& l) {
        return repository->isAlreadySaved(QString::fromUtf8(l.unit), QString::fromUtf8(l.language),
                                          l.account);
    };
    // Lookups compare folded text, so "fox." finds "Fox", and an unclaimed word counts as saved
    // for acct-1 as well as for no account. The language must match too, and "!!" folds to
    // nothing, which is answered with false.
    EXPECT_TRUE(saved({"fox.", "en", std::nullopt}));
    EXPECT_TRUE(saved({"fox", "en", QStringLiteral("acct-1")}));
    EXPECT_FALSE(saved({"fox", "de", std::nullopt}));
    EXPECT_FALSE(saved({"!!", "en", std::nullopt}));

    // Claiming ties the word to one account: it leaves the unclaimed list and is then found for
    // acct-1 but not for acct-2.
    repository->markClaimed({fox}, QStringLiteral("acct-1"));
    EXPECT_TRUE(repository->anonymousWords().isEmpty());
    EXPECT_FALSE(saved({"fox", "en", std::nullopt}));
    EXPECT_TRUE(saved({"fox", "en", QStringLiteral("acct-1")}));
    EXPECT_FALSE(saved({"fox", "en", QStringLiteral("acct-2")}));
}

TEST_F(CaptureRepositoryTest, ExplanationIsCachedAsTheOverlayShowedIt) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    // The parts take text before title and UK before US, while the stored types expected below
    // take title and US first.
    const OriginParts origin{
        QStringLiteral("From Old English fox."),
        {{QStringLiteral("Kept its sense."), QStringLiteral("Middle English")}}};
    // The sense with the blank gloss and the reading without senses are expected to be missing
    // from the cache, which leaves one reading with two senses.
    const QList<ReadingParts> readings{
        {QStringLiteral("fɒks"),
         QStringLiteral("fɑːks"),
         {{QStringLiteral("a wild animal"), QStringLiteral("noun")},
          {QStringLiteral("  "), QStringLiteral("verb")},
          {QStringLiteral("to trick"), std::nullopt}}},
        {QStringLiteral("x"), QStringLiteral("y"), {}},
    };
    repository->cacheExplanation(QStringLiteral("en"), origin, readings,
                                 QStringLiteral("A small wild dog."), QStringLiteral("Fox"),
                                 QStringLiteral("en"));
    // "?!" folds to an empty key, so nothing is stored under it and the last lookup finds nothing.
    repository->cacheExplanation(QStringLiteral("en"), std::nullopt, readings, QString(),
                                 QStringLiteral("?!"), QStringLiteral("en"));

    const auto cached = repository->cachedExplanation(QStringLiteral("en"), QStringLiteral("fox"),
                                                      QStringLiteral("en"));
    ASSERT_TRUE(cached);
    local_store::LocalExplanation expected;
    expected.summary = QStringLiteral("A small wild dog.");
    expected.origin = local_store::LocalOrigin{
        QStringLiteral("From Old English fox."),
        {{QStringLiteral("Middle English"), QStringLiteral("Kept its sense.")}}};
    expected.readings = {{QStringLiteral("fɑːks"),
                          QStringLiteral("fɒks"),
                          {{QStringLiteral("noun"), QStringLiteral("a wild animal")},
                           {std::nullopt, QStringLiteral("to trick")}}}};
    EXPECT_EQ(*cached, expected) << cached->toString().toStdString();
    EXPECT_FALSE(repository->cachedExplanation(QStringLiteral("de"), QStringLiteral("fox"),
                                               QStringLiteral("en")));
    EXPECT_FALSE(repository->cachedExplanation(QStringLiteral("en"), QStringLiteral("?!"),
                                               QStringLiteral("en")));
}

class RepositoryMetricsTest : public CaptureRepositoryTest {
protected:
    RepositoryMetricsTest() {
        api = tarvelo::testing::backendClientFor(server.baseUrl());
        // Uploads fail, so what was recorded stays in the buffer to be read.
        server.failRoute("POST", "/metrics", fake_backend::RouteFailure::answer(503));
    }

    fake_backend::FakeBackend server;
    std::unique_ptr<api::TarveloApi> api;
};

TEST_F(RepositoryMetricsTest, DrainedCaptureCompletesItsMetricWithTheLocalWord) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    ASSERT_TRUE(awaitTask(repository->startMetrics(*api, QStringLiteral("1.4.0"))));
    ASSERT_TRUE(repository->metrics());

    // The report names J-2 before that entry has been drained, so its metric has to wait until a
    // drain tells which word J-2 became.
    report({{QStringLiteral("phase"), QStringLiteral("completed")},
            {QStringLiteral("selToPanelMs"), 310},
            {QStringLiteral("panelToSaveMs"), 2400},
            {QStringLiteral("totalMs"), 2710},
            {QStringLiteral("source"), QStringLiteral("ocr")},
            {QStringLiteral("hasContext"), true},
            {QStringLiteral("langOverride"), false},
            {QStringLiteral("clientRowId"), QStringLiteral("J-2")}});
    // An entry that lands in an existing word completes its capture too.
    journal << journalEntry(1, QStringLiteral("J-1"), QStringLiteral("fox"))
            << journalEntry(2, QStringLiteral("J-2"), QStringLiteral("Fox"));
    EXPECT_EQ(drain(*repository).keys(), (QStringList{"J-1", "J-2"}));

    const QString fox = wordIdOf(*repository, QStringLiteral("fox"));
    // The event carries the id of the word fox and not J-2; J-1 had no report, so it adds no
    // event.
    EXPECT_EQ(bufferedEvents(), QStringList{"capture_completed " + fox});
    // The upload runs in the background, so the request has to be waited for. The backend records
    // it even though it answers 503.
    ASSERT_TRUE(tarvelo::testing::waitUntil(
        [&] { return !server.requestsTo("POST", "/metrics").empty(); }));
    const auto batch = server.requestsTo("POST", "/metrics").front().json();
    EXPECT_EQ(batch["installId"], "INSTALL-1");
    EXPECT_EQ(batch["appVersion"], "1.4.0");
}

TEST_F(RepositoryMetricsTest, OnlyOneRecorderIsEverStarted) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    // Two calls that overlap, then one after both ended.
    QCoro::Task<void> first = repository->startMetrics(*api, std::nullopt);
    QCoro::Task<void> second = repository->startMetrics(*api, std::nullopt);
    ASSERT_TRUE(awaitTask(std::move(first)));
    ASSERT_TRUE(awaitTask(std::move(second)));
    metrics::MetricsRecorder* recorder = repository->metrics();
    ASSERT_TRUE(awaitTask(repository->startMetrics(*api, std::nullopt)));
    EXPECT_EQ(repository->metrics(), recorder);
    // Both overlapping calls asked for the id before either had a recorder, while the third found
    // one and asked nothing.
    EXPECT_EQ(callsOf(QStringLiteral("installId")), 2);

    // A second recorder listening to the host would buffer this report twice. A failed capture has
    // no word to wait for, so no drain is needed.
    report(failedReport());
    EXPECT_EQ(bufferedEvents(), QStringList{"capture_failed -"});
}

TEST_F(RepositoryMetricsTest, UnreadableInstallIdFailsAndStartsNothing) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    host->failWith(QStringLiteral("installId"), QStringLiteral("readFailed"),
                   QStringLiteral("no install id"));
    const auto failure = awaitTask(failureOf(repository->startMetrics(*api, std::nullopt)));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("no install id"))) << failure->toStdString();
    EXPECT_EQ(repository->metrics(), nullptr);
}

TEST_F(RepositoryMetricsTest, CloseStopsTheRecorderAndClosesTheStore) {
    struct Case {
        const char* name;
        bool withRecorder;
    };
    for (const Case c : {Case{"with a recorder", true}, Case{"without a recorder", false}}) {
        SCOPED_TRACE(c.name);
        QDir(platform::app_paths::moduleFolder()).removeRecursively();
        auto repository = openRepository();
        ASSERT_TRUE(repository);
        if (c.withRecorder) {
            ASSERT_TRUE(awaitTask(repository->startMetrics(*api, std::nullopt)));
        }

        // From here on reads throw and a drain ends in failure, while the repeated close below
        // must be harmless.
        repository->close();
        EXPECT_EQ(repository->metrics(), nullptr);
        EXPECT_THROW(repository->anonymousWords(), local_store::sqlite::Error);
        EXPECT_TRUE(awaitTask(failureOf(repository->drain()))->contains("closed"));
        repository->close();

        // The host may still report after close; it gets an answer, but nothing is buffered.
        report(failedReport());
        EXPECT_TRUE(bufferedEvents().isEmpty());
    }
}

TEST_F(RepositoryMetricsTest, CloseWhileTheInstallIdIsAskedStartsNothing) {
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    // The task is waiting for the host's install id when close runs; it must then end normally
    // without creating a recorder on the closed store.
    QCoro::Task<void> start = repository->startMetrics(*api, std::nullopt);
    repository->close();
    ASSERT_TRUE(awaitTask(std::move(start)));
    EXPECT_EQ(repository->metrics(), nullptr);
}

TEST_F(CaptureRepositoryTest, TheJournalIsDrainedAPageAtATimeEachPageCommittedOnItsOwn) {
    // With pages of 500 the 1234 entries make three: 1 to 500 can be applied, 501 to 1000 lack a
    // surfaceUnit, and the request for 1001 onwards is refused on the first try.
    for (int seq = 1; seq <= 1234; ++seq) {
        QVariantMap entry =
            journalEntry(seq, QStringLiteral("J-%1").arg(seq), QStringLiteral("word%1").arg(seq));
        // A whole page that does not parse must not stop the drain at its place.
        if (seq > 500 && seq <= 1000)
            entry.remove(QStringLiteral("surfaceUnit"));
        journal << entry;
    }
    const auto readJournal = host->answers[QStringLiteral("journalEntries")];
    host->answers[QStringLiteral("journalEntries")] = [&](const engine::MethodCall& call,
                                                          const engine::MethodReply& reply) {
        if (call.arguments.toMap().value(QStringLiteral("afterSeq")).toLongLong() == 1000)
            return reply.error(QStringLiteral("readFailed"), QStringLiteral("journal unreadable"));
        readJournal(call, reply);
    };
    EXPECT_FALSE(awaitTask(failureOf(CaptureRepository::open())).value_or(QString()).isEmpty())
        << "the third page failed";
    EXPECT_EQ(journalRequests(), (QStringList{"0", "500", "1000"}));

    host->answers[QStringLiteral("journalEntries")] = readJournal;
    host->calls.clear();
    // The watermark is still 500, since the second page had nothing to apply, so this drain asks
    // after 499. That page ends at 999, and the next one, 1000 to 1234, has 235 entries and is the
    // last.
    auto repository = openRepository();
    ASSERT_TRUE(repository);
    // The first page stayed applied; the next drain goes on from it, applying each entry once.
    EXPECT_EQ(journalRequests(), (QStringList{"499", "999"}));
    // Entries 1 to 500 and 1001 to 1234 make 734 words; entry 500 was read a second time without
    // adding one.
    EXPECT_EQ(repository->anonymousWords().size(), 500 + 234);
    EXPECT_EQ(words(*repository).first(), QStringLiteral("word1234 (1)"));
    EXPECT_TRUE(drain(*repository).isEmpty());
}
