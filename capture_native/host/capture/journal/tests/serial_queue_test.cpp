/*
 * Checks that jobs handed over from several threads run on one worker without overlapping, and
 * that `sync` brings back a result or an exception. It also covers the nested call, which would
 * block for good if it waited for the worker it is running on.
 */
#include "capture_native/host/capture/journal/serial_queue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using tarvelo::host::SerialQueue;

TEST(SerialQueueTest, JobsFromManyThreadsRunOneAtATimeOnOneWorker) {
    SerialQueue queue;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::set<std::thread::id> workers; // touched only inside jobs
    int total = 0;                     // likewise

    std::vector<std::thread> callers;
    for (int t = 0; t < 6; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                queue.sync([&] {
                    // `fetch_add` answers the value before the addition, so anything but 0 means
                    // another job is still between this line and the `fetch_sub`.
                    if (running.fetch_add(1) != 0)
                        ++overlaps;
                    workers.insert(std::this_thread::get_id());
                    ++total;
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();

    EXPECT_EQ(overlaps.load(), 0);
    // 6 callers with 200 jobs each. The counter is a plain int and is exact only because jobs do
    // not overlap.
    EXPECT_EQ(total, 1200);
    ASSERT_EQ(workers.size(), 1u);
    EXPECT_NE(*workers.begin(), std::this_thread::get_id());
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, SyncAnswersTheResultAndRethrowsWhatTheJobThrew) {
    SerialQueue queue;
    EXPECT_EQ(queue.sync([] { return 41 + 1; }), 42);
    EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("disk gone"); }),
                 std::runtime_error);
    // The worker survives a job that threw.
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

TEST(SerialQueueTest, SyncFromInsideAJobRunsAtOnceInsteadOfWaitingForItself) {
    SerialQueue queue;
    // The inner call answers 5 on the worker itself, and the outer job adds 1.
    const int inner = queue.sync([&] { return queue.sync([] { return 5; }) + 1; });
    EXPECT_EQ(inner, 6);
}
