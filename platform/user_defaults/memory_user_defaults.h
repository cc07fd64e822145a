/*
 * Keeps preferences in a map that the object owns, each with the type it was stored with, so a
 * boolean comes back as a boolean, not as text.
 */
#pragma once

#include "platform/user_defaults/user_defaults.h"

#include <QVariantMap>

namespace tarvelo::platform {

// For tests: forgets everything with the object.
class MemoryUserDefaults : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return _values.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        _values.insert(key, value);
    }
    void remove(const QString& key) override { _values.remove(key); }

private:
    QVariantMap _values;
};

} // namespace tarvelo::platform
