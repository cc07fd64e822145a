/*
 * Keeps unsent ratings in a list in memory and writes the whole list to the store after a change.
 * The constructor reads the store once; from then on the list leads and the store is its copy. A
 * flush works from a snapshot and removes settled events by id at the end, so the live list may
 * change while a send is awaited.
 */
#include "tarvelo_app_core/src/review/offline_event_queue.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace tarvelo::app_core {

OfflineEventQueue::OfflineEventQueue(std::shared_ptr<EventQueueStore> store)
    : _store(std::move(store))
    , _events(_store->load()) {}

void OfflineEventQueue::enqueue(api::SyncEvent event) {
    _events.push_back(std::move(event));
    _store->save(_events);
}

void OfflineEventQueue::clear() {
    if (_events.empty())
        return;
    _events.clear();
    _store->save(_events);
}

std::optional<api::SyncEvent> OfflineEventQueue::last() const {
    if (_events.empty())
        return std::nullopt;
    return _events.back();
}

QCoro::Task<FlushResult> OfflineEventQueue::flush(Send send) {
    if (_events.empty())
        co_return FlushResult();

    // A copy, because enqueue() or clear() may change _events while send is awaited, which would
    // invalidate iterators into it.
    const std::vector<api::SyncEvent> snapshot = _events;
    QSet<QString> settled;
    for (std::size_t start = 0; start < snapshot.size(); start += kChunkSize) {
        const auto end = snapshot.begin() +
                         static_cast<std::ptrdiff_t>(std::min(snapshot.size(), start + kChunkSize));
        std::vector<api::SyncEvent> chunk(snapshot.begin() + static_cast<std::ptrdiff_t>(start),
                                          end);

        std::vector<api::SyncEventResult> results;
        bool failed = false;
        try {
            results = co_await send(chunk);
        } catch (...) {
            // Offline or refused: what is left waits for a later flush.
            failed = true;
        }
        if (failed)
            break;

        // When an id is answered twice the later result wins: error followed by not_found counts
        // as not_found.
        std::map<QString, api::ReviewStatus> statusById;
        for (const api::SyncEventResult& result : results)
            statusById[result.eventId] = result.status;
        for (const api::SyncEvent& event : chunk) {
            const auto found = statusById.find(event.eventId);
            if (found != statusById.end() && api::isFinal(found->second))
                settled.insert(event.eventId);
        }
    }

    // One save covers the whole flush, including chunks settled before a failing one.
    if (!settled.isEmpty()) {
        std::erase_if(_events,
                      [&](const api::SyncEvent& event) { return settled.contains(event.eventId); });
        _store->save(_events);
    }
    co_return FlushResult();
}

} // namespace tarvelo::app_core
