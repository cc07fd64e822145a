/*
 * Runs the client against a fake notification server on the session bus, so the tests check what
 * travels over D-Bus. The fixture holds both ends: the server on a named connection of its own,
 * and the client, whose activated signals are collected in a list. A test calls startServer(),
 * then shows notifications with showAndWait() and reads the server's record, or emits the server's
 * signals and looks at the list. The traffic is asynchronous, so before checking that something
 * did not happen, a test has to let it arrive: flush() and drainEvents() serve for that.
 */
#include "platform/notifications/freedesktop_notification_service.h"
#include "tests/support/async_wait.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <gtest/gtest.h>

using namespace tarvelo::platform;
using tarvelo::testing::drainEvents;
using tarvelo::testing::FakeNotificationServer;
using tarvelo::testing::waitUntil;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    ~FreedesktopNotificationsTest() override {
        if (_registered)
            server.unregisterFrom(_serverBus);
        // Qt keeps named connections for the whole process; left open, the next test would be
        // given the same one again.
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    void startServer() {
        ASSERT_TRUE(_serverBus.isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(server.registerOn(_serverBus))
            << _serverBus.lastError().message().toStdString();
        // Set last, so the destructor unregisters only a server that was registered.
        _registered = true;
    }

    // Shows a notification and waits until the server has it; its server id.
    uint showAndWait(const DesktopNotification& notification) {
        // Taken before show(), so the wait ends on this notification and not on one already
        // recorded; a wait that runs out gives 0.
        const qsizetype before = server.received.size();
        client.show(notification);
        if (!waitUntil([&] { return server.received.size() > before; }))
            return 0;
        return server.received.last().id;
    }

    std::optional<bool> askPermission() {
        std::optional<bool> answer;
        client.requestPermission([&](bool granted) { answer = granted; });
        waitUntil([&] { return answer.has_value(); });
        // None means that no answer came in time, so comparing with false also proves that one
        // arrived.
        return answer;
    }

    // Waits until the bus daemon has routed everything `bus` sent so far.
    static void flush(QDBusConnection bus) {
        // The daemon handles the messages of one connection in order, so its reply to Ping follows
        // the routing of all earlier ones. The receivers may still have them waiting.
        QDBusPendingCallWatcher ping(bus.asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"))));
        waitUntil([&] { return ping.isFinished(); });
    }

    QDBusConnection _serverBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notification-server");
    bool _registered = false;
    FakeNotificationServer server;
    FreedesktopNotificationService client;
    QList<QVariantMap> activations;
    QMetaObject::Connection _recording =
        QObject::connect(&client, &NotificationService::activated,
                         [this](const QVariantMap& userInfo) { activations.append(userInfo); });
};

const DesktopNotification kReminder{QStringLiteral("daily"),
                                    QStringLiteral("Time to review"),
                                    QStringLiteral("5 words are due"),
                                    {{QStringLiteral("surface"), QStringLiteral("review")}}};

TEST_F(FreedesktopNotificationsTest, PermissionIsTheServiceAnswering) {
    // Else the bus would start the computer's own notification server for the question.
    ASSERT_EQ(tarvelo::testing::activatableNames(_serverBus),
              QStringList{QStringLiteral("org.freedesktop.DBus")});
    EXPECT_EQ(askPermission(), false);
    startServer();
    // The same client asks again: an answer kept from the first question would still be false.
    EXPECT_EQ(askPermission(), true);
}

TEST_F(FreedesktopNotificationsTest, NotifySendsTheNotificationWithSoundAndADefaultAction) {
    startServer();
    showAndWait(kReminder);
    ASSERT_EQ(server.received.size(), 1);
    const FakeNotificationServer::Received& got = server.received.first();
    EXPECT_EQ(got.appName, QStringLiteral("Tarvelo"));
    EXPECT_EQ(got.replacesId, 0u);
    EXPECT_EQ(got.summary, kReminder.title);
    EXPECT_EQ(got.body, kReminder.body);
    ASSERT_GE(got.actions.size(), 2);
    EXPECT_EQ(got.actions.first(), QStringLiteral("default"));
    EXPECT_EQ(got.hints.value(QStringLiteral("sound-name")), QStringLiteral("message-new-instant"));
    EXPECT_EQ(got.hints.value(QStringLiteral("desktop-entry")),
              QStringLiteral("org.tarvelo.Tarvelo"));
}

TEST_F(FreedesktopNotificationsTest, BodyIsEscapedOnlyWhereTheServerReadsMarkup) {
    const QString body = QStringLiteral("<b>café</b> & <a href=\"file:///etc\">x</a>");
    struct Case {
        bool markup;
        QString expected;
    };
    // Quotes stay as they are, and each ampersand is escaped once: replacing it after the angle
    // brackets would escape the new entities a second time.
    const Case cases[] = {
        {false, body},
        {true,
         QStringLiteral("&lt;b&gt;café&lt;/b&gt; &amp; &lt;a href=\"file:///etc\"&gt;x&lt;/a&gt;")},
    };
    startServer();
    for (const Case& c : cases) {
        // The list changes between two notifications while the server keeps running, so the second
        // case passes only if the client goes by the new list.
        server.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        if (c.markup)
            server.capabilities << QStringLiteral("body-markup");
        showAndWait({QString(), QStringLiteral("<title>"), body, {}});
        EXPECT_EQ(server.received.last().body, c.expected) << "markup " << c.markup;
        EXPECT_EQ(server.received.last().summary, QStringLiteral("<title>"));
    }
}

TEST_F(FreedesktopNotificationsTest, SameTagReplacesTheNotificationStillShown) {
    startServer();
    const uint first = showAndWait(kReminder);
    showAndWait({QStringLiteral("confirmation"), QStringLiteral("On"), QStringLiteral("b"), {}});
    // 0 means that nothing is replaced: another tag leaves the reminder alone, and the next
    // reminder still names its id.
    EXPECT_EQ(server.received.last().replacesId, 0u);
    showAndWait(kReminder);
    EXPECT_EQ(server.received.last().replacesId, first);

    // Once the server closed it, the next one is new.
    Q_EMIT server.NotificationClosed(first, 2);
    // flush() gets the signal routed to the client and drainEvents() lets the client handle it;
    // without them the next show() could still name the closed id.
    flush(_serverBus);
    drainEvents();
    showAndWait(kReminder);
    EXPECT_EQ(server.received.last().replacesId, 0u);
}

TEST_F(FreedesktopNotificationsTest, ClickHandsBackTheUserInfo) {
    startServer();
    const uint id = showAndWait(kReminder);
    Q_EMIT server.ActionInvoked(id, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !activations.isEmpty(); }));
    EXPECT_EQ(activations, QList<QVariantMap>{kReminder.userInfo});
}

TEST_F(FreedesktopNotificationsTest, IgnoresClicksOnOthersNotificationsAndFromOtherSenders) {
    startServer();
    const uint id = showAndWait(kReminder);
    const uint otherId = showAndWait({QString(),
                                      QStringLiteral("t"),
                                      QStringLiteral("b"),
                                      {{QStringLiteral("surface"), QStringLiteral("settings")}}});

    // Another program's notification, and the same id claimed by a peer that does not own
    // the service name.
    Q_EMIT server.ActionInvoked(id + 100, QStringLiteral("default"));
    // A second connection has its own unique name on the bus, so path, interface and id all match
    // and only the sender differs.
    QDBusConnection intruder =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "intruder");
    QDBusMessage forged =
        QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    forged << id << QStringLiteral("default");
    ASSERT_TRUE(intruder.send(forged));
    // Signals from two connections have no fixed order between them, so both are flushed before
    // the server goes on.
    flush(intruder);
    flush(_serverBus);

    // A closed notification no longer answers.
    Q_EMIT server.NotificationClosed(id, 2);
    Q_EMIT server.ActionInvoked(id, QStringLiteral("default"));
    // Sent last on the server's connection, this click arrives after the server's clicks that must
    // be ignored. Once it is seen they have been handled too, and a single entry in the list shows
    // that none of them counted.
    Q_EMIT server.ActionInvoked(otherId, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !activations.isEmpty(); }));
    drainEvents();
    const QVariantMap other{{QStringLiteral("surface"), QStringLiteral("settings")}};
    EXPECT_EQ(activations, QList<QVariantMap>{other});
}

} // namespace
