#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace tarvelo::host {

// One worker thread that runs the functions handed to it one at a time, in the order they
// arrive. Create and destroy it on one thread; `sync` may be called from any thread.
// Destruction runs what is still queued, then joins the worker.
class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Runs `fn` on the worker and blocks until it has run; answers its result and rethrows
    // what it threw. Called from a function already running on this queue, it runs `fn` at
    // once instead of waiting for itself.
    template <typename F> std::invoke_result_t<F&> sync(F&& fn) {
        using Result = std::invoke_result_t<F&>;
        if (isCurrent())
            return fn();
        std::packaged_task<Result()> task([&fn]() -> Result { return fn(); });
        std::future<Result> done = task.get_future();
        enqueue([&task] { task(); });
        return done.get();
    }

    // Runs `fn` on the worker after what is queued, without waiting for it.
    void post(std::function<void()> fn) { enqueue(std::move(fn)); }

    // True on the worker thread.
    bool isCurrent() const { return std::this_thread::get_id() == _workerId; }

private:
    void enqueue(std::function<void()> job);
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::thread _worker;
    std::thread::id _workerId;
};

} // namespace tarvelo::host
