/*
 * Checks the keysym lookup against the live X server: the helper goes from keysym to keycode, the
 * class under test goes back from keycode to the unshifted keysym.
 */
#include "platform/key_names/x11_key_names.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb_keysyms.h>

using tarvelo::platform::X11KeyNames;

namespace {

// The keycode the X server's layout gives a keysym.
quint32 keycodeOf(quint32 keysym) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x11->connection());
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const quint32 code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

TEST(X11KeyNames, AShiftedSymbolNamesTheKeyUnderIt) {
    const X11KeyNames names;
    const quint32 exclam = keycodeOf(0x21);
    ASSERT_NE(exclam, 0u);
    // Precondition: the layout puts "!" and "1" on one key, so the lookup below can tell the
    // levels apart.
    EXPECT_EQ(exclam, keycodeOf(0x31));
    EXPECT_EQ(names.unshiftedKeysym(exclam), 0x31u);
    EXPECT_EQ(names.unshiftedKeysym(keycodeOf(0x4b)), 0x6bu);     // "K" is the k key
    EXPECT_EQ(names.unshiftedKeysym(keycodeOf(0xffc2)), 0xffc2u); // F5
    // Beyond the 8-bit keycode range; a bare cast would turn 300 into 44, a real key.
    EXPECT_EQ(names.unshiftedKeysym(300), 0u);
}

} // namespace
