/*
 * Lower-cases text for search and joins a word's two folded units, so "Foo" and "foo" give
 * "foo\nfoo".
 */
#include "tarvelo_local_store/src/search_fold.h"

namespace tarvelo::local_store {

QString foldForSearch(const QString& text) {
    return text.toLower();
}

QString searchTextOf(const QString& surfaceUnit, const QString& normalizedUnit) {
    return foldForSearch(surfaceUnit) + QLatin1Char('\n') + foldForSearch(normalizedUnit);
}

} // namespace tarvelo::local_store
