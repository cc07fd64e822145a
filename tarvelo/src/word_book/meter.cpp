/*
 * Turns a word's due time and stability into a meter level with a label, and a level into the look
 * of its mark. The due time is tested first, so stability grades only words that are still ahead.
 */
#include "tarvelo/src/word_book/meter.h"

#include <QDateTime>
#include <cmath>

namespace tarvelo::word_book {
namespace {

constexpr double kDayMs = 86'400'000.0;

// The higher bound is tested first, and both bounds are inclusive: 30 is `settled`, 7 is `low`,
// 6.9 is `mid`.
MeterLevel levelForStability(double stability) {
    // A stability that is no number falls through both tests to `mid`.
    if (stability >= 30)
        return MeterLevel::settled;
    if (stability >= 7)
        return MeterLevel::low;
    return MeterLevel::mid;
}

QString countLabel(qint64 count, const char* unit) {
    if (count == 1)
        return QStringLiteral("in 1 %1").arg(QLatin1String(unit));
    return QStringLiteral("in %1 %2s").arg(count).arg(QLatin1String(unit));
}

} // namespace

MeterReading meterFor(const std::optional<api::WordFsrs>& fsrs, qint64 nowMs) {
    if (!fsrs)
        return {};
    const qint64 ahead = fsrs->dueAt - nowMs;
    if (ahead <= 0)
        return {MeterLevel::full, QStringLiteral("Due now")};
    // Being 1 ms ahead already gives 1 day, so the label never says "in 0 days".
    const MeterLevel level = levelForStability(fsrs->stability);
    // Any part of a day counts as a whole one.
    const auto days = qint64(std::ceil(double(ahead) / kDayMs));
    if (days < 30)
        return {level, countLabel(days, "day")};
    // std::round takes halves away from zero: 45 days are 2 months.
    const auto months = qint64(std::round(double(days) / 30.0));
    // Months start at 30 days, so the rounded count is at least 1: 44 days are 1 month and 75 are
    // 3.
    return {level, countLabel(months, "month")};
}

MeterLook meterLook(std::optional<MeterLevel> level) {
    // A word without a level is muted like a settled one, but fainter: 0.4 against 0.6.
    if (!level)
        return {false, {0.4, 0.4, 0.4}};
    switch (*level) {
    case MeterLevel::full:
        return {true, {1.0, 1.0, 1.0}};
    case MeterLevel::mid:
        return {true, {1.0, 0.6, 0.55}};
    case MeterLevel::low:
        return {true, {1.0, 0.4, 0.25}};
    case MeterLevel::settled:
        break;
    }
    return {false, {0.6, 0.6, 0.6}};
}

QString shortDate(qint64 ms) {
    if (ms < 1)
        return {};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
    // `QDate::month()` counts from 1, the table from 0.
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonths[date.month() - 1])).arg(date.day());
}

} // namespace tarvelo::word_book
