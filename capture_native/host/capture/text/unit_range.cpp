/*
 * Finds a unit's only place in its context with two case-insensitive searches, the second one
 * checking that the first match has no rival.
 */
#include "capture_native/host/capture/text/unit_range.h"

#include "capture_native/host/capture/text/line_text.h"

namespace tarvelo::host {

std::optional<std::pair<qint64, qint64>>
rangeOfUnitInContext(const QString& unit, const std::optional<QString>& context) {
    const QString trimmed = trimmedText(unit);
    if (!context || context->isEmpty() || trimmed.isEmpty())
        return std::nullopt;
    const qsizetype location = context->indexOf(trimmed, 0, Qt::CaseInsensitive);
    if (location < 0)
        return std::nullopt;
    // Starting one unit on also catches overlaps: "aa" in "aaa" matches at 0 and again at 1.
    if (location + 1 < context->size() &&
        context->indexOf(trimmed, location + 1, Qt::CaseInsensitive) >= 0)
        return std::nullopt;
    return std::pair<qint64, qint64>{location, location + trimmed.size()};
}

} // namespace tarvelo::host
