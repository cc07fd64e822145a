#pragma once

#include <string>
#include <vector>

namespace tarvelo::lexicon {

struct Pronunciation {
    std::string us;
    std::string uk;
};

// The IPA of every text in the voices en-us and en-gb, in order. eSpeak NG keeps global
// state, so each voice's share runs in child processes of its own (`jobs` in all, at least
// two), each with its own library instance. Throws std::runtime_error when a child fails.
std::vector<Pronunciation> phonemize(const std::vector<std::string>& texts, int jobs);

} // namespace tarvelo::lexicon
