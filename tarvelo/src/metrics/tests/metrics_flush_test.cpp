/*
 * Runs flush() over rows written straight to the store, while the backend refuses, fails or delays
 * the upload, the store closes or the recorder goes away. Since fill() bypasses recording, no
 * upload begins until a test calls flush() or start(), or records an event. uploadSizes() counts
 * every request to the route, whereas uploadedEvents() lists only what the backend accepted; the
 * buffer count tells which rows survived.
 */
#include "tarvelo/src/metrics/tests/recorder_fixture.h"

#include <chrono>

using namespace std::chrono_literals;
using namespace tarvelo::metrics;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::local_store::LocalStore;
using tarvelo::metrics::testing::Json;
using tarvelo::metrics::testing::RecorderTest;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

using Sizes = std::vector<std::size_t>;

// The failure a task ended with, "" when it succeeded.
QCoro::Task<QString> failureOf(QCoro::Task<void> task) {
    QString failure;
    // Catching inside the coroutine turns the exception into a value the test can compare.
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return failure;
}

// fill() numbers its events through selToPanelMs, so this list shows their order across batches.
QStringList selToPanelTimes(const std::vector<Json>& batches) {
    QStringList times;
    for (const Json& batch : batches)
        for (const Json& event : batch["events"])
            times << QString::number(event["metadata"]["selToPanelMs"].get<int>());
    return times;
}

} // namespace

TEST_F(RecorderTest, FlushUploadsTheBufferOldestFirstInBatchesOfFifty) {
    fill(120);
    ASSERT_TRUE(awaitTask(recorder->flush()));

    EXPECT_EQ(uploadSizes(), (Sizes{50, 50, 20}));
    EXPECT_EQ(store.metricBufferCount(), 0);
    const QStringList times = selToPanelTimes(acceptedBatches());
    ASSERT_EQ(times.size(), 120);
    EXPECT_EQ(times.first(), QStringLiteral("0"));
    EXPECT_EQ(times.last(), QStringLiteral("119"));
}

TEST_F(RecorderTest, FailedUploadDropsARefusedBatchAndKeepsAnyOther) {
    struct Case {
        const char* name;
        RouteFailure failure;
        int left;
    };
    // Of 60 rows the first batch takes 50. Refused, they are dropped and 10 stay; after any other
    // failure all 60 stay, even when the status is 200 but the body cannot be read as an answer.
    const Case cases[] = {
        // A refused batch ends the flush: the next one would be refused too.
        {"refused as malformed", RouteFailure::answer(422), 10},
        {"not found", RouteFailure::answer(404), 10},
        {"unavailable", RouteFailure::answer(503), 60},
        {"no connection", RouteFailure::dropConnection(), 60},
        {"answer of the wrong shape", RouteFailure::answer(200, R"({"accepted":"all"})"), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows the previous case left, so that each case starts from 60.
        store.deleteMetricsThrough(std::numeric_limits<std::int64_t>::max());
        server.clearRequests();
        server.clearFailures();
        server.failRoute("POST", "/metrics", c.failure);
        fill(60);

        ASSERT_TRUE(awaitTask(recorder->flush()));
        ASSERT_FALSE(uploadSizes().empty());
        EXPECT_EQ(uploadSizes().front(), 50u);
        EXPECT_EQ(store.metricBufferCount(), c.left);
    }

    // What stayed goes with the next flush.
    server.clearFailures();
    ASSERT_TRUE(awaitTask(recorder->flush()));
    EXPECT_EQ(store.metricBufferCount(), 0);
}

TEST_F(RecorderTest, UnreadableRowsAreDeletedWithoutAnUpload) {
    // A whole batch of unreadable rows leaves nothing to send, yet the flush has to delete it and
    // go on to the rows behind it.
    for (int i = 0; i < MetricsRecorder::kBatchSize; ++i)
        bufferRaw(QStringLiteral("not json"));
    bufferRaw(QStringLiteral(R"({"eventType":"capture_empty"})"));
    // The only row that can be sent: its time 7.9 is cut to 7 and its null metadata becomes {}.
    bufferRaw(QStringLiteral(R"({"eventType":"capture_empty","clientTs":7.9,"metadata":null})"));

    ASSERT_TRUE(awaitTask(recorder->flush()));

    EXPECT_EQ(uploadSizes(), Sizes{1});
    EXPECT_EQ(uploadedEvents(), QStringList(QStringLiteral("capture_empty - {}")));
    EXPECT_EQ(acceptedBatches()[0]["events"][0]["clientTs"], 7);
    EXPECT_EQ(store.metricBufferCount(), 0);
}

TEST_F(RecorderTest, StartUploadsWhatAnEarlierRunLeftAndListensOnce) {
    fill(3);
    recorder->start();
    // A second subscription would record the report below twice, and the sizes would no longer be
    // 3 and 1.
    recorder->start();
    ASSERT_TRUE(bufferEmptied());
    EXPECT_EQ(uploadSizes(), Sizes{3});

    report({{"phase", "abandoned"}, {"selToPanelMs", 40}});
    ASSERT_TRUE(bufferEmptied());
    tarvelo::testing::drainEvents();
    EXPECT_EQ(uploadSizes(), (Sizes{3, 1}));
}

TEST_F(RecorderTest, OneUploadAtATimeTakesWhatWasRecordedMeanwhile) {
    server.failRoute("POST", "/metrics", RouteFailure::slow(200ms));
    fill(2);
    // The task runs at once up to its first wait, so its batch of two is already taken when the
    // next event is recorded.
    QCoro::Task<void> running = recorder->flush();
    recorder->recordCaptureFailed();
    // Returns at once: the running flush sends the new row in its next pass.
    ASSERT_TRUE(awaitTask(recorder->flush(), 50ms));

    ASSERT_TRUE(awaitTask(std::move(running)));
    EXPECT_EQ(uploadSizes(), (Sizes{2, 1}));
    EXPECT_EQ(store.metricBufferCount(), 0);
}

TEST_F(RecorderTest, StoreFailureReachesTheFlushCallerAndLosesOnlyThatEvent) {
    fill(1);
    store.close();
    EXPECT_NO_THROW(recorder->recordCaptureFailed());
    const std::optional<QString> failure = awaitTask(failureOf(recorder->flush()));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(QLatin1String("closed"))) << failure->toStdString();

    // The failed flush let go of the buffer: the next one runs.
    store = LocalStore::open(storePath());
    // The recorder refers to this same store object, so it works on the reopened file. Only the
    // filled row is left; the event recorded while the store was closed is gone.
    ASSERT_TRUE(awaitTask(recorder->flush()));
    EXPECT_EQ(uploadSizes(), Sizes{1});
    EXPECT_EQ(store.metricBufferCount(), 0);
}

TEST_F(RecorderTest, UploadInFlightAtShutdownIsNeverSentAgain) {
    server.failRoute("POST", "/metrics", RouteFailure::slow(150ms));
    fill(2);
    recorder->start();
    // Shutdown must fall between request and answer, so wait until the backend has the request.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", "/metrics").empty(); }));
    // Recorded while the upload is under way: not part of it.
    recorder->recordCaptureFailed();
    // As the capture repository closes: dispose without waiting, then close the store.
    recorder->dispose();
    // dispose() has to come first, because it still deletes the two rows in flight from the store.
    store.close();
    // Longer than the 150 ms delay, so the answer arrives while the store is closed.
    runFor(400);

    // Disposed, the recorder records nothing more.
    store = LocalStore::open(storePath());
    report({{"phase", "abandoned"}, {"selToPanelMs", 40}});
    recorder->recordSyncAttempted({QStringLiteral("w1")});
    ASSERT_TRUE(awaitTask(recorder->flush()));
    // The one row is the failure recorded during the upload; the report and the claim after
    // dispose() added nothing.
    EXPECT_EQ(store.metricBufferCount(), 1);

    // The next start sends only what the shutdown's upload did not carry.
    recorder = makeRecorder(QStringLiteral("1.4.0"));
    recorder->start();
    ASSERT_TRUE(bufferEmptied());
    EXPECT_EQ(uploadSizes(), (Sizes{2, 1}));
    EXPECT_EQ(uploadedEvents(), (QStringList{"capture_empty - {\"selToPanelMs\":0}",
                                             "capture_empty - {\"selToPanelMs\":1}",
                                             "capture_failed - {\"errorKind\":\"unknown\"}"}));
}

TEST_F(RecorderTest, RecorderDestroyedWithAnUploadInFlightTakesItAsSent) {
    server.failRoute("POST", "/metrics", RouteFailure::slow(150ms));
    fill(1);
    recorder->start();
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", "/metrics").empty(); }));
    // Destruction disposes, which deletes the row in flight without waiting for the answer.
    recorder.reset();
    // Lets the late answer arrive with no recorder left to receive it.
    runFor(400);

    EXPECT_EQ(store.metricBufferCount(), 0);
    EXPECT_EQ(uploadSizes(), Sizes{1});
}
