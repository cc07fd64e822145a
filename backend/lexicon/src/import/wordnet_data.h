#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tarvelo::lexicon {

// A synset's identity across the four data files: the part of speech's letter (n, v, a, r;
// satellites count as a) times 10^8 plus its byte offset.
using SynsetId = std::int64_t;

struct Synset {
    SynsetId id = 0;
    char pos = 'n';
    std::vector<std::string> words; // spaces for WordNet's underscores
    std::string gloss;
    std::vector<std::string> examples;
    // Synsets whose words and glosses widen this one's signature for sense choice.
    std::vector<SynsetId> related;
};

struct WordNetSense {
    SynsetId synset = 0;
    int tagCount = 0; // times tagged in the semantic concordance: the frequency order
};

struct WordNetData {
    std::map<SynsetId, Synset> synsets;
    // (lemma, pos) → senses in WordNet's order, most frequent first.
    std::map<std::pair<std::string, char>, std::vector<WordNetSense>> lemmas;
    // (inflected form, pos, base form) from the exception lists.
    std::vector<std::tuple<std::string, char, std::string>> exceptions;
};

SynsetId synsetId(char pos, long offset);

// Reads data.*, index.*, cntlist.rev (optional) and *.exc from a WordNet 3.0 folder.
// Throws std::runtime_error when a data or index file is missing or malformed.
WordNetData readWordNet(const std::string& folder);

} // namespace tarvelo::lexicon
