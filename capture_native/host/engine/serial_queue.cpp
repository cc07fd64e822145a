/*
 * Runs jobs one at a time, in the order they were queued, on a single worker thread that lives as
 * long as the queue. Destruction lets the jobs already queued finish before joining.
 */
#include "capture_native/host/engine/serial_queue.h"

#include <pthread.h>

namespace tarvelo::host {

SerialQueue::SerialQueue() {
    // The id is written before any caller can reach `sync`, and never again.
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    _worker = std::thread([this, &started] {
        _workerId = std::this_thread::get_id();
        pthread_setname_np(pthread_self(), "tarvelo-serial");
        started.set_value();
        run();
    });
    ready.wait();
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
            // Waking with nothing queued means _stopping is set; while jobs remain they still run
            // first.
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Called with the mutex released, so a job can itself enqueue without deadlock.
        job();
    }
}

} // namespace tarvelo::host
