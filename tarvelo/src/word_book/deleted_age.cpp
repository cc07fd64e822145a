/*
 * Cuts the elapsed time down to whole minutes, hours and days, then words it in the first unit
 * that fits, testing from the smallest up.
 */
#include "tarvelo/src/word_book/deleted_age.h"

namespace tarvelo::word_book {

QString deletedAge(std::optional<qint64> deletedAtMs, qint64 nowMs) {
    if (!deletedAtMs)
        return QString();
    // Each step drops its remainder, so 119 s is still one minute.
    const qint64 seconds = (nowMs - *deletedAtMs) / 1000;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (seconds < 60)
        return QStringLiteral("deleted just now");
    if (minutes < 60)
        return QStringLiteral("deleted %1 min ago").arg(minutes);
    if (hours < 24)
        return hours == 1 ? QStringLiteral("deleted 1 hour ago")
                          : QStringLiteral("deleted %1 hours ago").arg(hours);
    // Counts elapsed time, not calendar days: 30 hours give `days` 1 and read as yesterday, while
    // 48 hours already read as 2 days.
    if (days == 1)
        return QStringLiteral("deleted yesterday");
    return QStringLiteral("deleted %1 days ago").arg(days);
}

} // namespace tarvelo::word_book
