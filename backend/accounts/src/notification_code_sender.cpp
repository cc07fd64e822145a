/*
 * Shows a sign-in code on the desktop of the session the backend runs in, whichever address asked
 * for it, by one D-Bus call whose reply decides the result.
 */
#include "backend/accounts/src/notification_code_sender.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tarvelo::backend::accounts {

bool NotificationCodeSender::send(const std::string& /*email*/, const std::string& code) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Order and types must match the signature of Notify: 0u is an unsigned id meaning "replace
    // nothing", and -1 leaves the display time to the notification server.
    notify << QStringLiteral("Tarvelo") << 0u << QString() << QStringLiteral("Tarvelo")
           << QString::fromStdString(signInCodeText(code)) << QStringList() << QVariantMap() << -1;
    // Blocks the calling thread for up to five seconds; an error reply or a timeout counts as not
    // delivered.
    const QDBusMessage reply = bus.call(notify, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace tarvelo::backend::accounts
