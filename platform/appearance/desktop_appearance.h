#pragma once

#include "platform/appearance/appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QPalette>
#include <optional>

namespace tarvelo::platform {

// Follows the desktop portal's "org.freedesktop.appearance color-scheme" (read without
// blocking, kept up to date from its SettingChanged signal); where the portal has no
// preference or is missing, the platform's own palette decides. Forced modes install a
// light or dark palette application-wide. Create after the QGuiApplication.
class DesktopAppearance : public Appearance {
    Q_OBJECT
public:
    explicit DesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus());

    void apply(AppearanceMode mode) override;
    AppearanceMode mode() const override { return _mode; }
    bool isDark() const override;

private Q_SLOTS:
    void onSettingChanged(const QString& settingsNamespace, const QString& key,
                          const QDBusVariant& value);

private:
    void takeColorScheme(const QVariant& value);
    void refresh();

    QDBusConnection _bus;
    QPalette _platformPalette;
    AppearanceMode _mode = AppearanceMode::System;
    // The portal's answer: dark, light, or none for "no preference" or no portal.
    std::optional<bool> _desktopPrefersDark;
};

} // namespace tarvelo::platform
