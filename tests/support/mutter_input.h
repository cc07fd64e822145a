#pragma once

#include <QDBusConnection>
#include <QPoint>
#include <QString>

namespace tarvelo::testing {

// Moves the pointer of a headless mutter through its own remote-desktop interface (no
// dialog, no input device), as tests under tests/support/on_headless_mutter.sh need. The
// session is closed when the object goes away. Main thread.
class MutterInput {
public:
    MutterInput();
    ~MutterInput();
    MutterInput(const MutterInput&) = delete;
    MutterInput& operator=(const MutterInput&) = delete;

    // Empty while the session runs; else what failed.
    const QString& error() const { return _error; }
    // To `point` on the virtual monitor, in its pixels. False, with the error, when mutter
    // refused.
    bool moveTo(QPoint point);

private:
    QDBusConnection _bus = QDBusConnection::sessionBus();
    QString _remoteSession;
    QString _castSession;
    QString _stream;
    QString _error;
};

} // namespace tarvelo::testing
