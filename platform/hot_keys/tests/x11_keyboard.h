#pragma once

#include "tests/support/async_wait.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tarvelo::testing {

// Types on the test's X display with xdotool ("alt+e"), then lets the events arrive.
inline bool xdotool(const QStringList& arguments) {
    const int status = QProcess::execute(QStringLiteral("xdotool"), arguments);
    drainEvents();
    return status == 0;
}

inline bool pressKeys(const QString& keys) {
    return xdotool({QStringLiteral("key"), keys});
}

// Holds `keys` down for `held` milliseconds, long enough for the server's auto-repeat.
inline bool holdKeys(const QString& keys, int held) {
    if (!xdotool({QStringLiteral("keydown"), keys}))
        return false;
    QThread::msleep(held);
    return xdotool({QStringLiteral("keyup"), keys});
}

// Another X client, holding a passive grab on the root window as a second app would.
class OtherClient {
public:
    OtherClient()
        : _connection(xcb_connect(nullptr, nullptr)) {
        _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(_connection); }

    bool grab(xcb_keysym_t keysym, quint16 modifiers) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(_connection);
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t keycode = keycodes ? keycodes[0] : 0;
        std::free(keycodes);
        xcb_key_symbols_free(symbols);
        xcb_generic_error_t* error = xcb_request_check(
            _connection, xcb_grab_key_checked(_connection, 1, _root, modifiers, keycode,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return keycode != 0 && error == nullptr;
    }

private:
    xcb_connection_t* _connection;
    xcb_window_t _root = 0;
};

} // namespace tarvelo::testing
