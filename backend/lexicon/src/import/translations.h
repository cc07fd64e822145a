#pragma once

#include "backend/lexicon/src/import/dictd_file.h"

#include <map>
#include <string>
#include <vector>

namespace tarvelo::lexicon {

// English word → part of speech ('n', 'v', 'a', 'r', or ' ' where the dictionary names none)
// → its translations, most common first as the dictionary lists them.
using Translations = std::map<std::string, std::map<char, std::vector<std::string>>>;

// The translations of an English-to-X FreeDict dictionary. Entries for longer phrases that
// the index files under their first word ("bank" for "bank account") are told apart by
// their longer pronunciation and left out.
Translations readTranslations(const DictdFile& dictionary);

} // namespace tarvelo::lexicon
