#pragma once

#include "platform/wayland_portal/portal_request.h"

#include <QDBusConnection>
#include <QPoint>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>
#include <variant>

namespace tarvelo::platform {

// The monitor a screencast shows: its PipeWire node and where it lies on the desktop
// (logical pixels, as the compositor reports them).
struct ScreencastStream {
    quint32 node = 0;
    QPoint position;
    QSize size;
};

// One ScreenCast portal session on a monitor, with the pointer sent as metadata beside the
// frames (not painted into them) and permission to restore it later without a dialog. The
// session is closed when the object goes away. Any thread with a QThread; every call blocks.
class ScreencastSession {
public:
    // Creates the session, selects one monitor and starts it. With a `restoreToken` from an
    // earlier start the desktop restores that choice without asking; else (or when it cannot)
    // it shows its dialog. Refused when the user cancels it.
    static std::variant<std::unique_ptr<ScreencastSession>, PortalFailure>
    start(const QDBusConnection& bus, const QString& restoreToken,
          std::chrono::milliseconds timeout);

    ~ScreencastSession();
    ScreencastSession(const ScreencastSession&) = delete;
    ScreencastSession& operator=(const ScreencastSession&) = delete;

    const ScreencastStream& stream() const { return _stream; }
    // The token to pass next time; may be empty when the desktop gave none.
    const QString& restoreToken() const { return _restoreToken; }

    // A new file descriptor of a PipeWire connection that can see the stream's node, owned by
    // the caller; -1 when the portal gives none.
    int openPipeWireRemote() const;

private:
    ScreencastSession(QDBusConnection bus, QString handle);

    QDBusConnection _bus;
    QString _handle;
    ScreencastStream _stream;
    QString _restoreToken;
};

} // namespace tarvelo::platform
