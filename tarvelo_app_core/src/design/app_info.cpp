#include "tarvelo_app_core/src/design/app_info.h"

#include "platform/settings/app_settings.h"

#include <QDebug>
#include <exception>

namespace tarvelo::app_core {

QString AppVersionInfo::label() const {
    if (buildNumber.isEmpty())
        return version;
    return version + QStringLiteral(" (") + buildNumber + QStringLiteral(")");
}

// The build carries one version and no separate build number.
AppVersionInfo buildVersionLookup() {
    return {platform::appVersion(), QString()};
}

QCoro::Task<std::optional<AppVersionInfo>> tarveloAppVersion(AppVersionLookup lookup) {
    try {
        AppVersionInfo info = lookup();
        if (info.version.isEmpty())
            co_return std::nullopt;
        co_return info;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Tarvelo: app version lookup failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "Tarvelo: app version lookup failed";
    }
    co_return std::nullopt;
}

QCoro::Task<void> tarveloOpenExternal(platform::UrlOpener& opener, QUrl uri) {
    try {
        opener.openUrl(uri);
    } catch (...) {
        // Nothing to show: the user simply sees no browser open.
    }
    co_return;
}

} // namespace tarvelo::app_core
