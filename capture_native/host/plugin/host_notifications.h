#pragma once

#include "platform/notification_center/notification_center.h"

#include <QString>

namespace tarvelo::host {

// The notifications through which the host's parts talk to each other.
inline const QString kShowSurfaceNotification = QStringLiteral("tarvelo.showSurface");
inline const QString kHideSurfaceNotification = QStringLiteral("tarvelo.hideSurface");
inline const QString kRequestOnboardingNotification = QStringLiteral("tarvelo.requestOnboarding");
inline const QString kShowOnboardingNotification = QStringLiteral("tarvelo.showOnboarding");
inline const QString kShortcutsChangedNotification = QStringLiteral("tarvelo.shortcutsChanged");

// Posts tarvelo.showSurface with {surface: `surface`} ("review", "wordBook", "settings").
inline void postSurfaceRequest(platform::NotificationCenter& center, const QString& surface) {
    center.post(kShowSurfaceNotification, {{QStringLiteral("surface"), surface}});
}

} // namespace tarvelo::host
