#pragma once

#include "platform/hot_keys/hot_key_controller.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace tarvelo::platform {

// Hot keys as passive key grabs on the X11 root window, through the application's own xcb
// connection, so presses arrive in the Qt event loop and a native event filter turns them
// into handlers. Each combination is grabbed with and without Caps Lock and Num Lock; a
// grab another client holds is refused. When the keyboard mapping changes, every keysym is
// looked up again and grabbed anew. Without an X11 display (another Qt platform) nothing
// can be registered. Create after the QGuiApplication.
class X11HotKeyController : public QObject,
                            public HotKeyController,
                            public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11HotKeyController();
    ~X11HotKeyController() override;

    bool registerHotKey(quint32 keysym, quint32 modifierMask, quint32 id,
                        const QString& description, Handler handler) override;
    void unregisterHotKey(quint32 id) override;
    bool isRegistered() const override { return !_hotKeys.isEmpty(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct HotKey {
        quint32 keysym = 0;
        quint32 modifierMask = 0;
        quint8 keycode = 0;
        Handler handler;
        bool held = false;
        quint32 lastReleaseTime = 0;
    };

    bool installEventFilter();
    // Grabs every lock variant; answers the X error code of a refusal, or 0.
    int grab(quint8 keycode, quint32 modifierMask);
    void ungrab(quint8 keycode, quint32 modifierMask);
    quint8 keycodeFor(quint32 keysym) const;
    QList<quint16> lockVariants() const;
    void readNumLockMask();
    void keyboardMappingChanged();
    // True when the key event belongs to a hot key.
    bool keyEvent(bool pressed, quint8 keycode, quint16 state, quint32 time);

    xcb_connection_t* _connection = nullptr;
    quint32 _root = 0;
    _XCBKeySymbols* _symbols = nullptr;
    quint16 _numLockMask = 0;
    quint8 _xkbEventBase = 0;
    bool _filterInstalled = false;
    QHash<quint32, HotKey> _hotKeys;
};

} // namespace tarvelo::platform
