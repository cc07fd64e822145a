#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

namespace tarvelo::capture_native::protocol {

// Whether the UI follows the desktop's appearance or stays light or dark.
enum class AppearanceMode { System, Light, Dark };

// The mode's word in files and on the channel: "system", "light" or "dark".
QString appearanceModeName(AppearanceMode mode);
// The mode a word names, compared exactly; any other word means System.
AppearanceMode appearanceModeFromName(QStringView name);

// The arguments of "setAppearanceMode".
struct AppearanceModeRequest {
    AppearanceMode mode = AppearanceMode::System;
    bool operator==(const AppearanceModeRequest&) const = default;

    QVariantMap toMap() const;
    // Never fails: a missing or unknown mode reads as System.
    static AppearanceModeRequest fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
