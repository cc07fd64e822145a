#include "platform/hot_keys/portal_hot_key_controller.h"
#include "tests/support/async_wait.h"
#include "tests/support/private_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

using tarvelo::platform::PortalHotKeyController;
using tarvelo::testing::drainEvents;
using tarvelo::testing::PrivateBus;
using tarvelo::testing::waitUntil;

namespace {

// The second case tells the portal's order from the order of the bits: the mask is 0x5, with Shift
// as its lowest bit, yet CTRL has to come first.
TEST(PortalHotKeyController, CombinationsAreNamedAsThePortalReadsThem) {
    const struct Case {
        const char* name;
        quint32 keysym;
        quint32 modifiers;
        const char* trigger;
    } cases[] = {
        {"the default capture shortcut", 0x65, 0x8, "ALT+e"},
        {"modifiers in the portal's order", 0xffbe, 0x1 | 0x4, "CTRL+SHIFT+F1"},
        {"the super key and a named key", 0x20, 0x40, "LOGO+space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortalHotKeyController::triggerName(c.keysym, c.modifiers),
                  QString::fromLatin1(c.trigger));
    }
}

// The controller takes the default session bus here, so the test holds only where that bus has no
// portal. A refused shortcut must not be stored either, which the last check shows.
TEST(PortalHotKeyController, WithoutThePortalEveryShortcutIsRefused) {
    PortalHotKeyController controller;
    EXPECT_FALSE(controller.available());
    EXPECT_FALSE(controller.registerHotKey(0x65, 0x8, 0, QStringLiteral("Capture"), [] {}));
    EXPECT_FALSE(controller.isRegistered());
}

// A stand-in for the desktop's GlobalShortcuts portal on a private bus: it records the
// shortcuts each call carries as "<id> <description> <trigger>" lines, answers every request
// at once, and sends Activated for a press.
class FakeShortcutsPortal : public QDBusVirtualObject {
public:
    // CreateSession's answer and press() both use this path. The controller ignores an Activated
    // signal whose session differs from the handle it was given.
    static constexpr char kSession[] = "/org/freedesktop/portal/desktop/session/tarvelo";

    explicit FakeShortcutsPortal(QDBusConnection bus)
        : _bus(std::move(bus)) {}

    // Runs on the portal's thread. The argument counts are those of the finished calls:
    // CreateSession has its options alone, BindShortcuts has session, shortcuts, parent window and
    // options. Returning false leaves the message unhandled, and QtDBus then answers with an
    // error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("Get")) {
            // Properties.Get answers with a variant, hence the QDBusVariant around the number.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        if (member == QLatin1String("CreateSession") && args.size() == 1) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args[0]);
            record(QStringLiteral("CreateSession"), options.value(QStringLiteral("shortcuts")));
            respond(message, connection, options,
                    {{QStringLiteral("session_handle"), QString::fromLatin1(kSession)}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts") && args.size() == 4) {
            record(QStringLiteral("BindShortcuts"), args[1]);
            // The token that names the request object is in the options, which are the last
            // argument of this call.
            respond(message, connection, qdbus_cast<QVariantMap>(args[3]), {});
            return true;
        }
        if (member == QLatin1String("Close")) {
            // The controller closes a session with a blocking call, so even an empty answer has to
            // be sent.
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    QStringList calls() const {
        // The test thread reads while record() appends on the portal's thread, so the lock covers
        // the copy that is returned.
        QMutexLocker lock(&_mutex);
        return _calls;
    }
    void press(const QString& shortcut) {
        QDBusMessage activated = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        // The order is session, shortcut id, timestamp, options. The controller reads the first
        // two and needs at least that many.
        activated << QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kSession))) << shortcut
                  << qulonglong(0) << QVariantMap();
        _bus.send(activated);
    }

private:
    // Takes the a(sa{sv}) list apart by hand, so the begin and end calls must mirror its nesting.
    // An entry becomes a line such as "tarvelo-2 Open Review ALT+SHIFT+r". The lock is taken only
    // for the append, once the text is ready.
    void record(const QString& call, const QVariant& shortcuts) {
        QStringList lines;
        const QDBusArgument list = shortcuts.value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            lines << id + QLatin1Char(' ') +
                         properties.value(QStringLiteral("description")).toString() +
                         QLatin1Char(' ') +
                         properties.value(QStringLiteral("preferred_trigger")).toString();
        }
        list.endArray();
        QMutexLocker lock(&_mutex);
        _calls << call + QStringLiteral(": ") + lines.join(QStringLiteral(", "));
    }
    // The request object's path the caller computed from its name and token, then its
    // Response, then the call's answer.
    static void respond(const QDBusMessage& message, const QDBusConnection& connection,
                        const QVariantMap& options, const QVariantMap& results) {
        // The path holds the caller's unique bus name without its colon and with dots as
        // underscores: a sender ":1.5" with token "t" gives a path ending in "request/1_5/t".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Response code 0 means the request succeeded; the results follow it.
        response << 0u << results;
        connection.send(response);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    }

    QDBusConnection _bus;
    mutable QMutex _mutex;
    QStringList _calls;
};

TEST(PortalHotKeyController, EachShortcutReachesThePortalWithItsOwnDescriptionAndFires) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    FakeShortcutsPortal portal(portalBus);
    // Calls reach the portal on its own thread, so the controller's blocking question on the
    // main thread gets its answer.
    QThread portalThread;
    portal.moveToThread(&portalThread);
    portalThread.start();
    // Declared after the portal and its thread, so it runs before either is destroyed, also when
    // an ASSERT leaves the test early. A QThread destroyed while still running aborts the program.
    const auto stop = qScopeGuard([&] {
        portalThread.quit();
        portalThread.wait();
    });
    // The object is registered before the service name, so whoever finds the name also finds the
    // object behind it.
    ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                &portal));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    PortalHotKeyController controller(bus.connect(QStringLiteral("tarvelo")));
    ASSERT_TRUE(controller.available());
    QStringList fired;
    ASSERT_TRUE(controller.registerHotKey(0x65, 0x8, 1,
                                          QStringLiteral("Capture the word under the pointer"),
                                          [&] { fired << QStringLiteral("capture"); }));
    ASSERT_TRUE(controller.registerHotKey(0x72, 0x8 | 0x1, 2, QStringLiteral("Open Review"),
                                          [&] { fired << QStringLiteral("review"); }));

    // Registered together, bound once: KDE 5.27 reads CreateSession's, later desktops
    // BindShortcuts'.
    const QString bound = QStringLiteral("tarvelo-1 Capture the word under the pointer ALT+e, "
                                         "tarvelo-2 Open Review ALT+SHIFT+r");
    // The registrations above have only started a timer. The two calls follow once events run, one
    // for each portal method and not one for each shortcut.
    ASSERT_TRUE(waitUntil([&] { return portal.calls().size() == 2; }))
        << portal.calls().join(u'\n').toStdString();
    EXPECT_EQ(portal.calls(), (QStringList{QStringLiteral("CreateSession: ") + bound,
                                           QStringLiteral("BindShortcuts: ") + bound}));

    // The session's handle reaches the main thread a turn after the binding.
    EXPECT_TRUE(waitUntil([&] {
        // The controller drops a press that comes before it has the handle, so each round presses
        // again. More than one press may get through, which is why only the first entry is
        // compared below.
        portal.press(QStringLiteral("tarvelo-2"));
        drainEvents();
        return !fired.isEmpty();
    }));
    EXPECT_EQ(fired.value(0), QStringLiteral("review"));
}

} // namespace
