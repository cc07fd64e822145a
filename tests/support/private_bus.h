#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>

namespace tarvelo::testing {

// A dbus-daemon on a private address for the life of one test; connections made through it
// are closed with it.
class PrivateBus {
public:
    PrivateBus() {
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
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

} // namespace tarvelo::testing
