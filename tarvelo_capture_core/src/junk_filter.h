#pragma once

#include <QString>

namespace tarvelo::capture_core {

// A unit not worth explaining: empty once trimmed, without any letter, holding "://" (a
// link) or an at sign between two ASCII word characters (an address).
bool isLikelyJunk(const QString& text);

} // namespace tarvelo::capture_core
