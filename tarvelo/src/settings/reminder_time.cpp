/*
 * Converts between stored reminder text and QTime. Hour and minute are checked separately, so one
 * bad part does not discard the other: "25:30" opens at 20:30.
 */
#include "tarvelo/src/settings/reminder_time.h"

#include <QStringList>

namespace tarvelo::settings {
namespace {

int partOr(const QStringList& parts, qsizetype index, int lowest, int highest, int fallback) {
    if (index >= parts.size())
        return fallback;
    bool ok = false;
    const int value = parts.at(index).toInt(&ok);
    // toInt() yields 0 on failure, which is a valid hour and minute, so ok must be tested too.
    return ok && value >= lowest && value <= highest ? value : fallback;
}

} // namespace

QTime reminderPickerStart(const QString& stored) {
    const QStringList parts = stored.split(u':');
    // Parts after the second are ignored, and a missing minute counts as 0: "8" gives 08:00.
    return QTime(partOr(parts, 0, 0, 23, 20), partOr(parts, 1, 0, 59, 0));
}

QString reminderTimeText(QTime time) {
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace tarvelo::settings
