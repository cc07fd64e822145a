#pragma once

#include "backend/lexicon/src/lexicon_entry.h"
#include "backend/lexicon/src/read_connection.h"

#include <string>
#include <vector>

namespace tarvelo::lexicon {

// Picks the sense a word has in its sentence: an extended Lesk overlap between the
// sentence's content words (and the glosses of their most frequent senses) and each sense's
// signature (its words, gloss and examples and those of the synsets it points to), added to
// the log priors of the sense and its part of speech from WordNet's tagged-sense counts,
// the part of speech the neighbouring words ask for made likelier ("to bank" → verb).
// Returns the index into `senses`, which must not be empty.
size_t chooseSense(const std::vector<LexSense>& senses, const std::string& unitKey,
                   const std::vector<std::string>& sentence, ReadConnection& db);

} // namespace tarvelo::lexicon
