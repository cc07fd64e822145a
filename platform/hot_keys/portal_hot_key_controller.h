#pragma once

#include "platform/hot_keys/hot_key_controller.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <memory>

namespace tarvelo::platform {

// Global shortcuts of a Wayland session, through the desktop's GlobalShortcuts portal (KDE
// Plasma 5.27, GNOME from 48); the desktop may ask the user to confirm them, and decides what
// finally triggers them. Each change binds the whole set again in one portal session, made on
// a worker thread; presses arrive as the portal's Activated signal on the main thread. Where
// the desktop has no such portal every registration is refused with a log line naming the
// command to bind in the desktop's keyboard settings instead. Main thread.
class PortalHotKeyController : public QObject, public HotKeyController {
    Q_OBJECT
public:
    // Asks the session bus whether the portal is there (blocks until it answers).
    explicit PortalHotKeyController(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalHotKeyController() override;

    // Whether the desktop has the portal.
    bool available() const { return _available; }

    bool registerHotKey(quint32 keysym, quint32 modifierMask, quint32 id,
                        const QString& description, Handler handler) override;
    void unregisterHotKey(quint32 id) override;
    bool isRegistered() const override { return !_shortcuts.isEmpty(); }

    // The portal's name of a combination: "CTRL+ALT+e", "LOGO+F1".
    static QString triggerName(quint32 keysym, quint32 modifierMask);

private Q_SLOTS:
    // The portal's Activated(o session, s shortcut, t timestamp, a{sv} options), read from the
    // message: QtDBus would not connect the slot that takes them typed.
    void onActivated(const QDBusMessage& message);

private:
    struct Shortcut {
        QString trigger;
        QString description;
        Handler handler;
    };
    void scheduleBind();
    void bindAll();

    QDBusConnection _bus;
    bool _available = false;
    QMap<quint32, Shortcut> _shortcuts;
    bool _bindScheduled = false;
    // The handle of the session bound last; the worker that binds it sets it on the main
    // thread.
    std::shared_ptr<QString> _session = std::make_shared<QString>();
};

} // namespace tarvelo::platform
