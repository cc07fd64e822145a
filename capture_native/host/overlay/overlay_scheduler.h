#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tarvelo::host {

// A piece of work waiting on the main thread's event loop.
class ScheduledWork {
public:
    virtual ~ScheduledWork() = default;
    // The work will not run; harmless after it ran. Dropping the handle does not cancel.
    virtual void cancel() = 0;
};

// Runs work on the main thread after a delay (0: on the next turn of the event loop).
// Work never runs re-entrantly inside `schedule`. Main thread.
class OverlayScheduler {
public:
    virtual ~OverlayScheduler() = default;
    virtual std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> work) = 0;
};

// Over Qt's precise single-shot timers.
std::unique_ptr<OverlayScheduler> makeEventLoopScheduler();

} // namespace tarvelo::host
