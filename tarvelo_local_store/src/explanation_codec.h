#pragma once

#include "tarvelo_local_store/src/rows.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo::local_store {

// The explanation cache's stored texts. Pure functions.

// A JSON list of {"ipaUs", "ipaUk", "senses": [{"pos": text or null, "gloss"}]}.
QString encodeReadings(const QList<LocalReading>& readings);
// {"core", "evolution": [{"title", "text"}]} for an origin worth keeping, else "".
QString encodeOrigin(const std::optional<LocalOrigin>& origin);

// The readings, or none when the text is not such a list (missing texts read as empty).
std::optional<QList<LocalReading>> decodeReadings(const QString& text);
// The origin, or none when the text is empty, does not decode or holds nothing worth showing.
std::optional<LocalOrigin> decodeOrigin(const QString& text);

} // namespace tarvelo::local_store
