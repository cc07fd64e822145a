#pragma once

#include "backend/lexicon/src/read_connection.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvelo::lexicon {

// WordNet's morphology: the dictionary forms (word, part-of-speech letter) an inflected form
// may come from, through the exception lists ("ran" → run, "mice" → mouse) and the suffix
// rules ("studied" → study), the form itself included where it is a lemma. A phrase is
// tried whole, then with one of its words in its base form ("looked up" → look up).
std::vector<std::pair<std::string, char>> baseForms(const std::string& key, ReadConnection& db);

} // namespace tarvelo::lexicon
