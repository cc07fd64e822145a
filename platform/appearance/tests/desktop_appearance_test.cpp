/*
 * Tests the appearance once without a bus, where only the mode and the platform's palette count,
 * and once against an imitation portal on a private bus. The portal's object and service name must
 * be registered before the appearance is created, because its constructor sends the first read.
 * Answers and signals cross the bus asynchronously, so those checks use waitUntil(), while apply()
 * has taken effect when it returns.
 */
#include "platform/appearance/desktop_appearance.h"
#include "tests/support/async_wait.h"
#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tarvelo::platform;
using tarvelo::testing::PrivateBus;
using tarvelo::testing::waitUntil;

namespace {

// Looks at the installed palette, whereas isDark() only tells the decision. Checking both shows
// that the one led to the other.
bool windowIsDark() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// A stand-in for the desktop portal's settings on a private bus.
class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Read() answers with this value. Changing it announces nothing, so a test has to emit
    // SettingChanged itself.
    uint colorScheme = 0;

Q_SIGNALS:
    // Qt exports signals and slots under the names they have here, so this one and Read() must
    // keep the portal's spelling and argument types.
    void SettingChanged(const QString& settingsNamespace, const QString& key,
                        const QDBusVariant& value);

public Q_SLOTS:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key) {
        if (settingsNamespace != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // The portal nests the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }
};

} // namespace

TEST(DesktopAppearance, ForcedModesOverrideAndSystemRestoresThePlatformPalette) {
    const QPalette platform = QGuiApplication::palette();
    // No connection was opened under this name, so it counts as disconnected and the desktop that
    // runs the tests cannot influence the result.
    DesktopAppearance appearance(QDBusConnection(QStringLiteral("no bus")));
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&] { ++changes; });

    appearance.apply(AppearanceMode::Dark);
    EXPECT_TRUE(appearance.isDark());
    EXPECT_TRUE(windowIsDark());
    // A menu bar and its menus take the screens' dark ground, not a plain grey.
    QMenuBar bar;
    EXPECT_EQ(bar.palette().color(QPalette::Window), QColor(0x22, 0x1b, 0x17));
    EXPECT_EQ(bar.addMenu(QStringLiteral("Tarvelo"))->palette().color(QPalette::Window),
              QColor(0x22, 0x1b, 0x17));

    appearance.apply(AppearanceMode::Light);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_FALSE(windowIsDark());

    appearance.apply(AppearanceMode::System);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), platform.color(QPalette::Window));
    EXPECT_EQ(appearance.isDark(), platform.color(QPalette::Window).lightness() < 128);
    // One signal for each apply() call, the return to System included.
    EXPECT_EQ(changes, 3);
}

TEST(DesktopAppearance, SystemModeFollowsThePortalsColorSchemeAndItsChanges) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    PortalSettings portal;
    // Set before the appearance exists, so the first read already finds "prefers dark".
    portal.colorScheme = 1;
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    DesktopAppearance appearance(bus.connect(QStringLiteral("app")));
    ASSERT_TRUE(waitUntil([&] { return appearance.isDark(); }));
    EXPECT_TRUE(windowIsDark());

    // `colorScheme` stays 1, so the switch to light can only come from this signal. Its value has
    // no second variant around it, unlike the answer of Read().
    Q_EMIT portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                                 QStringLiteral("color-scheme"), QDBusVariant(uint(2)));
    ASSERT_TRUE(waitUntil([&] { return !appearance.isDark(); }));
    EXPECT_FALSE(windowIsDark());

    // The portal prefers light by now, so a dark result shows that the forced mode wins.
    appearance.apply(AppearanceMode::Dark);
    EXPECT_TRUE(appearance.isDark());
}

#include "desktop_appearance_test.moc"
