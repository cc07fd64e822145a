#pragma once

#include <QString>

namespace tarvelo::local_store {

// A text as the Word Book's search compares it: lower case. The store keeps every word's
// units so folded, and a query is folded the same way before it is looked for.
QString foldForSearch(const QString& text);

// The folded text a word is found by: its surface unit and its normalized unit, one per line
// (a query, typed on one line, never spans both).
QString searchTextOf(const QString& surfaceUnit, const QString& normalizedUnit);

} // namespace tarvelo::local_store
