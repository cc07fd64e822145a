#pragma once

#include "tarvelo_api/src/export_row.h"

#include <QByteArray>
#include <cstdint>
#include <span>

namespace tarvelo::app_core::anki {

// Writes exported Word Book rows as a deck package: a ZIP holding the collection database
// with one note type, one deck, and one note and one card per row. Stateless, so one
// constant object serves every export and any thread may call it.
class AnkiDeckBuilder {
public:
    // The package bytes for `rows` in their order; `attribution` adds the tag that names
    // this app; `nowMs` is the export time in milliseconds since 1970. Synchronous and
    // touches the disk (a private folder in the user's cache folder, removed before it returns), so
    // the UI thread hands it to a worker. Throws AnkiDeckError when the folder or the ZIP cannot be
    // written and sqlite::Error when the database cannot; nothing is left behind then.
    QByteArray build(std::span<const api::ExportRow> rows, bool attribution,
                     std::int64_t nowMs) const;
};

} // namespace tarvelo::app_core::anki
