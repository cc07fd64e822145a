/*
 * Declares the store whose preferences outlive the process: reads and changes go through one
 * QSettings held for the object's life, on the file that file() names.
 */
#pragma once

#include "platform/user_defaults/user_defaults.h"

#include <QSettings>

namespace tarvelo::platform {

// In <config>/Tarvelo/UserDefaults.conf (owner-only), one key per line.
class SettingsUserDefaults : public UserDefaults {
public:
    SettingsUserDefaults();
    static QString file();

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    mutable QSettings _settings;
};

} // namespace tarvelo::platform
