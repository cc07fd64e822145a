/*
 * Drives a recorder with lifecycle reports, drained journal entries and claim row ids, and checks
 * the events and batches that reach the fake backend. RecordingTest starts the recorder before the
 * test body and adds a journal, so that a capture reaches onCaptureDrained by way of the real
 * store. Uploads are compared as "type row metadata" lines, where "-" marks an event without a
 * clientRowId. Recording starts an upload by itself, so tests wait for the buffer to empty before
 * they read those lines.
 */
#include "tarvelo/src/metrics/tests/recorder_fixture.h"
#include "tarvelo_local_store/src/journal_entry.h"

using namespace tarvelo::metrics;
using tarvelo::local_store::JournalEntry;
using tarvelo::metrics::testing::Json;
using tarvelo::metrics::testing::RecorderTest;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// The clientRowId here is the journal's row, which the recorder has to exchange for the word's row
// before the event can go out.
QVariantMap completedReport(const QString& journalRowId) {
    return {{QStringLiteral("phase"), QStringLiteral("completed")},
            {QStringLiteral("selToPanelMs"), 310},
            {QStringLiteral("panelToSaveMs"), 2400},
            {QStringLiteral("totalMs"), 2710},
            {QStringLiteral("source"), QStringLiteral("selection")},
            {QStringLiteral("hasContext"), true},
            {QStringLiteral("langOverride"), false},
            {QStringLiteral("clientRowId"), journalRowId}};
}

// What the event keeps of completedReport(): six values, without the phase and the clientRowId. It
// is compared as text, so the order of the keys counts too.
const char kCompletedMetadata[] = R"({"selToPanelMs":310,"panelToSaveMs":2400,"totalMs":2710,)"
                                  R"("source":"selection","hasContext":true,"langOverride":false})";

// `seq` has to lie above the store's journal cursor, or drain() passes the entry over.
JournalEntry saved(std::int64_t seq, const QString& journalRowId, const QString& unit) {
    JournalEntry entry;
    entry.seq = seq;
    entry.clientRowId = journalRowId;
    entry.installId = QStringLiteral("INSTALL-1");
    entry.surfaceUnit = unit;
    entry.targetLanguage = QStringLiteral("en");
    entry.contextText = QStringLiteral("They ran home.");
    entry.source = QStringLiteral("ocr");
    entry.capturedAt = 1000 * seq;
    return entry;
}

class RecordingTest : public RecorderTest {
protected:
    void SetUp() override { recorder->start(); }

    // Saves one capture to the stand-in host journal and drains it as the capture repository
    // does, handing the recorder what the drain applied; answers the word row it landed in.
    QString drain(const JournalEntry& entry) {
        journal.append(entry);
        // Read before the store drains, as it selects the entries to hand over: with the cursor at
        // 1, the entry with seq 1 is skipped and seq 2 is offered.
        const std::int64_t cursor = store.journalCursor();
        QList<JournalEntry> answer;
        for (const JournalEntry& saved : journal)
            if (saved.seq > cursor)
                answer.append(saved);
        QList<DrainedCapture> drained;
        // The callback collects the pairs while the store applies the entries; the recorder then
        // gets them all in one call.
        store.drain(answer, cursor,
                    [&](const QString& journalRowId, const QString& wordRowId, bool) {
                        drained.append({journalRowId, wordRowId});
                    });
        recorder->onCaptureDrained(drained);
        return drained.isEmpty() ? QString() : drained.last().wordRowId;
    }

    // Nothing was buffered, so nothing can be on its way either.
    void expectNothingRecorded(int uploadedBefore) {
        // The count is checked before the event loop runs again, and the uploads afterwards: an
        // event already sent while report() was awaited would leave the buffer empty but still
        // raise the upload count.
        EXPECT_EQ(store.metricBufferCount(), 0);
        drainEvents();
        EXPECT_EQ(uploadedEvents().size(), uploadedBefore);
    }

    QList<JournalEntry> journal;
};

} // namespace

TEST_F(RecordingTest, LifecycleReportsBecomeTheirEventsOrNothing) {
    struct Case {
        const char* name;
        QVariantMap report;
        // "" when the report makes no event.
        const char* event;
    };
    // The cases show that values a phase does not use are left out (totalMs 9), that a time of 0
    // counts as present, and that only "failed" has a fallback, "unknown", for a missing value.
    const Case cases[] = {
        {"presented",
         {{"phase", "presented"}, {"selToPanelMs", 120}, {"source", "ocr"}, {"totalMs", 9}},
         R"(capture_presented - {"selToPanelMs":120,"source":"ocr"})"},
        {"presented without source", {{"phase", "presented"}, {"selToPanelMs", 120}}, ""},
        {"presented without time", {{"phase", "presented"}, {"source", "ocr"}}, ""},
        {"abandoned",
         {{"phase", "abandoned"}, {"selToPanelMs", 0}},
         R"(capture_abandoned - {"selToPanelMs":0})"},
        {"abandoned without time", {{"phase", "abandoned"}}, ""},
        {"empty",
         {{"phase", "empty"}, {"selToPanelMs", 3600000}},
         R"(capture_empty - {"selToPanelMs":3600000})"},
        {"failed with its kind",
         {{"phase", "failed"}, {"errorKind", "windowUnavailable"}},
         R"(capture_failed - {"errorKind":"windowUnavailable"})"},
        {"failed without kind",
         {{"phase", "failed"}},
         R"(capture_failed - {"errorKind":"unknown"})"},
        {"another phase", {{"phase", "started"}, {"selToPanelMs", 5}, {"source", "ocr"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend keeps the batches of earlier cases, so each case counts from here.
        const auto before = uploadedEvents().size();
        report(c.report);
        if (QLatin1String(c.event).isEmpty()) {
            expectNothingRecorded(before);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return uploadedEvents().size() == before + 1; }));
        EXPECT_EQ(uploadedEvents().last(), QLatin1String(c.event));
        // The time comes from the clock given to the recorder; the report carries none.
        EXPECT_EQ(acceptedBatches().back()["events"][0]["clientTs"], now);
        // The backend has the event before the recorder deletes its row. The next case may expect
        // an empty buffer at once, so it must not begin in between.
        ASSERT_TRUE(bufferEmptied());
    }
}

TEST_F(RecordingTest, CompletedCaptureNamesTheLocalWordWhicheverArrivesFirst) {
    // The report first: the event waits for the drain.
    report(completedReport(QStringLiteral("JOURNAL-A")));
    // The report alone must not buffer anything, because the word's row is still unknown.
    expectNothingRecorded(0);
    const QString word = drain(saved(1, QStringLiteral("JOURNAL-A"), QStringLiteral("ran")));
    ASSERT_FALSE(word.isEmpty());
    ASSERT_NE(word, QStringLiteral("JOURNAL-A"));
    ASSERT_TRUE(bufferEmptied());

    // The drain first, of a capture that lands in the same word: the report completes it.
    EXPECT_EQ(drain(saved(2, QStringLiteral("JOURNAL-B"), QStringLiteral("Ran"))), word);
    // The one earlier upload is the event for JOURNAL-A; the drain of JOURNAL-B adds none until
    // its report comes.
    expectNothingRecorded(1);
    report(completedReport(QStringLiteral("JOURNAL-B")));
    ASSERT_TRUE(bufferEmptied());

    // Both captures landed in the same word and carry the same metadata, so their two events read
    // alike.
    const QString expected = QStringLiteral("capture_completed %1 %2")
                                 .arg(word, QString::fromLatin1(kCompletedMetadata));
    EXPECT_EQ(uploadedEvents(), QStringList({expected, expected}));
}

// Both halves of the join are delivered for each key, so only the missing value can hold the event
// back.
TEST_F(RecordingTest, CompletedReportLackingAValueWaitsForNothing) {
    const char* required[] = {"selToPanelMs", "panelToSaveMs", "totalMs",    "source",
                              "hasContext",   "langOverride",  "clientRowId"};
    for (const char* key : required) {
        SCOPED_TRACE(key);
        // A row of its own for each key keeps a drained half left pending by one pass from
        // completing the report of another.
        const QString journalRowId = QStringLiteral("JOURNAL-%1").arg(QLatin1String(key));
        QVariantMap incomplete = completedReport(journalRowId);
        incomplete.remove(QLatin1String(key));
        report(incomplete);
        recorder->onCaptureDrained({{journalRowId, QStringLiteral("WORD-1")}});
        expectNothingRecorded(0);
    }
}

TEST_F(RecordingTest, OldestPendingCaptureGivesWayBeyond256) {
    QList<DrainedCapture> drained;
    // The bound is inclusive: 257 entries, JOURNAL-0 to JOURNAL-256, one more than may wait, so
    // JOURNAL-0 is forgotten.
    for (int i = 0; i <= MetricsRecorder::kMaxPendingCompleted; ++i)
        drained.append({QStringLiteral("JOURNAL-%1").arg(i), QStringLiteral("WORD-%1").arg(i)});
    recorder->onCaptureDrained(drained);

    // JOURNAL-1 is now the oldest still waiting and completes at once. The report for JOURNAL-0
    // finds no partner and merely waits.
    report(completedReport(QStringLiteral("JOURNAL-1")));
    report(completedReport(QStringLiteral("JOURNAL-0")));
    ASSERT_TRUE(bufferEmptied());
    // Gives a wrongly completed JOURNAL-0 time to show up before the comparison.
    drainEvents();
    EXPECT_EQ(uploadedEvents(), QStringList(QStringLiteral("capture_completed WORD-1 %1")
                                                .arg(QString::fromLatin1(kCompletedMetadata))));
}

TEST_F(RecordingTest, ClaimsAndCaptureFailuresBufferOneEventEachAndUploadTogether) {
    recorder->recordSyncAttempted({});
    recorder->recordSyncAccepted({});
    expectNothingRecorded(0);

    recorder->recordSyncAttempted({QStringLiteral("w1"), QStringLiteral("w2")});
    // Waiting after each call keeps the uploads apart; otherwise a running flush could take later
    // events along and change the sizes checked below.
    ASSERT_TRUE(bufferEmptied());
    recorder->recordSyncAccepted({QStringLiteral("w2")});
    ASSERT_TRUE(bufferEmptied());
    recorder->recordCaptureFailed();
    ASSERT_TRUE(bufferEmptied());

    EXPECT_EQ(uploadedEvents(), QStringList({
                                    QStringLiteral("sync_attempted w1 {}"),
                                    QStringLiteral("sync_attempted w2 {}"),
                                    QStringLiteral("sync_accepted w2 {}"),
                                    QStringLiteral(R"(capture_failed - {"errorKind":"unknown"})"),
                                }));
    // The two attempted rows share one upload, then the accepted row and the failure go alone.
    EXPECT_EQ(uploadSizes(), (std::vector<std::size_t>{2, 1, 1}));
}

TEST_F(RecorderTest, BatchCarriesTheInstallationAndTheTokenOnlyWhenSignedIn) {
    struct Case {
        const char* name;
        std::optional<QString> appVersion;
        std::optional<QString> token;
        const char* envelope;
        std::optional<std::string> authorization;
    };
    const Case cases[] = {
        {"signed in with a version", QStringLiteral("1.4.0"), QStringLiteral("t1"),
         R"({"installId":"INSTALL-1","platform":"linux","appVersion":"1.4.0","contractVersion":1})",
         "Bearer t1"},
        {"signed out without a version", std::nullopt, std::nullopt,
         R"({"installId":"INSTALL-1","platform":"linux","contractVersion":1})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the previous case's request, as exactly one is expected below.
        server.clearRequests();
        api->setToken(c.token);
        recorder = makeRecorder(c.appVersion);
        recorder->start();
        recorder->recordCaptureFailed();
        ASSERT_TRUE(bufferEmptied());

        const auto requests = server.requestsTo("POST", "/metrics");
        ASSERT_EQ(requests.size(), 1u);
        // With the events removed, the rest is compared as text, which also proves that appVersion
        // is absent when there is none.
        Json envelope = requests[0].json();
        EXPECT_EQ(envelope["events"].size(), 1u);
        envelope.erase("events");
        EXPECT_EQ(envelope.dump(), c.envelope);
        EXPECT_EQ(requests[0].header("authorization"), c.authorization);
    }
}
