#pragma once

#include "backend/lexicon/src/lexicon_entry.h"
#include "backend/lexicon/src/read_connection.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::lexicon {

// A word the lexical data has no entry for, explained by how English builds it from words
// it has: a contraction ("doesn't" → does), a compound it spells apart ("wildcard" → wild
// card), a prefix ("unprivileged"), a suffix ("recursively", "iterator") or two words run
// together ("namespace"), also inflected ("iterators").
struct FormedWord {
    std::string headword;
    std::vector<LexSense> senses;
    // The parts' readings joined; empty when the senses are a stored word's own, whose
    // readings the lexicon has.
    std::string ipaUs;
    std::string ipaUk;
};

// The senses of a word and of the dictionary forms it may be a form of, most frequent first.
using LemmaSenses = std::function<std::vector<LexSense>(const std::string&)>;

std::optional<FormedWord> formedWord(const std::string& key, const LemmaSenses& lemmaSenses,
                                     ReadConnection& db);

} // namespace tarvelo::lexicon
