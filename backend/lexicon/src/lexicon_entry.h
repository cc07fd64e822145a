#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::lexicon {

struct LexSense {
    std::string lemma; // the dictionary form this sense belongs to
    std::string pos;   // "noun", "verb", "adjective", "adverb", or GCIDE's own label
    std::string gloss;
    std::vector<std::string> examples;
    std::int64_t synset = 0;
    int tagCount = 0;
};

// WordNet's letter for a part of speech ("noun" → 'n'); 0 for GCIDE's other labels.
inline char posLetter(std::string_view pos) {
    return pos == "noun"        ? 'n'
           : pos == "verb"      ? 'v'
           : pos == "adjective" ? 'a'
           : pos == "adverb"    ? 'r'
                                : 0;
}

struct LexReading {
    std::string ipaUs;
    std::string ipaUk;
    std::vector<LexSense> senses;
};

struct LexOrigin {
    std::string core;
    std::vector<std::string> evolution; // "Language — form", oldest first
};

struct LexEntry {
    std::string headword;
    std::string summary;
    std::vector<LexReading> readings;
    std::optional<LexOrigin> origin;
};

enum class LookupStatus { found, notAWord, unknownWord, languageUnsupported };

struct Lookup {
    LookupStatus status = LookupStatus::notAWord;
    std::optional<LexEntry> entry;
};

// The sense a word has in one sentence, and the sentences that say so.
struct ContextMeaning {
    LookupStatus status = LookupStatus::notAWord;
    std::string sentenceMeaning;
    std::string wordMeaning;
    std::int64_t synset = 0; // the sense chosen
};

} // namespace tarvelo::lexicon
