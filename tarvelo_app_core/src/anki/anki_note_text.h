#pragma once

#include <QString>
#include <cstdint>

namespace tarvelo::api {
struct ExportRow;
}

namespace tarvelo::app_core::anki {

// The texts of one deck note, computed from an export row. Pure functions, safe on any thread.

// A field as the card shows it: control characters other than tab, line feed and carriage
// return removed (so the field separator U+001F never survives), then &, < and > written
// as entities. Quotes and line breaks stay as they are.
QString escapeField(const QString& text);

// The note's checksum: the first 32 bits of the SHA-1 digest of the UTF-8 text.
std::uint32_t fieldChecksum(const QString& text);

// `value` in base 91 over the deck format's digit set, most significant digit first.
QString toBase91(std::uint64_t value);

// A stable note identity: the same word in the same target language always gets the same
// guid, so a repeated export updates the notes instead of adding copies.
QString noteGuid(const api::ExportRow& row);

// " tag1 tag2 " from the target language, "ctx-" and the context language, and the
// attribution tag; "" when there is no tag.
QString tagString(const api::ExportRow& row, bool attribution);

} // namespace tarvelo::app_core::anki
