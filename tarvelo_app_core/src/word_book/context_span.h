#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

namespace tarvelo::app_core {

// Where `unit` stands in the edited sentence `text`, as UTF-16 offsets [start, end): the old
// span while it still covers the word there, else the first place the word stands on its own
// (any case), else none. A sentence keeps no span that would highlight other characters.
std::optional<std::pair<qint64, qint64>> spanAfterEdit(const QString& text, const QString& unit,
                                                       std::optional<qint64> oldStart,
                                                       std::optional<qint64> oldEnd);

} // namespace tarvelo::app_core
