/*
 * Runs the motion preference against a settings object served on a private bus, so the desktop's
 * real settings play no part. One test has no bus at all; the other follows the value from the
 * first read through a change signal.
 */
#include "platform/motion/desktop_motion_preference.h"
#include "tests/support/async_wait.h"
#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <gtest/gtest.h>

using tarvelo::platform::DesktopMotionPreference;
using tarvelo::testing::PrivateBus;
using tarvelo::testing::waitUntil;

namespace {

// A stand-in for the desktop portal's settings on a private bus.
class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Starts as false, the opposite of the preference's default, so the first read has a visible
    // effect.
    bool enableAnimations = false;

Q_SIGNALS:
    void SettingChanged(const QString& settingsNamespace, const QString& key,
                        const QDBusVariant& value);

public Q_SLOTS:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key) {
        // An unknown key gets an empty variant, which the preference does not take as a wish to
        // reduce motion.
        if (settingsNamespace != QLatin1String("org.gnome.desktop.interface") ||
            key != QLatin1String("enable-animations"))
            return QDBusVariant(QVariant());
        // The portal nests the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations)));
    }
};

} // namespace

TEST(DesktopMotionPreference, AnimationsStayOnWithoutAPortal) {
    // No connection was ever opened under this name, so isConnected() is false and the constructor
    // returns before it subscribes or reads.
    DesktopMotionPreference motion(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_FALSE(motion.reduceMotion());
}

TEST(DesktopMotionPreference, FollowsTheDesktopsEnableAnimationsAndItsChanges) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    PortalSettings portal;
    // The object and the service name must be in place before the preference is built, because its
    // constructor already sends the read.
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    DesktopMotionPreference motion(bus.connect(QStringLiteral("app")));
    int changes = 0;
    QObject::connect(&motion, &DesktopMotionPreference::changed, [&] { ++changes; });
    ASSERT_TRUE(waitUntil([&] { return motion.reduceMotion(); }));

    Q_EMIT portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                 QStringLiteral("enable-animations"), QDBusVariant(true));
    ASSERT_TRUE(waitUntil([&] { return !motion.reduceMotion(); }));
    // One change for the read (reduceMotion false to true) and one for the signal (true to false).
    EXPECT_EQ(changes, 2);
}

#include "desktop_motion_preference_test.moc"
