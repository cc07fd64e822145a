/*
 * Turns a scan code into its first-level keysym by allocating a fresh symbol table for each call
 * and freeing it before returning.
 */
#include "platform/key_names/x11_key_names.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tarvelo::platform {

quint32 X11KeyNames::unshiftedKeysym(quint32 nativeScanCode) const {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // X keycodes fit in 8 bits; without the bound, the cast below would wrap 300 to 44 and name
    // another key.
    if (!connection || nativeScanCode > 255)
        return 0;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return 0;
    const xcb_keysym_t keysym =
        xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(nativeScanCode), 0);
    xcb_key_symbols_free(symbols);
    return keysym;
}

} // namespace tarvelo::platform
