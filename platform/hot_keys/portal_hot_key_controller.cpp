/*
 * Turns registered hot keys into shortcuts of the desktop's GlobalShortcuts portal over D-Bus. The
 * constructor finds out whether the portal answers; after that each accepted change only edits the
 * map and starts a zero timer, and the timer's bindAll() sends a copy of the whole map from a
 * worker thread. The session handle comes back to the main thread through a shared string, and
 * onActivated() compares it with the session of each signal before it runs a handler. The map and
 * the handle are touched on the main thread only, so neither has a lock.
 */
#include "platform/hot_keys/portal_hot_key_controller.h"

#include "platform/wayland_portal/portal_request.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <xkbcommon/xkbcommon.h>

namespace tarvelo::platform {
namespace {

const QString kGlobalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// A fixed token keeps the desktop's record of the bindings the same across starts.
const QString kSessionToken = QStringLiteral("tarvelo_shortcuts");
constexpr std::chrono::seconds kPortalTimeout{60};

// One element of the list both portal calls carry, a(sa{sv}) in D-Bus terms. The two stream
// operators below must keep the same field order, id first and then properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Id 1 becomes "tarvelo-1". bindAll() sends this text and onActivated() compares with it, so both
// must go on using this function.
QString shortcutId(quint32 id) {
    return QStringLiteral("tarvelo-%1").arg(id);
}

} // namespace
} // namespace tarvelo::platform

// The macro specialises a Qt template and has to stand at global scope, hence the namespace closed
// above and opened again below.
Q_DECLARE_METATYPE(tarvelo::platform::PortalShortcut)

namespace tarvelo::platform {

PortalHotKeyController::PortalHotKeyController(QDBusConnection bus)
    : _bus(std::move(bus)) {
    // QtDBus can marshal only registered types. The list needs a registration of its own, as it is
    // the list that bindAll() puts into a QVariant.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Reading a property serves as the test for the portal: any reply will do, and the number in
    // it is not looked at.
    QDBusMessage version = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version.setArguments({kGlobalShortcuts, QStringLiteral("version")});
    _available = _bus.call(version).type() == QDBusMessage::ReplyMessage;
    // Shortcuts whose presses never arrive would be dead keys: the desktop then counts as
    // one without the portal.
    if (_available)
        _available = _bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                  kGlobalShortcuts, QStringLiteral("Activated"), this,
                                  SLOT(onActivated(QDBusMessage)));
}

PortalHotKeyController::~PortalHotKeyController() = default;

// The order of the names is fixed here and does not follow the mask: 0x65 with 0x9 gives
// "ALT+SHIFT+e", though Shift is the lower bit. Bits other than the four tested add nothing to the
// name.
QString PortalHotKeyController::triggerName(quint32 keysym, quint32 modifierMask) {
    QStringList parts;
    if (modifierMask & 0x4)
        parts << QStringLiteral("CTRL");
    if (modifierMask & 0x8)
        parts << QStringLiteral("ALT");
    if (modifierMask & 0x1)
        parts << QStringLiteral("SHIFT");
    if (modifierMask & 0x40)
        parts << QStringLiteral("LOGO");
    char name[64] = {};
    // The function returns the length of the name, or a negative number for an invalid keysym. The
    // empty string then makes registerHotKey() refuse.
    if (xkb_keysym_get_name(keysym, name, sizeof(name)) <= 0)
        return {};
    parts << QString::fromLatin1(name);
    return parts.join(u'+');
}

bool PortalHotKeyController::registerHotKey(quint32 keysym, quint32 modifierMask, quint32 id,
                                            const QString& description, Handler handler) {
    _shortcuts.remove(id);
    if (!_available) {
        qWarning("Tarvelo: this desktop has no global shortcuts for applications; bind "
                 "\"tarvelo --capture\" (--review, --word-book) in its keyboard settings");
        return false;
    }
    const QString trigger = triggerName(keysym, modifierMask);
    if (trigger.isEmpty()) {
        qWarning("Tarvelo: key 0x%x has no name the desktop knows", keysym);
        return false;
    }
    _shortcuts.insert(id, {trigger, description, std::move(handler)});
    scheduleBind();
    // True means the shortcut is stored and a bind is on its way. If the portal turns it down
    // later, the worker logs that and the entry stays in the map.
    return true;
}

void PortalHotKeyController::unregisterHotKey(quint32 id) {
    // An id that was not there changes nothing, so it causes no new bind.
    if (_shortcuts.remove(id) && _available)
        scheduleBind();
}

// The shortcuts are registered one by one at start-up: they are bound once, together.
void PortalHotKeyController::scheduleBind() {
    if (_bindScheduled)
        return;
    // The timer fires once control is back in the event loop, so a run of registrations ends in
    // one bindAll(). The flag is cleared before that call, so a later change can start a timer
    // again.
    _bindScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _bindScheduled = false;
        bindAll();
    });
}

// KDE 5.27 takes the shortcuts from CreateSession's options, later versions from
// BindShortcuts: both get them. The session before is closed first: the fixed token names
// the same session.
void PortalHotKeyController::bindAll() {
    QList<PortalShortcut> shortcuts;
    for (auto it = _shortcuts.cbegin(); it != _shortcuts.cend(); ++it)
        shortcuts.append({shortcutId(it.key()),
                          {{QStringLiteral("description"), it->description},
                           {QStringLiteral("preferred_trigger"), it->trigger}}});
    // All the worker needs is copied on the main thread, and it does not use `this`. The shared
    // pointer keeps the handle's string alive should the controller go first.
    const QVariant list = QVariant::fromValue(shortcuts);
    (void)QtConcurrent::run([bus = _bus, list, session = _session, previous = *_session] {
        if (!previous.isEmpty()) {
            QDBusMessage close = QDBusMessage::createMethodCall(
                QLatin1String(kPortalService), previous,
                QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
            bus.call(close);
        }
        const PortalResponse created =
            callPortalRequest(bus, kGlobalShortcuts, QStringLiteral("CreateSession"), {},
                              {{QStringLiteral("session_handle_token"), kSessionToken},
                               {QStringLiteral("shortcuts"), list}},
                              kPortalTimeout);
        if (const auto* failure = std::get_if<PortalFailure>(&created)) {
            qWarning().noquote() << "Tarvelo: global shortcuts:" << failure->message;
            return;
        }
        const QString handle =
            std::get<QVariantMap>(created).value(QStringLiteral("session_handle")).toString();
        const PortalResponse bound = callPortalRequest(
            bus, kGlobalShortcuts, QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(handle)), list, QString()}, {}, kPortalTimeout);
        // A failure here does not stop the handle from being stored: the session exists, and the
        // next bind needs its handle to close it.
        if (const auto* failure = std::get_if<PortalFailure>(&bound))
            qWarning().noquote() << "Tarvelo: global shortcuts:" << failure->message;
        // The string is written on the main thread, where bindAll() and onActivated() read it. The
        // receiver is the application, so this does not depend on the controller still being
        // there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [session, handle] { *session = handle; },
            Qt::QueuedConnection);
    });
}

void PortalHotKeyController::onActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The size is tested before the elements are read. Until the first handle is stored the string
    // is empty, so a press that arrives before then is dropped.
    if (arguments.size() < 2 || arguments[0].value<QDBusObjectPath>().path() != *_session)
        return;
    const QString shortcut = arguments[1].toString();
    for (auto it = _shortcuts.cbegin(); it != _shortcuts.cend(); ++it) {
        // A shortcut may have been registered with an empty handler, and calling an empty
        // std::function throws.
        if (shortcutId(it.key()) == shortcut && it->handler)
            it->handler();
    }
}

} // namespace tarvelo::platform
