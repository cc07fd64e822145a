/*
 * Stores the portal's restore token and a refused flag under two keys of one INI file and moves
 * them together: keeping a token clears the flag, and a refusal drops the token. Each method holds
 * the mutex for its whole body, since the one QSettings object is shared between threads. Each
 * change ends in sync(), so it is written out at once and not at some later time.
 */
#include "platform/screencast/screencast_permission.h"

#include "platform/user_defaults/settings_user_defaults.h"

#include <QFile>

namespace tarvelo::platform {
namespace {
const QString kTokenKey = QStringLiteral("tarvelo.screencast.restoreToken");
const QString kRefusedKey = QStringLiteral("tarvelo.screencast.refused");
} // namespace

ScreencastPermission::ScreencastPermission(const QString& file)
    : _settings(file.isEmpty() ? SettingsUserDefaults::file() : file, QSettings::IniFormat) {}

QString ScreencastPermission::restoreToken() const {
    const QMutexLocker lock(&_mutex);
    return _settings.value(kTokenKey).toString();
}

void ScreencastPermission::keep(const QString& restoreToken) {
    const QMutexLocker lock(&_mutex);
    // An empty token changes nothing: a token stored earlier stays, and so does a recorded
    // refusal.
    if (restoreToken.isEmpty())
        return;
    _settings.setValue(kTokenKey, restoreToken);
    _settings.remove(kRefusedKey);
    _settings.sync();
    // The token lets a later start share the screen without asking: for the user only.
    QFile::setPermissions(_settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

void ScreencastPermission::refuse() {
    const QMutexLocker lock(&_mutex);
    _settings.remove(kTokenKey);
    _settings.setValue(kRefusedKey, true);
    _settings.sync();
}

bool ScreencastPermission::refused() const {
    const QMutexLocker lock(&_mutex);
    return _settings.value(kRefusedKey).toBool();
}

void ScreencastPermission::allowAgain() {
    const QMutexLocker lock(&_mutex);
    _settings.remove(kRefusedKey);
    _settings.sync();
}

} // namespace tarvelo::platform
