#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::lexicon {

// What the importer takes from one GCIDE entry: its part of speech ("n", "v", "a", "r" or
// another GCIDE label such as "prep."), the etymology in its header's brackets and its
// definitions, each with the dictionary's markup turned into plain Unicode text.
struct GcideEntry {
    std::string pos;
    std::string etymology;
    std::vector<std::string> definitions;
};

GcideEntry parseGcideEntry(std::string_view text);

// Webster's ASCII markup ("m[=u]s", "[ae]", "{Balk}") as Unicode text.
std::string plainWebster(std::string_view text);

} // namespace tarvelo::lexicon
