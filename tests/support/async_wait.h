#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tarvelo::testing {

// Under AddressSanitizer, unoptimised, our code runs ten times slower and more (a sync of 1,200
// words through the fake backend's JSON: 2 s, there 25 s).
#ifdef __SANITIZE_ADDRESS__
inline constexpr std::chrono::milliseconds kAsyncDeadline{60000};
#else
inline constexpr std::chrono::milliseconds kAsyncDeadline{5000};
#endif

// Runs the event loop until `task` finishes, or fails the test after the deadline.
// Answers the task's value; std::nullopt when the deadline passed.
template <typename T>
std::optional<T> awaitTask(QCoro::Task<T> task,
                           std::chrono::milliseconds deadline = kAsyncDeadline) {
    std::optional<T> result;
    bool done = false;
    QEventLoop loop;
    task.then([&](T value) {
        result = std::move(value);
        done = true;
        loop.quit();
    });
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    if (!done)
        ADD_FAILURE() << "task did not finish within " << deadline.count() << " ms";
    return result;
}

inline bool awaitTask(QCoro::Task<void> task, std::chrono::milliseconds deadline = kAsyncDeadline) {
    bool done = false;
    QEventLoop loop;
    task.then([&]() {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    if (!done)
        ADD_FAILURE() << "task did not finish within " << deadline.count() << " ms";
    return done;
}

// Processes events until `condition` holds; false after the deadline, no test failure: for a
// wait that a person who sees nothing follows with another try.
inline bool holdsWithin(const std::function<bool()>& condition,
                        std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (!condition()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes events until `condition` holds; false (and a test failure) after the deadline.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = kAsyncDeadline) {
    if (holdsWithin(condition, deadline))
        return true;
    ADD_FAILURE() << "condition did not hold within " << deadline.count() << " ms";
    return false;
}

// Lets every message already queued on the event loop be delivered.
inline void drainEvents() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tarvelo::testing
