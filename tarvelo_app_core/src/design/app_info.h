#pragma once

#include "platform/url_opener/url_opener.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace tarvelo::app_core {

// The app's version as the settings footer and the metrics show it.
struct AppVersionInfo {
    QString version;
    QString buildNumber;

    // "1.4.0 (27)", or "1.4.0" without a build number.
    QString label() const;
};

// Where the version comes from; may throw. Production reads the build's own version.
using AppVersionLookup = std::function<AppVersionInfo()>;
AppVersionInfo buildVersionLookup();

// The app's version, or none when the lookup fails in any way (including an empty version).
QCoro::Task<std::optional<AppVersionInfo>>
tarveloAppVersion(AppVersionLookup lookup = buildVersionLookup);

// Asks `opener` to show `uri` in the user's browser. Any failure is swallowed and whether a
// handler took the address is not reported: a link that opens nothing shows nothing.
// `opener` must outlive the call.
QCoro::Task<void> tarveloOpenExternal(platform::UrlOpener& opener, QUrl uri);

} // namespace tarvelo::app_core
