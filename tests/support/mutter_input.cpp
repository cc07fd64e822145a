/*
 * Moves the pointer of a running mutter over the session bus. The constructor builds a chain in
 * which the steps feed each other: a remote-desktop session, its id, a screencast session tied to
 * that id, a monitor stream, then Start. A step that should give an object path and doesn't fills
 * _error and ends the chain, and moveTo() then returns false without a call. Each call blocks
 * until its reply or a timeout.
 */
#include "tests/support/mutter_input.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tarvelo::testing {
namespace {

const QString kMutterRemote = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kMutterCast = QStringLiteral("org.gnome.Mutter.ScreenCast");

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message);
}

// An error reply, a reply without arguments and one whose first argument is not an object path all
// give an empty string, which the constructor takes as failure.
QString pathOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

} // namespace

MutterInput::MutterInput() {
    _remoteSession =
        pathOf(call(_bus, kMutterRemote, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                    kMutterRemote, QStringLiteral("CreateSession"), {}));
    if (_remoteSession.isEmpty()) {
        _error = QStringLiteral("no remote-desktop session");
        return;
    }
    const QDBusMessage id =
        call(_bus, kMutterRemote, _remoteSession, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"),
             {kMutterRemote + QStringLiteral(".Session"), QStringLiteral("SessionId")});
    // Get wraps the property's value in a D-Bus variant, so that layer comes off before the string
    // can be read.
    const QString sessionId =
        id.arguments().isEmpty()
            ? QString()
            : id.arguments().first().value<QDBusVariant>().variant().toString();
    _castSession =
        pathOf(call(_bus, kMutterCast, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kMutterCast,
                    QStringLiteral("CreateSession"),
                    {QVariantMap{{QStringLiteral("remote-desktop-session-id"), sessionId}}}));
    if (_castSession.isEmpty()) {
        _error = QStringLiteral("no screencast session for the pointer");
        return;
    }
    // The pointer's absolute position is given on a stream: the monitor's.
    _stream = pathOf(
        call(_bus, kMutterCast, _castSession, kMutterCast + QStringLiteral(".Session"),
             QStringLiteral("RecordMonitor"),
             {QStringLiteral("Meta-0"), QVariantMap{{QStringLiteral("cursor-mode"), uint(1)}}}));
    if (_stream.isEmpty()) {
        _error = QStringLiteral("no monitor stream for the pointer");
        return;
    }
    const QDBusMessage started =
        call(_bus, kMutterRemote, _remoteSession, kMutterRemote + QStringLiteral(".Session"),
             QStringLiteral("Start"), {});
    if (started.type() != QDBusMessage::ReplyMessage)
        _error = started.errorMessage();
}

MutterInput::~MutterInput() {
    // This also stops a session whose later setup steps failed, since its path is known from the
    // first step on.
    if (!_remoteSession.isEmpty())
        call(_bus, kMutterRemote, _remoteSession, kMutterRemote + QStringLiteral(".Session"),
             QStringLiteral("Stop"), {});
}

bool MutterInput::moveTo(QPoint point) {
    if (!_error.isEmpty())
        return false;
    // The coordinates go as doubles because D-Bus tells integers and doubles apart by signature.
    // The stream's path goes as a plain string.
    const QDBusMessage moved =
        call(_bus, kMutterRemote, _remoteSession, kMutterRemote + QStringLiteral(".Session"),
             QStringLiteral("NotifyPointerMotionAbsolute"),
             {_stream, double(point.x()), double(point.y())});
    // The error stays: after one refused move, later calls return false at once.
    if (moved.type() != QDBusMessage::ReplyMessage) {
        _error = moved.errorMessage();
        return false;
    }
    return true;
}

} // namespace tarvelo::testing
