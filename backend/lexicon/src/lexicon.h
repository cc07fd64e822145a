#pragma once

#include "backend/lexicon/src/lexicon_entry.h"
#include "backend/lexicon/src/read_connection.h"

#include <string>
#include <string_view>

namespace tarvelo::lexicon {

// The read-only lexicon the importer builds. Opening checks the file is one (throws
// LexiconUnavailable); every lookup is thread-safe, each borrowing a connection of its own,
// and throws LexiconUnavailable when SQLite fails.
class Lexicon {
public:
    explicit Lexicon(const std::string& path);

    // The explanation of `unit` for a learner of `targetLanguage`, in `explanationLanguage`
    // (a language tag: "es", "pt-BR"; English where the dictionaries have no translation).
    Lookup explain(std::string_view unit, std::string_view targetLanguage,
                   std::string_view explanationLanguage);

    // What `unit` means in `sentence`: the sense chosen for that context.
    ContextMeaning meaningInSentence(std::string_view unit, std::string_view sentence,
                                     std::string_view targetLanguage,
                                     std::string_view explanationLanguage);

private:
    ConnectionPool _pool;
};

// "es-ES" → "es"; lower case.
std::string primaryLanguage(std::string_view tag);

} // namespace tarvelo::lexicon
