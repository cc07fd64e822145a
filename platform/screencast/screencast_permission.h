#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>

namespace tarvelo::platform {

// What the desktop last said about sharing the screen: the restore token that lets a new
// screencast start without the dialog, and whether the user refused. Kept in the user's
// settings file across restarts. Any thread; every call is serialised.
class ScreencastPermission {
public:
    // In `file`, the user defaults' file unless given.
    explicit ScreencastPermission(const QString& file = {});

    QString restoreToken() const;
    // The token a started screencast answered (the same one again when it was restored).
    void keep(const QString& restoreToken);
    // The user cancelled the dialog or revoked the permission: the token is no good.
    void refuse();
    bool refused() const;
    // The user asked to allow capture again: the next screencast may show the dialog.
    void allowAgain();

private:
    mutable QMutex _mutex;
    QSettings _settings;
};

} // namespace tarvelo::platform
