/*
 * Takes a ScreenCast session through the portal's fixed order of calls, CreateSession,
 * SelectSources, Start, and checks each answer before the next call. The session object exists as
 * soon as there is a handle, so any later failure destroys it and thereby closes the session on
 * the bus. Start's answer fills in the stream and the restore token, and openPipeWireRemote() then
 * works on that started session.
 */
#include "platform/screencast/screencast_session.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>
#include <unistd.h>

namespace tarvelo::platform {
namespace {

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
constexpr uint kSourceMonitor = 1;
constexpr uint kCursorMetadata = 4;
// Kept until the user revokes it, not only for the life of this process.
constexpr uint kPersistUntilRevoked = 2;

// Reads a structure of two integers. A value that holds no QDBusArgument, such as a missing
// property, gives (0, 0): a missing "position" puts the monitor at the origin, while a missing
// "size" becomes an empty QSize, which start() turns into a failure.
QPoint pointOf(const QVariant& value) {
    int x = 0;
    int y = 0;
    if (value.canConvert<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> x >> y;
        argument.endStructure();
    }
    return {x, y};
}

// Start's "streams": a(ua{sv}); the first is the monitor chosen.
std::optional<ScreencastStream> firstStream(const QVariant& streams) {
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    // The const matters: it selects QDBusArgument's reading overloads, where beginArray() and
    // beginStructure() on a non-const object would begin writing.
    const auto argument = streams.value<QDBusArgument>();
    argument.beginArray();
    if (argument.atEnd())
        return std::nullopt;
    ScreencastStream stream;
    QVariantMap properties;
    argument.beginStructure();
    argument >> stream.node >> properties;
    argument.endStructure();
    stream.position = pointOf(properties.value(QStringLiteral("position")));
    const QPoint size = pointOf(properties.value(QStringLiteral("size")));
    stream.size = QSize(size.x(), size.y());
    return stream;
}

} // namespace

ScreencastSession::ScreencastSession(QDBusConnection bus, QString handle)
    : _bus(std::move(bus))
    , _handle(std::move(handle)) {}

ScreencastSession::~ScreencastSession() {
    QDBusMessage close = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), _handle, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close"));
    // Waits for the reply, so destroying a session costs a round trip on the bus; the answer
    // itself is ignored.
    _bus.call(close);
}

std::variant<std::unique_ptr<ScreencastSession>, PortalFailure>
ScreencastSession::start(const QDBusConnection& bus, const QString& restoreToken,
                         std::chrono::milliseconds timeout) {
    const PortalResponse created = callPortalRequest(
        bus, kScreenCast, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), portalToken(QStringLiteral("tarvelo_cast"))}},
        timeout);
    if (const auto* failure = std::get_if<PortalFailure>(&created))
        return *failure;
    const QString handle =
        std::get<QVariantMap>(created).value(QStringLiteral("session_handle")).toString();
    if (handle.isEmpty())
        return PortalFailure{PortalFailure::Kind::failed, QStringLiteral("no session handle")};
    // The constructor is private, so make_unique cannot be used. From here on each early return
    // also closes the session.
    std::unique_ptr<ScreencastSession> session(new ScreencastSession(bus, handle));

    QVariantMap sources{{QStringLiteral("types"), kSourceMonitor},
                        {QStringLiteral("multiple"), false},
                        {QStringLiteral("cursor_mode"), kCursorMetadata},
                        {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
    if (!restoreToken.isEmpty())
        sources.insert(QStringLiteral("restore_token"), restoreToken);
    const QVariantList onSession{QVariant::fromValue(QDBusObjectPath(handle))};
    const PortalResponse selected = callPortalRequest(
        bus, kScreenCast, QStringLiteral("SelectSources"), onSession, sources, timeout);
    if (const auto* failure = std::get_if<PortalFailure>(&selected))
        return *failure;

    // Each of the three requests is given the full `timeout`, not what the earlier ones left of
    // it, so start() as a whole can take longer than `timeout`.
    const PortalResponse started =
        callPortalRequest(bus, kScreenCast, QStringLiteral("Start"),
                          {QVariant::fromValue(QDBusObjectPath(handle)), QString()}, {}, timeout);
    if (const auto* failure = std::get_if<PortalFailure>(&started))
        return *failure;
    const QVariantMap results = std::get<QVariantMap>(started);
    const auto stream = firstStream(results.value(QStringLiteral("streams")));
    if (!stream || stream->size.isEmpty())
        return PortalFailure{PortalFailure::Kind::failed, QStringLiteral("no monitor stream")};
    session->_stream = *stream;
    // A missing token becomes an empty string, which ScreencastPermission::keep() ignores.
    session->_restoreToken = results.value(QStringLiteral("restore_token")).toString();
    return session;
}

int ScreencastSession::openPipeWireRemote() const {
    QDBusMessage open =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    open.setArguments({QVariant::fromValue(QDBusObjectPath(_handle)), QVariantMap()});
    const QDBusReply<QDBusUnixFileDescriptor> reply = _bus.call(open);
    if (!reply.isValid() || !reply.value().isValid())
        return -1;
    // The reply's QDBusUnixFileDescriptor closes its own descriptor when it is destroyed, so the
    // caller gets a duplicate. The duplicate is close-on-exec, so programs started later do not
    // inherit it, and a failed fcntl gives -1, the same value as the failure above.
    return fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

} // namespace tarvelo::platform
