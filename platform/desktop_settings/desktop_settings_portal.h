#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace tarvelo::platform::desktop_settings {

// The desktop's settings portal (org.freedesktop.portal.Settings), as the appearance and the
// motion preference read it.

// Subscribes `receiver`'s `slot`, declared as (QString, QString, QDBusVariant), to the
// portal's SettingChanged signal.
void subscribe(QDBusConnection& bus, QObject* receiver, const char* slot);

// Reads one setting without blocking and hands its value, unwrapped, to `take` on
// `context`'s thread; nothing when the portal does not answer it.
void read(QDBusConnection& bus, QObject* context, const QString& settingsNamespace,
          const QString& key, std::function<void(const QVariant&)> take);

// The value inside the variants the portal wraps it in (its Read method nests once more).
QVariant unwrap(QVariant value);

} // namespace tarvelo::platform::desktop_settings
