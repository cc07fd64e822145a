#pragma once

#include <string>
#include <vector>

namespace tarvelo::lexicon {

// A word's history: a one-sentence core and its steps, oldest first, each "Language — form".
struct Origin {
    std::string core;
    std::vector<std::string> evolution;

    bool empty() const { return core.empty() && evolution.empty(); }
};

// Reads a GCIDE etymology ("It. balcone; cf. It. balco, … fr. OHG. balcho, beam") for
// `word`: the chain of languages before the first "akin to", "cf." or "See" becomes the
// steps; an etymology that names no language keeps its text as the core alone.
Origin originFromEtymology(const std::string& etymology, const std::string& word);

// The origin of a word made from `base` with `suffix` ("quick" + "-ly"), from base's.
Origin derivedOrigin(const Origin& base, const std::string& baseWord, const std::string& suffix,
                     const std::string& word);

} // namespace tarvelo::lexicon
