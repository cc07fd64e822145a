#include "platform/app_paths/app_paths.h"

#include <QStandardPaths>

namespace tarvelo::platform::app_paths {

QString applicationSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString moduleFolder() {
    return applicationSupportFolder() + QLatin1Char('/') + QLatin1String(kBundleIdentifier) +
           QLatin1Char('/') + QLatin1String(kProductName);
}

QString hostFolder() {
    return applicationSupportFolder() + QLatin1Char('/') + QLatin1String(kProductName);
}

} // namespace tarvelo::platform::app_paths
