/*
 * Covers the center's delivery rules: order and user info, observers whose owner is gone, and
 * posts from another thread. The first two tests rely on a post from the center's own thread
 * having run its observers by the time it returns; the last one has to wait for the event loop.
 */
#include "platform/notification_center/notification_center.h"
#include "tests/support/async_wait.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using tarvelo::platform::Notification;
using tarvelo::platform::NotificationCenter;

TEST(NotificationCenter, ObserversOfTheNameRunInOrderWithTheUserInfo) {
    NotificationCenter center;
    QObject owner;
    QStringList seen;
    center.observe(QStringLiteral("tarvelo.showSurface"), &owner, [&](const Notification& n) {
        seen << QStringLiteral("first ") + n.userInfo.value(QStringLiteral("surface")).toString();
    });
    center.observe(QStringLiteral("tarvelo.showSurface"), &owner,
                   [&](const Notification&) { seen << QStringLiteral("second"); });
    // Must stay silent: nothing is posted under this name, so its text would show up in the final
    // list if names were mixed.
    center.observe(QStringLiteral("tarvelo.hideSurface"), &owner,
                   [&](const Notification&) { seen << QStringLiteral("other name"); });

    center.post(QStringLiteral("tarvelo.showSurface"),
                {{QStringLiteral("surface"), QStringLiteral("review")}});
    // Without user info the lookup gives an empty string, hence "first " with its trailing space
    // below.
    center.post(QStringLiteral("tarvelo.showSurface"));

    EXPECT_EQ(seen, (QStringList{QStringLiteral("first review"), QStringLiteral("second"),
                                 QStringLiteral("first "), QStringLiteral("second")}));
}

TEST(NotificationCenter, AnObserverWhoseOwnerIsGoneNeverRuns) {
    NotificationCenter center;
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    center.observe(QStringLiteral("tarvelo.requestOnboarding"), owner.get(),
                   [&](const Notification&) { ++runs; });
    center.post(QStringLiteral("tarvelo.requestOnboarding"));
    // Destroying the owner clears the center's weak pointer; the second post then drops the entry,
    // and the count stays at 1.
    owner.reset();
    center.post(QStringLiteral("tarvelo.requestOnboarding"));
    EXPECT_EQ(runs, 1);
}

TEST(NotificationCenter, APostFromAnotherThreadRunsTheObserverOnTheMainThread) {
    NotificationCenter center;
    QObject owner;
    QThread* ranOn = nullptr;
    center.observe(QStringLiteral("tarvelo.shortcutsChanged"), &owner,
                   [&](const Notification&) { ranOn = QThread::currentThread(); });

    std::unique_ptr<QThread> worker(
        QThread::create([&] { center.post(QStringLiteral("tarvelo.shortcutsChanged")); }));
    worker->start();
    // Waiting blocks this thread without running its event loop, so the queued delivery is still
    // pending when the worker has ended.
    worker->wait();

    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return ranOn != nullptr; }));
    // The observer ran on the thread that created the center, not on the one that posted.
    EXPECT_EQ(ranOn, QThread::currentThread());
}
