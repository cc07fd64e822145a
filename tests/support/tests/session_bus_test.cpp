#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

using tarvelo::testing::activatableNames;
using tarvelo::testing::PrivateBus;

namespace {

// A test without a bus of its own reaches none: not the desktop's session, and not one
// started for it on the X display, which would outlive the test.
TEST(SessionBusTest, ATestWithoutAPrivateBusHasNoSessionBus) {
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
}

TEST(SessionBusTest, APrivateBusStartsNoInstalledService) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    EXPECT_EQ(activatableNames(bus.connect(QStringLiteral("probe"))),
              QStringList{QStringLiteral("org.freedesktop.DBus")});
}

} // namespace
