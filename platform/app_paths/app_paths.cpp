#include "platform/app_paths/app_paths.h"

#include <QStandardPaths>

namespace tarvelo::platform::app_paths {
namespace {

// Without a data folder there is no safe place: answer nothing rather than a folder at
// the file system's root.
QString below(const QString& relative) {
    const QString base = applicationSupportFolder();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + relative;
}

} // namespace

QString applicationSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString moduleFolder() {
    return below(QLatin1String(kBundleIdentifier) + QLatin1Char('/') + QLatin1String(kProductName));
}

QString hostFolder() {
    return below(QLatin1String(kProductName));
}

QString cacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + QLatin1String(kBundleIdentifier);
}

} // namespace tarvelo::platform::app_paths
