/*
 * Combines the chosen mode with the desktop's colour preference and installs the matching palette
 * for the application. Preferences come from the first portal read and from later signals, both
 * through takeColorScheme(), and modes come through apply(). Either way refresh() does the
 * installing. The platform's palette is saved at construction, because refresh() overwrites the
 * application's and System mode needs the original back.
 */
#include "platform/appearance/desktop_appearance.h"

#include "platform/desktop_settings/desktop_settings_portal.h"

#include <QGuiApplication>

namespace tarvelo::platform {
namespace {

const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

bool paletteIsDark(const QPalette& palette) {
    // lightness() runs from 0 to 255 and is the mean of the largest and smallest channel: the dark
    // ground below has (34 + 23) / 2, about 28, and the light one (246 + 239) / 2, about 242.
    return palette.color(QPalette::Window).lightness() < 128;
}

// The screens' own ground, card and ink, so the window's menu bar, menus and the toolkit's
// dialogs and fields take the theme the screens draw with.
QPalette makePalette(bool dark) {
    const QColor window = dark ? QColor(0x22, 0x1b, 0x17) : QColor(0xf6, 0xf3, 0xef);
    const QColor base = dark ? QColor(0x2c, 0x24, 0x1f) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xf0, 0xe9, 0xe0) : QColor(0x2b, 0x23, 0x20);
    const QColor button = dark ? QColor(0x3a, 0x30, 0x2a) : QColor(0xec, 0xe5, 0xdc);
    const QColor disabled = dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0);
    // This constructor derives the roles not set below from the button and window colours.
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    // A placeholder is text a person reads, unlike a disabled control's.
    palette.setColor(QPalette::PlaceholderText,
                     dark ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x6e, 0x6e, 0x6e));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x6f, 0xb4));
    palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Link, dark ? QColor(0x8a, 0xb4, 0xf8) : QColor(0x1a, 0x5f, 0xb4));
    // The calls above set a role for every colour group, so the disabled text must come after them
    // or it would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace

DesktopAppearance::DesktopAppearance(QDBusConnection bus)
    : _bus(std::move(bus))
    , _platformPalette(QGuiApplication::palette()) {
    // Without a bus the forced modes still work, and System falls back to the platform's palette.
    if (!_bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made while the answer is on its way is not
    // missed.
    desktop_settings::subscribe(_bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    desktop_settings::read(_bus, this, kAppearanceNamespace, kColorScheme,
                           [this](const QVariant& value) { takeColorScheme(value); });
}

void DesktopAppearance::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                         const QDBusVariant& value) {
    // The subscription is not limited to one setting, so the others are dropped here.
    if (settingsNamespace == kAppearanceNamespace && key == kColorScheme)
        takeColorScheme(value.variant());
}

void DesktopAppearance::takeColorScheme(const QVariant& value) {
    // 1 prefers dark, 2 prefers light, anything else has no preference.
    const uint scheme = desktop_settings::unwrap(value).toUInt();
    std::optional<bool> prefersDark;
    if (scheme == 1)
        prefersDark = true;
    else if (scheme == 2)
        prefersDark = false;
    // A repeated answer neither reinstalls the palette nor emits changed(). Going from dark to no
    // preference does count as a change.
    if (prefersDark == _desktopPrefersDark)
        return;
    // Kept in a forced mode too, so that a later return to System uses the latest preference.
    _desktopPrefersDark = prefersDark;
    if (_mode == AppearanceMode::System)
        refresh();
}

void DesktopAppearance::apply(AppearanceMode mode) {
    _mode = mode;
    refresh();
}

bool DesktopAppearance::isDark() const {
    switch (_mode) {
    case AppearanceMode::Dark:
        return true;
    case AppearanceMode::Light:
        return false;
    case AppearanceMode::System:
        break;
    }
    // A stated preference wins over the palette: with "prefers light" this is false even when the
    // platform's window colour is dark.
    return _desktopPrefersDark.value_or(paletteIsDark(_platformPalette));
}

void DesktopAppearance::refresh() {
    if (_mode == AppearanceMode::System && !_desktopPrefersDark)
        QGuiApplication::setPalette(_platformPalette);
    else
        QGuiApplication::setPalette(makePalette(isDark()));
    // Emitted after the palette is set, so that a listener reads the new colours.
    Q_EMIT changed();
}

} // namespace tarvelo::platform
