#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tarvelo::capture_native::protocol {

// The arguments of "scheduleDailyReminder": the time of day and the notification's texts.
struct DailyReminderRequest {
    int hour = 0;
    int minute = 0;
    QString title;
    QString body;
    bool operator==(const DailyReminderRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError without all four, or for a time no clock shows (which would
    // be accepted and never fire).
    static DailyReminderRequest fromArguments(const QVariant& arguments);
};

// The arguments of "showImmediateNotification".
struct ImmediateNotificationRequest {
    QString title;
    QString body;
    bool operator==(const ImmediateNotificationRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError without a text title and body.
    static ImmediateNotificationRequest fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
