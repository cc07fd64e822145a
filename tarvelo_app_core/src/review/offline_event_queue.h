#pragma once

#include "tarvelo_api/src/review.h"

#include <QCoroTask>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::app_core {

// Where the queue keeps its events between changes.
class EventQueueStore {
public:
    virtual ~EventQueueStore() = default;
    virtual std::vector<api::SyncEvent> load() = 0;
    // Keeps exactly `events`, replacing what was kept.
    virtual void save(const std::vector<api::SyncEvent>& events) = 0;
};

// Keeps the events in memory only: nothing survives a restart.
class InMemoryEventQueueStore : public EventQueueStore {
public:
    std::vector<api::SyncEvent> load() override { return _events; }
    void save(const std::vector<api::SyncEvent>& events) override { _events = events; }

private:
    std::vector<api::SyncEvent> _events;
};

// What a flush completes with; it carries nothing.
struct FlushResult {};

// Review ratings that could not be sent at once, oldest first, until a flush hands them to
// the backend. Owned by one review controller; main thread only; the queue must outlive a
// flush it started.
class OfflineEventQueue {
public:
    // Events per sync call.
    static constexpr std::size_t kChunkSize = 200;

    using Send =
        std::function<QCoro::Task<std::vector<api::SyncEventResult>>(std::vector<api::SyncEvent>)>;

    // Starts with what `store` kept.
    explicit OfflineEventQueue(
        std::shared_ptr<EventQueueStore> store = std::make_shared<InMemoryEventQueueStore>());

    void enqueue(api::SyncEvent event);
    // Saves only when there was something to clear.
    void clear();

    bool isEmpty() const { return _events.empty(); }
    std::size_t length() const { return _events.size(); }
    // The newest event, none when empty.
    std::optional<api::SyncEvent> last() const;
    const std::vector<api::SyncEvent>& events() const { return _events; }

    // Sends the events queued now in chunks of kChunkSize, in order, through `send` (the
    // client's sync) and drops those the backend settled with a final status. The first
    // failing chunk ends the flush; it and later chunks stay queued, as do events that got
    // `error` or no result, and events queued meanwhile. Never fails.
    QCoro::Task<FlushResult> flush(Send send);

private:
    std::shared_ptr<EventQueueStore> _store;
    std::vector<api::SyncEvent> _events;
};

} // namespace tarvelo::app_core
