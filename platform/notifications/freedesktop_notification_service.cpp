/*
 * Shows desktop notifications over D-Bus and reports clicks on them. Showing takes two steps:
 * show() asks for the server's capabilities, and the reply leads to notify(), which sends the text
 * in the matching form. The id in the second reply becomes the key in _shown, where the click and
 * close handlers find it. The shared table is touched only in notify(), its reply and these
 * handlers, so a notification can be clicked through only once its reply has arrived.
 */
#include "platform/notifications/freedesktop_notification_service.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

namespace tarvelo::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppName = QStringLiteral("Tarvelo");
const QString kDesktopEntry = QStringLiteral("org.tarvelo.Tarvelo");
// The freedesktop sound theme's name for a new message.
const QString kSound = QStringLiteral("message-new-instant");
constexpr int kCallTimeoutMs = 10000;

// The markup servers understand is a small XML subset: without escaping, a captured
// "<a href=...>" would become a link.
QString escapeMarkup(const QString& text) {
    // Built in one pass, so an ampersand added by an escape is not escaped again: "a<b&c" becomes
    // "a&lt;b&amp;c".
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

FreedesktopNotificationService::FreedesktopNotificationService(QDBusConnection bus)
    : _bus(std::move(bus)) {
    if (!_bus.isConnected())
        return;
    // Naming the service makes QtDBus accept these signals only from the name's owner.
    _bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    _bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotificationService::requestPermission(std::function<void(bool granted)> done) {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    // The watcher is a child of this object: if the service is destroyed first, `done` is never
    // called. An error, including no answer within the timeout, counts as refused.
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError())
                    qInfo().noquote()
                        << "Tarvelo: notifications unavailable:" << finished->error().message();
                done(!finished->isError());
            });
}

void FreedesktopNotificationService::show(const DesktopNotification& notification) {
    // Asked every time: the server may change while we run, and a few calls a day cost nothing.
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kCallTimeoutMs), this);
    // The notification is captured by value because the caller's reference may be gone when the
    // reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                // Unknown capabilities are read as markup: escaped text stays harmless.
                const bool markup =
                    reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
                notify(notification, markup);
            });
}

void FreedesktopNotificationService::notify(const DesktopNotification& notification, bool markup) {
    // 0 asks the server for a new notification. An id is reused only when a shown entry has the
    // same non-empty tag; untagged notifications never replace each other.
    uint replacesId = 0;
    for (auto it = _shown.cbegin(); it != _shown.cend(); ++it) {
        if (!notification.tag.isEmpty() && it->tag == notification.tag)
            replacesId = it.key();
    }
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), kDesktopEntry},
        {QStringLiteral("sound-name"), kSound},
    };
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is the one a server invokes when the notification itself is clicked; -1
    // leaves the display time to the server.
    call << kAppName << replacesId << QString() << notification.title
         << (markup ? escapeMarkup(notification.body) : notification.body)
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kCallTimeoutMs), this);
    const Shown shown{notification.tag, notification.userInfo};
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, replacesId, shown](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qWarning().noquote()
                        << "Tarvelo: notification not shown:" << reply.error().message();
                    return;
                }
                // The server may answer with a new id instead of the replaced one. If 7 was to be
                // replaced and the reply is 9, entry 7 is dropped and 9 added; if the reply is 7,
                // the insert overwrites the old entry.
                if (replacesId != 0 && replacesId != reply.value())
                    _shown.remove(replacesId);
                _shown.insert(reply.value(), shown);
            });
}

void FreedesktopNotificationService::onActionInvoked(uint id, const QString& actionKey) {
    Q_UNUSED(actionKey);
    // The server's signals can also concern other applications' notifications, so an id not in the
    // table is ignored.
    const auto found = _shown.constFind(id);
    if (found != _shown.cend())
        Q_EMIT activated(found->userInfo);
}

void FreedesktopNotificationService::onNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason);
    // Keeps the table to notifications still open; an id that isn't there is no error. A click has
    // to be reported before the close, as its user info goes with the entry.
    _shown.remove(id);
}

} // namespace tarvelo::platform
