/*
 * Keeps preferences in an INI file under the user's config folder. Each change is written through
 * to disk at once, so a store opened later finds it.
 */
#include "platform/user_defaults/settings_user_defaults.h"

#include "platform/app_paths/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvelo::platform {

SettingsUserDefaults::SettingsUserDefaults()
    : _settings(file(), QSettings::IniFormat) {
    ensurePrivateFolder(QFileInfo(file()).path());
}

QString SettingsUserDefaults::file() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvelo/UserDefaults.conf");
}

QVariant SettingsUserDefaults::value(const QString& key) const {
    return _settings.value(key);
}

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value) {
    _settings.setValue(key, value);
    _settings.sync();
    // Comes after sync(), which creates the file on the first write: permissions can only be set
    // on a file that exists.
    QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
}

void SettingsUserDefaults::remove(const QString& key) {
    _settings.remove(key);
    _settings.sync();
}

} // namespace tarvelo::platform
