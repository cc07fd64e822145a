#pragma once

#include <string>

namespace tarvelo::lexicon {

// The short sentence that names a word's sense and part of speech in its sentence, in
// `language` (en, es, fr, de, it, pt; English for any other). `meaning` is the sense's gloss
// as shown to the learner.
std::string sentenceMeaning(const std::string& language, const std::string& unit,
                            const std::string& pos, const std::string& meaning);

// The name of a part of speech ("noun", "verb", …) in `language`, itself where unnamed.
std::string posName(const std::string& language, const std::string& pos);

} // namespace tarvelo::lexicon
