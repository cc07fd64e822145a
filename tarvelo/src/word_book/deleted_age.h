#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tarvelo::word_book {

// How long ago a word was deleted, as the recently deleted page words it ("deleted 5 min
// ago"); both times in milliseconds since 1970. "" without a time; a clock that went back
// reads as "deleted just now".
QString deletedAge(std::optional<qint64> deletedAtMs, qint64 nowMs);

} // namespace tarvelo::word_book
