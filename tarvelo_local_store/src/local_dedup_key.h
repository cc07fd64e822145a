#pragma once

#include <QString>

namespace tarvelo::local_store {

// The key under which a saved unit is stored and found: lower-cased (locale-independent),
// white-space runs made one space and trimmed, then the characters at either end that are
// not letters, marks or numbers removed; inner characters stay. The target language does
// not change the key. "" means the unit can be neither stored nor found. Pure.
QString localDedupKey(const QString& surfaceUnit, const QString& targetLanguage);

} // namespace tarvelo::local_store
