/*
 * Turns a portal's two-step answer, a method reply and a later Response signal, into one blocking
 * call. callPortalRequest() makes a token, derives the request object's path from it, subscribes
 * there and only then sends the call. A local event loop runs until the Response, an error reply
 * or the time limit ends it, and what was recorded by then decides the result.
 */
#include "platform/wayland_portal/portal_request.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

namespace tarvelo::platform {
namespace {

// Receives the one Response of a request object on the calling thread.
class ResponseReceiver : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    uint code = 2;
    QVariantMap results;

Q_SIGNALS:
    void done();

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap& values) {
        answered = true;
        code = response;
        results = values;
        Q_EMIT done();
    }
};

// The request path a portal makes: the caller's unique name without the colon, dots as
// underscores, and the token.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // A unique name such as ":1.42" loses its colon and becomes "1_42" in the path.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

QString portalToken(const QString& prefix) {
    // Shared by all threads. Relaxed order is enough, since only the number must be unique:
    // process 4711's first token for "tarvelo" is "tarvelo_4711_0".
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("%1_%2_%3")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

PortalResponse callPortalRequest(const QDBusConnection& bus, const QString& interface,
                                 const QString& method, const QVariantList& arguments,
                                 QVariantMap options, std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return PortalFailure{PortalFailure::Kind::failed, QStringLiteral("no session bus")};
    const QString token = portalToken(QStringLiteral("tarvelo"));
    options.insert(QStringLiteral("handle_token"), token);
    const QString path = requestPath(bus, token);

    ResponseReceiver receiver;
    QDBusConnection connection = bus;
    connection.connect(QLatin1String(kPortalService), path,
                       QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                       &receiver, SLOT(onResponse(uint, QVariantMap)));
    // Declared after the receiver, so it runs first on every return and the subscription ends
    // while the receiver still exists.
    const auto unsubscribe = qScopeGuard([&] {
        connection.disconnect(
            QLatin1String(kPortalService), path, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"), &receiver, SLOT(onResponse(uint, QVariantMap)));
    });

    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath), interface, method);
    QVariantList all = arguments;
    // Portal methods take the options map as their last argument.
    all.append(options);
    call.setArguments(all);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&receiver, &ResponseReceiver::done, &loop, &QEventLoop::quit);
    QDBusPendingCallWatcher watcher(connection.asyncCall(call, int(timeout.count())));
    QString callError;
    // A successful reply does not end the wait, as it only says that the request was made; the
    // results come with the Response. An error means that no Response will follow.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        if (watcher.isError()) {
            callError = watcher.error().message();
            loop.quit();
        }
    });
    limit.start(timeout);
    // A quit() before exec() has no effect, so an answer that is already here must skip the loop.
    if (!receiver.answered)
        loop.exec();

    // Looked at first, so that a Response counts even when the call also reported an error or the
    // limit ran out.
    if (receiver.answered) {
        if (receiver.code == 0)
            return receiver.results;
        if (receiver.code == 1)
            return PortalFailure{PortalFailure::Kind::refused,
                                 QStringLiteral("%1 was refused").arg(method)};
        return PortalFailure{PortalFailure::Kind::failed, QStringLiteral("%1 failed").arg(method)};
    }
    if (!callError.isEmpty())
        return PortalFailure{PortalFailure::Kind::failed, callError};
    return PortalFailure{PortalFailure::Kind::unanswered,
                         QStringLiteral("%1 got no answer").arg(method)};
}

} // namespace tarvelo::platform

#include "portal_request.moc"
