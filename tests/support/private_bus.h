#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>

namespace tarvelo::testing {

// A dbus-daemon on a private address for the life of one test, on which only what the test
// starts answers; connections made through it are closed with it.
class PrivateBus {
public:
    PrivateBus() {
        // The test session's own configuration: no installed service starts on demand.
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" TARVELO_TEST_BUS_CONFIG),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : std::as_const(_names))
            QDBusConnection::disconnectFromBus(name);
        _daemon.kill();
        _daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QDBusConnection connect(const QString& name) {
        _names << name;
        return QDBusConnection::connectToBus(address, name);
    }

    // Empty when the daemon did not start.
    QString address;

private:
    QProcess _daemon;
    QStringList _names;
};

// The services `bus` would start on demand; a test's bus has none but the bus itself.
inline QStringList activatableNames(const QDBusConnection& bus) {
    return bus.interface() ? bus.interface()->activatableServiceNames().value() : QStringList();
}

} // namespace tarvelo::testing
