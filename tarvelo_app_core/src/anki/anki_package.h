#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>

namespace tarvelo::app_core::anki {

// Writes the deck package to a new file at `path`: "collection.anki2" with the collection's
// bytes, then "media" with the empty media map, both deflated and stamped `modified`.
// Throws AnkiDeckError when the file exists or cannot be written; a failed write leaves no
// file behind.
void writePackage(const QString& path, const QByteArray& collection, std::time_t modified);

} // namespace tarvelo::app_core::anki
