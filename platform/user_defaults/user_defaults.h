#pragma once

#include <QString>
#include <QVariant>

namespace tarvelo::platform {

// The host's small per-user preferences ("tarvelo.onboardingComplete",
// "tarvelo.shortcut.capture", ...). Main thread only; writes are kept across restarts.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    // An invalid QVariant when the key was never written.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // A stored boolean, or `fallback` when unset or not a boolean.
    bool boolValue(const QString& key, bool fallback = false) const {
        const QVariant stored = value(key);
        if (stored.typeId() == QMetaType::Bool)
            return stored.toBool();
        if (stored.typeId() == QMetaType::QString) {
            if (stored.toString() == QLatin1String("true"))
                return true;
            if (stored.toString() == QLatin1String("false"))
                return false;
        }
        return fallback;
    }
};

} // namespace tarvelo::platform
