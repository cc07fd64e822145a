#pragma once

#include <string_view>

// JSON parsers and the values they build recurse once a level: a document nested some
// hundred thousand levels deep, well within any size limit, overflows the stack when it is
// parsed, copied or compared. Every document from outside the program (an answer, a feed, a
// file, a journal line) is held to this depth before it is parsed.
namespace tarvelo::text_rules {

inline constexpr int kJsonNestingLimit = 64;

// Whether no array or object in `text` lies deeper than `limit` levels. Brackets inside
// strings do not count; the text need not be valid JSON (the parser judges that), so a
// document this refuses is malformed to its reader.
bool jsonNestingWithin(std::string_view text, int limit = kJsonNestingLimit);

} // namespace tarvelo::text_rules
