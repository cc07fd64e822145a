#pragma once

#include <QString>
#include <QStringView>

namespace tarvelo::capture_native::protocol {

// Whether the UI follows the desktop's appearance or stays light or dark.
enum class AppearanceMode { System, Light, Dark };

// The mode's word in files and on the channel: "system", "light" or "dark".
QString appearanceModeName(AppearanceMode mode);
// The mode a word names, compared exactly; any other word means System.
AppearanceMode appearanceModeFromName(QStringView name);

} // namespace tarvelo::capture_native::protocol
