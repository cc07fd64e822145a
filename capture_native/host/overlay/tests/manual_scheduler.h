#pragma once

#include "capture_native/host/overlay/overlay_scheduler.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvelo::testing {

// Work runs only when the test advances the clock, in order of due time.
class ManualScheduler : public host::OverlayScheduler {
public:
    struct Entry {
        std::chrono::milliseconds due;
        long order;
        std::function<void()> work;
        bool cancelled = false;
    };

    std::unique_ptr<host::ScheduledWork> schedule(std::chrono::milliseconds delay,
                                                  std::function<void()> work) override {
        auto entry = std::make_shared<Entry>(Entry{_now + delay, _next++, std::move(work)});
        _entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    // Runs everything due by now + `step`, including work scheduled while running.
    void advance(std::chrono::milliseconds step) {
        const auto until = _now + step;
        for (;;) {
            auto due = std::min_element(_entries.begin(), _entries.end(), [](auto& a, auto& b) {
                return std::pair(a->due, a->order) < std::pair(b->due, b->order);
            });
            if (due == _entries.end() || (*due)->due > until)
                break;
            auto entry = *due;
            _entries.erase(due);
            _now = std::max(_now, entry->due);
            if (!entry->cancelled)
                entry->work();
        }
        _now = until;
    }
    // Runs what is due now: the next turn of the event loop.
    void runPending() { advance(std::chrono::milliseconds(0)); }

private:
    struct Handle : host::ScheduledWork {
        explicit Handle(std::shared_ptr<Entry> entry)
            : entry(std::move(entry)) {}
        void cancel() override { entry->cancelled = true; }
        std::shared_ptr<Entry> entry;
    };

    std::chrono::milliseconds _now{0};
    long _next = 0;
    std::vector<std::shared_ptr<Entry>> _entries;
};

} // namespace tarvelo::testing
