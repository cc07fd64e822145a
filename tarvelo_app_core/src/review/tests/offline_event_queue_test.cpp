/*
 * Checks the offline queue against a fake backend: how a flush splits events, which ones it drops
 * and when it writes the store. Tests queue events and flush them through the client's sync, then
 * compare the requests the backend recorded, the events left and the number of saves. Failures are
 * set per route and can skip requests, so one chunk can be refused after another succeeded.
 */
#include "tarvelo_app_core/src/review/offline_event_queue.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvelo::api;
using tarvelo::app_core::EventQueueStore;
using tarvelo::app_core::InMemoryEventQueueStore;
using tarvelo::app_core::OfflineEventQueue;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;

namespace {

// Counts how often the queue saves.
class CountingStore : public InMemoryEventQueueStore {
public:
    void save(const std::vector<SyncEvent>& events) override {
        // The count lets a test tell one save per flush from one per chunk.
        ++saves;
        InMemoryEventQueueStore::save(events);
    }
    int saves = 0;
};

SyncEvent rating(const QString& id, const char* wordId = "w1") {
    return {QString::fromUtf8(wordId), id, Rating::good, 1700000000000, QStringLiteral("app")};
}

QStringList idsOf(const std::vector<SyncEvent>& events) {
    QStringList ids;
    for (const SyncEvent& event : events)
        ids << event.eventId;
    return ids;
}

class OfflineEventQueueTest : public ::testing::Test {
protected:
    // w1 is a live word and w2 a deleted one. The fixture shares the store with the queue, so
    // tests can read its count and contents directly.
    OfflineEventQueueTest() {
        backend.seed(Json::parse(R"({"accounts": [{"id": "u1", "token": "t1", "words": [
            {"id": "w1", "surface_unit": "ran"}, {"id": "w2", "surface_unit": "gone", "deleted_at": 1}]}]})"));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        api->setToken(QStringLiteral("t1"));
        store = std::make_shared<CountingStore>();
        queue = std::make_unique<OfflineEventQueue>(store);
    }

    // Queues e0 up to e(count − 1). Each enqueue saves once, so the count is reset to make later
    // expectations cover the flush alone.
    void enqueueMany(int count) {
        for (int i = 0; i < count; ++i)
            queue->enqueue(rating(QStringLiteral("e%1").arg(i)));
        store->saves = 0;
    }
    void flush() {
        ASSERT_TRUE(awaitTask(queue->flush([this](std::vector<SyncEvent> chunk) {
                        return api->sync(std::move(chunk));
                    })).has_value());
    }
    std::vector<std::size_t> chunkSizes() const {
        std::vector<std::size_t> sizes;
        // Refused requests are recorded too, so a chunk answered with 503 still counts.
        for (const auto& request : backend.requestsTo("POST", "/sync"))
            sizes.push_back(request.json()["events"].size());
        return sizes;
    }

    FakeBackend backend;
    std::unique_ptr<TarveloApi> api;
    std::shared_ptr<CountingStore> store;
    std::unique_ptr<OfflineEventQueue> queue;
};

} // namespace

// 450 events make chunks starting at 0, 200 and 400. The last holds 50, so its final event, at
// position 49, is e449.
TEST_F(OfflineEventQueueTest, FlushSendsChunksInOrderAndDropsSettledEvents) {
    enqueueMany(450);
    flush();
    EXPECT_EQ(chunkSizes(), (std::vector<std::size_t>{200, 200, 50}));
    const auto requests = backend.requestsTo("POST", "/sync");
    EXPECT_EQ(requests[0].json()["events"][0]["event_id"], "e0");
    EXPECT_EQ(requests[1].json()["events"][0]["event_id"], "e200");
    EXPECT_EQ(requests[2].json()["events"][49]["event_id"], "e449");
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_EQ(store->saves, 1);
    EXPECT_TRUE(store->load().empty());
}

TEST_F(OfflineEventQueueTest, AFailingChunkStopsTheFlushAndKeepsTheRest) {
    enqueueMany(450);
    // The first chunk passes and the second is refused: e0 to e199 are settled, 450 − 200 = 250
    // stay, and e200 is now the oldest.
    backend.failRoute("POST", "/sync", RouteFailure::answer(503).skipping(1));
    flush();
    EXPECT_EQ(chunkSizes(), (std::vector<std::size_t>{200, 200})) << "the third chunk is not sent";
    EXPECT_EQ(queue->length(), 250u);
    EXPECT_EQ(queue->events().front().eventId, "e200");
    EXPECT_EQ(store->saves, 1);

    backend.clearFailures();
    backend.clearRequests();
    backend.failRoute("POST", "/sync", RouteFailure::dropConnection());
    flush();
    EXPECT_EQ(queue->length(), 250u) << "offline keeps everything";
    EXPECT_EQ(store->saves, 1) << "nothing settled, nothing saved";
}

TEST_F(OfflineEventQueueTest, OnlyFinalStatusesSettleAnEvent) {
    queue->enqueue(rating(QStringLiteral("applied")));
    queue->enqueue(rating(QStringLiteral("deleted"), "w2"));
    queue->enqueue(rating(QStringLiteral("missing"), "nope"));
    queue->enqueue(rating(QStringLiteral("errored")));
    queue->enqueue(rating(QStringLiteral("unanswered")));
    // One prepared answer covers several cases: two final statuses, an id answered twice where the
    // later not_found replaces the error, a lone error, an id left out, and an id that was not
    // sent.
    backend.failRoute("POST", "/sync",
                      RouteFailure::answer(200, R"({"results": [
        {"eventId": "applied", "status": "applied"}, {"eventId": "deleted", "status": "unit_deleted"},
        {"eventId": "missing", "status": "error"}, {"eventId": "missing", "status": "not_found"},
        {"eventId": "errored", "status": "error"}, {"eventId": "stranger", "status": "applied"}]})")
                          .times(1));
    flush();
    EXPECT_EQ(idsOf(queue->events()), (QStringList{"errored", "unanswered"}));

    backend.failRoute("POST", "/sync", RouteFailure::answer(200, R"({"results": []})").times(1));
    store->saves = 0;
    flush();
    EXPECT_EQ(queue->length(), 2u);
    EXPECT_EQ(store->saves, 0);

    // Both prepared answers are used up, so this flush reaches the backend's own handling.
    flush();
    EXPECT_TRUE(queue->isEmpty()) << "the real backend applies both";
}

TEST_F(OfflineEventQueueTest, EventsQueuedDuringAFlushStay) {
    enqueueMany(3);
    // The coroutine runs to its first suspension before the call returns, so the snapshot of e0 to
    // e2 is already taken when the late event is queued.
    auto flushing =
        queue->flush([this](std::vector<SyncEvent> chunk) { return api->sync(std::move(chunk)); });
    queue->enqueue(rating(QStringLiteral("late")));
    ASSERT_TRUE(awaitTask(std::move(flushing)).has_value());
    EXPECT_EQ(idsOf(queue->events()), QStringList{"late"});
    EXPECT_EQ(queue->last()->eventId, "late");
}

TEST_F(OfflineEventQueueTest, ClearAndStartFromTheStore) {
    queue->clear();
    EXPECT_EQ(store->saves, 0) << "an empty queue is left alone";
    EXPECT_FALSE(queue->last().has_value());
    EXPECT_TRUE(awaitTask(queue->flush([](std::vector<SyncEvent>)
                                           -> QCoro::Task<std::vector<SyncEventResult>> {
                    ADD_FAILURE() << "an empty queue sends nothing";
                    co_return {};
                })).has_value());

    queue->enqueue(rating(QStringLiteral("a")));
    queue->enqueue(rating(QStringLiteral("b")));
    // The second queue loads without saving, so a, b and the clear below make three saves.
    EXPECT_EQ(OfflineEventQueue(store).length(), 2u)
        << "a new queue starts with what the store kept";
    queue->clear();
    EXPECT_EQ(store->saves, 3);
    EXPECT_TRUE(store->load().empty());
}
