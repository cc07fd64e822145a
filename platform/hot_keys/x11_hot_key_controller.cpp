/*
 * Holds system-wide hot keys as passive key grabs on the X root window, over Qt's own connection.
 * The first registration sets up the connection, the symbol table and a native event filter; each
 * hot key then becomes one grab per state of Caps Lock and Num Lock. The filter sees the events
 * before Qt does, takes presses and releases that belong to a hot key, and queues the handler for
 * a later turn of the event loop. A change of the keyboard map passes through the same filter and
 * moves the grabs to the new keycodes.
 */
#include "platform/hot_keys/x11_hot_key_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tarvelo::platform {
namespace {

// readNumLockMask() looks up the key of this keysym to learn which modifier Num Lock sits on.
constexpr quint32 kNumLockKeysym = 0xff7f;
// XKB's event subtypes for a new keyboard and a changed map.
constexpr quint8 kXkbNewKeyboardNotify = 0;
constexpr quint8 kXkbMapNotify = 1;

// Null without a QGuiApplication or on a platform other than X11, and registration is then
// refused. The connection belongs to Qt, so it is not closed here.
xcb_connection_t* applicationConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// All XKB events share this one event code. 0 stands for a server without the extension, and the
// filter then skips its XKB branch. The length sent leaves out the final zero byte: 10 - 1 = 9.
quint8 xkbEventBase(xcb_connection_t* connection) {
    const char name[] = "XKEYBOARD";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof(name) - 1, name), nullptr);
    const quint8 base = reply && reply->present ? reply->first_event : 0;
    std::free(reply);
    return base;
}

} // namespace

X11HotKeyController::X11HotKeyController() = default;

X11HotKeyController::~X11HotKeyController() {
    if (_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (_connection) {
        for (const HotKey& hotKey : std::as_const(_hotKeys))
            ungrab(hotKey.keycode, hotKey.modifierMask);
        // Ungrab requests only sit in xcb's buffer until they are flushed.
        xcb_flush(_connection);
    }
    if (_symbols)
        xcb_key_symbols_free(_symbols);
}

bool X11HotKeyController::installEventFilter() {
    if (_filterInstalled)
        return true;
    // Without a connection the flag stays false, so the next registration tries again.
    _connection = applicationConnection();
    if (!_connection)
        return false;
    _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
    _symbols = xcb_key_symbols_alloc(_connection);
    _xkbEventBase = xkbEventBase(_connection);
    // Needs both the connection and the symbol table from above, as it looks up a keycode.
    readNumLockMask();
    QCoreApplication::instance()->installNativeEventFilter(this);
    _filterInstalled = true;
    return true;
}

// X11 has no list of the keys clients grab, so the description goes nowhere.
bool X11HotKeyController::registerHotKey(quint32 keysym, quint32 modifierMask, quint32 id,
                                         const QString&, Handler handler) {
    if (!installEventFilter()) {
        qWarning().noquote() << QStringLiteral(
                                    "Tarvelo: hotkey event-handler install failed; id=%1 inactive")
                                    .arg(id);
        return false;
    }
    // Comes after the set-up, since releasing a grab needs the connection, and before the checks,
    // so that each refusal below leaves the id empty.
    unregisterHotKey(id);
    const quint8 keycode = keycodeFor(keysym);
    if (keycode == 0) {
        qWarning().noquote()
            << QStringLiteral(
                   "Tarvelo: no key for keysym 0x%1 in the keyboard layout; id=%2 inactive")
                   .arg(keysym, 0, 16)
                   .arg(id);
        return false;
    }
    // The status is 0 on success, otherwise an X error code: 10, BadAccess, when another client
    // holds the combination.
    if (const int status = grab(keycode, modifierMask)) {
        qWarning().noquote() << QStringLiteral(
                                    "Tarvelo: xcb_grab_key failed (status %1); id=%2 inactive")
                                    .arg(status)
                                    .arg(id);
        return false;
    }
    _hotKeys.insert(id, HotKey{keysym, modifierMask, keycode, std::move(handler)});
    return true;
}

void X11HotKeyController::unregisterHotKey(quint32 id) {
    const auto found = _hotKeys.constFind(id);
    if (found == _hotKeys.cend())
        return;
    // Keycode 0 marks a hot key lost in a keyboard change; it has no grab to release.
    if (found->keycode != 0) {
        ungrab(found->keycode, found->modifierMask);
        xcb_flush(_connection);
    }
    _hotKeys.erase(found);
}

// A grab matches the modifier state exactly, so a combination needs one grab for each lock state.
// With Num Lock on 0x10 the variants are 0, 0x2, 0x10 and 0x12, and Alt (0x8) is grabbed as 0x8,
// 0xa, 0x18 and 0x1a.
QList<quint16> X11HotKeyController::lockVariants() const {
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (_numLockMask != 0)
        variants << _numLockMask << quint16(_numLockMask | XCB_MOD_MASK_LOCK);
    return variants;
}

// Sends all the grabs before checking the first, so the server can work through them while this
// waits. The first error is the one returned, but every cookie is still checked and every error
// freed.
int X11HotKeyController::grab(quint8 keycode, quint32 modifierMask) {
    QList<xcb_void_cookie_t> cookies;
    for (quint16 lock : lockVariants()) {
        cookies << xcb_grab_key_checked(_connection, 1, _root, quint16(modifierMask) | lock,
                                        keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    int status = 0;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(_connection, cookie)) {
            status = status ? status : error->error_code;
            std::free(error);
        }
    }
    // Half a grab would fire with Caps Lock on and not without it.
    if (status)
        ungrab(keycode, modifierMask);
    return status;
}

void X11HotKeyController::ungrab(quint8 keycode, quint32 modifierMask) {
    for (quint16 lock : lockVariants())
        xcb_ungrab_key(_connection, keycode, _root, quint16(modifierMask) | lock);
}

// The list ends with XCB_NO_SYMBOL, so a keysym with no key yields either null or a list that
// starts with it; callers see 0 for both. With several keys for one keysym the first is taken.
quint8 X11HotKeyController::keycodeFor(quint32 keysym) const {
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(_symbols, keysym);
    const quint8 keycode = keycodes ? keycodes[0] : 0;
    std::free(keycodes);
    return keycode == XCB_NO_SYMBOL ? 0 : keycode;
}

void X11HotKeyController::readNumLockMask() {
    _numLockMask = 0;
    const quint8 numLock = keycodeFor(kNumLockKeysym);
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(_connection, xcb_get_modifier_mapping(_connection), nullptr);
    if (!reply)
        return;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The reply is a table of eight rows, one per modifier, each `perModifier` keycodes long. With
    // 4 per row, a Num Lock key at index 16 is in row 4, and the mask is 1 << 4 = 0x10. Without
    // such a key the mask stays 0.
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (keycodes[modifier * perModifier + i] == numLock)
                _numLockMask = quint16(1 << modifier);
        }
    }
    std::free(reply);
}

void X11HotKeyController::keyboardMappingChanged() {
    // The old grabs go first, while keycodes and Num Lock mask are still those they were made
    // with; after the reload ungrab() would name other combinations.
    for (const HotKey& hotKey : std::as_const(_hotKeys)) {
        if (hotKey.keycode != 0)
            ungrab(hotKey.keycode, hotKey.modifierMask);
    }
    xcb_key_symbols_free(_symbols);
    // The table caches the keyboard map, so a fresh one is needed to see the new keycodes.
    _symbols = xcb_key_symbols_alloc(_connection);
    readNumLockMask();
    for (auto it = _hotKeys.begin(); it != _hotKeys.end(); ++it) {
        it->keycode = keycodeFor(it->keysym);
        // The release may come with a keycode that no longer matches. Were the flag kept, the next
        // press would count as auto-repeat and not fire.
        it->held = false;
        // -1 stands for a letter the new layout lacks. A hot key lost here stays in the map with
        // keycode 0, so the next keyboard change tries it again.
        const int status = it->keycode ? grab(it->keycode, it->modifierMask) : -1;
        if (status != 0) {
            qWarning().noquote()
                << QStringLiteral(
                       "Tarvelo: hot key lost after a keyboard change (status %1); id=%2 inactive")
                       .arg(status)
                       .arg(it.key());
            it->keycode = 0;
        }
    }
    xcb_flush(_connection);
}

bool X11HotKeyController::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client and is masked off to get the type.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        // With owner_events set, the server reports a grabbed key to whichever of our own
        // windows has the focus, and to the root only otherwise: the event's window says
        // nothing about whether it is a hot key.
        auto* key = static_cast<xcb_key_press_event_t*>(message);
        return keyEvent(type == XCB_KEY_PRESS, key->detail, key->state, key->time);
    }
    if (type == XCB_MAPPING_NOTIFY) {
        auto* mapping = static_cast<xcb_mapping_notify_event_t*>(message);
        // A change of the pointer buttons sends the same event and leaves the keys alone.
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER)
            keyboardMappingChanged();
    } else if (_xkbEventBase != 0 && type == _xkbEventBase) {
        // Byte 1 of every XKB event holds its subtype.
        const quint8 xkbType = reinterpret_cast<const quint8*>(message)[1];
        if (xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify)
            keyboardMappingChanged();
    }
    return false;
}

bool X11HotKeyController::keyEvent(bool pressed, quint8 keycode, quint16 state, quint32 time) {
    // Keeps the eight modifier bits, without mouse buttons and locks. Alt+E with Caps Lock and Num
    // Lock (0x10) on arrives as 0x1a and is compared as 0x8.
    const quint16 modifiers = state & 0xff & ~(XCB_MOD_MASK_LOCK | _numLockMask);
    if (!pressed) {
        // Only the release of a press taken as a hot key is ours; the same key typed alone
        // into one of our windows keeps its release.
        bool ours = false;
        // The modifiers are not compared for a release: Alt may already be up when the letter is
        // let go.
        for (HotKey& hotKey : _hotKeys) {
            if (hotKey.keycode == keycode && hotKey.held) {
                hotKey.held = false;
                hotKey.lastReleaseTime = time;
                ours = true;
            }
        }
        return ours;
    }
    for (auto it = _hotKeys.begin(); it != _hotKeys.end(); ++it) {
        if (it->keycode != keycode || modifiers != it->modifierMask)
            continue;
        // Auto-repeat sends presses while the key is held, either alone or each right after
        // a release with the same time.
        const bool repeat = it->held || (it->lastReleaseTime != 0 && it->lastReleaseTime == time);
        it->held = true;
        if (!repeat) {
            const quint32 id = it.key();
            // Queued, so the handler runs outside the event filter and may change the hot keys
            // without disturbing this loop. The id is looked up again at that point: one
            // unregistered in the meantime runs nothing.
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (const auto found = _hotKeys.constFind(id); found != _hotKeys.cend()) {
                        // A copy, because the handler may unregister its own id and so destroy the
                        // stored one while it runs.
                        const Handler handler = found->handler;
                        handler();
                    }
                },
                Qt::QueuedConnection);
        }
        // Repeats are taken too, so a held hot key types nothing into a focused window of ours.
        return true;
    }
    return false;
}

} // namespace tarvelo::platform
