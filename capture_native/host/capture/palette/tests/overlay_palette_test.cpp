/*
 * Checks that the palette follows the appearance, whether it is forced or taken from the desktop.
 * Each case replaces the application-wide palette, builds a fresh appearance and resolves twice,
 * expecting equal results. The original palette is put back at the end.
 */
#include "capture_native/host/capture/palette/overlay_palette.h"
#include "platform/appearance/desktop_appearance.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using tarvelo::host::OverlayPalette;
using tarvelo::platform::AppearanceMode;
using tarvelo::platform::DesktopAppearance;

namespace {

QPalette windowPalette(QColor window) {
    return QPalette(window, window);
}

} // namespace

TEST(OverlayPalette, ResolvesByWhetherTheAppearanceIsDark) {
    const QPalette original = QGuiApplication::palette();
    struct Case {
        const char* name;
        QColor desktopWindow; // what the platform's own palette shows
        AppearanceMode mode;
        bool dark;
    };
    // Each forced mode is paired with a desktop of the opposite brightness, so it passes only if
    // the mode wins.
    const Case cases[] = {
        {"light desktop, following it", QColor(0xf0, 0xf0, 0xf0), AppearanceMode::System, false},
        // A high-contrast dark theme is dark too.
        {"high-contrast dark desktop", QColor(0x00, 0x00, 0x00), AppearanceMode::System, true},
        {"forced dark", QColor(0xf0, 0xf0, 0xf0), AppearanceMode::Dark, true},
        {"forced light", QColor(0x10, 0x10, 0x10), AppearanceMode::Light, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::setPalette(windowPalette(c.desktopWindow));
        DesktopAppearance appearance(QDBusConnection(QStringLiteral("no bus")));
        appearance.apply(c.mode);
        const OverlayPalette first = OverlayPalette::resolve(appearance);
        EXPECT_EQ(first, c.dark ? OverlayPalette::dark() : OverlayPalette::light());
        EXPECT_EQ(OverlayPalette::resolve(appearance), first);
    }
    // The palette is global and would leak into later tests. The checks above are EXPECTs, which
    // do not return early, so a failed one still reaches this line.
    QGuiApplication::setPalette(original);
}
