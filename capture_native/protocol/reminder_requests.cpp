/*
 * Converts the daily reminder and the immediate notification to channel maps and back. Both
 * readers collect their entries as optionals first and refuse the whole request when one is
 * missing; the daily one also checks its time.
 */
#include "capture_native/protocol/reminder_requests.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

QVariantMap DailyReminderRequest::toMap() const {
    return {{QStringLiteral("hour"), hour},
            {QStringLiteral("minute"), minute},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body}};
}

DailyReminderRequest DailyReminderRequest::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    const std::optional<qint64> hour = args.integer(QStringLiteral("hour"));
    const std::optional<qint64> minute = args.integer(QStringLiteral("minute"));
    const std::optional<QString> title = args.string(QStringLiteral("title"));
    const std::optional<QString> body = args.string(QStringLiteral("body"));
    // The presence tests stand first so that the range tests never dereference an empty optional.
    // Both bounds are inclusive: 0:00 and 23:59 pass, 24:00 and 12:60 do not.
    if (!hour || !minute || !title || !body || *hour < 0 || *hour > 23 || *minute < 0 ||
        *minute > 59)
        throw ChannelParseError("scheduleDailyReminder requires hour, minute, title, body");
    // Narrowing to int is sound only after the range check on the 64-bit values; done earlier, an
    // hour of 4294967304 could become 8 and pass.
    return {int(*hour), int(*minute), *title, *body};
}

QVariantMap ImmediateNotificationRequest::toMap() const {
    return {{QStringLiteral("title"), title}, {QStringLiteral("body"), body}};
}

ImmediateNotificationRequest
ImmediateNotificationRequest::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    const std::optional<QString> title = args.string(QStringLiteral("title"));
    const std::optional<QString> body = args.string(QStringLiteral("body"));
    // Asks only that both texts are there; an empty title or body is not refused by this test.
    if (!title || !body)
        throw ChannelParseError("showImmediateNotification requires title, body");
    return {*title, *body};
}

} // namespace tarvelo::capture_native::protocol
