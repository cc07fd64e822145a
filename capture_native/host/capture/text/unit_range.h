#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace tarvelo::host {

// Where the unit, trimmed, stands in `context`, as UTF-16 offsets [start, end), found
// ignoring case; none when the context is missing or empty, the unit is blank, the unit
// is not found, or found a second time from one unit after the first match's start (the
// place is then ambiguous).
std::optional<std::pair<qint64, qint64>>
rangeOfUnitInContext(const QString& unit, const std::optional<QString>& context);

} // namespace tarvelo::host
