#pragma once

#include <cstdint>

namespace tarvelo::lexicon {

// Synsets from GCIDE's definitions, for words WordNet lacks, are numbered from here on;
// WordNet's own stay below (part of speech × 10^8 + offset).
constexpr std::int64_t kFirstGcideSynset = 900000000;

constexpr bool isGcideSynset(std::int64_t id) {
    return id >= kFirstGcideSynset;
}

} // namespace tarvelo::lexicon
