/*
 * One mutex guards the job deque and the stopping flag, and a condition variable wakes the worker.
 * Callers push at the back; the worker takes from the front and runs the job with the mutex
 * released, so a running job can queue more work without a deadlock.
 */
#include "capture_native/host/capture/journal/serial_queue.h"

#include <pthread.h>

namespace tarvelo::host {

SerialQueue::SerialQueue() {
    _worker = std::thread([this] {
        pthread_setname_np(pthread_self(), "tarvelo-serial");
        run();
    });
    // Written before any caller can reach `sync`; jobs read it after the queue's mutex.
    _workerId = _worker.get_id();
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _worker.join();
}

void SerialQueue::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Stopping alone does not end the loop: jobs still queued run first.
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

} // namespace tarvelo::host
