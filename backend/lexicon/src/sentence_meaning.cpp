/*
 * Turns a sense's gloss and part of speech into one sentence for the learner by filling a template
 * chosen by language. One static table holds the templates and the part-of-speech names side by
 * side, and sentenceMeaning and posName both reach it through wording, so they share its English
 * fallback. The table is built on first use and not changed afterwards.
 */
#include "backend/lexicon/src/sentence_meaning.h"

#include <array>
#include <map>

namespace tarvelo::lexicon {

namespace {

struct Wording {
    std::array<const char*, 4> posNames; // noun, verb, adjective, adverb
    const char* sentence;                // {unit}, {pos}, {meaning}
};

const std::map<std::string, Wording>& wordings() {
    static const std::map<std::string, Wording> table = {
        {"en",
         {{"noun", "verb", "adjective", "adverb"}, "Here “{unit}” is a {pos} meaning: {meaning}."}},
        {"es",
         {{"sustantivo", "verbo", "adjetivo", "adverbio"},
          "Aquí «{unit}» es un {pos} que significa: {meaning}."}},
        {"fr",
         {{"nom", "verbe", "adjectif", "adverbe"},
          "Ici, « {unit} » est un {pos} qui signifie : {meaning}."}},
        {"de",
         {{"Substantiv", "Verb", "Adjektiv", "Adverb"},
          "Hier ist „{unit}“ ein {pos} mit der Bedeutung: {meaning}."}},
        {"it",
         {{"sostantivo", "verbo", "aggettivo", "avverbio"},
          "Qui «{unit}» è un {pos} che significa: {meaning}."}},
        {"pt",
         {{"substantivo", "verbo", "adjetivo", "advérbio"},
          "Aqui, «{unit}» é um {pos} que significa: {meaning}."}},
    };
    return table;
}

// The code must match a key exactly: "pt" finds Portuguese, "pt-BR" gets the English wording. The
// "en" row has to stay, since `at` throws without it.
const Wording& wording(const std::string& language) {
    const auto found = wordings().find(language);
    return found == wordings().end() ? wordings().at("en") : found->second;
}

void replace(std::string& text, const std::string& field, const std::string& value) {
    const size_t at = text.find(field);
    if (at != std::string::npos)
        text.replace(at, field.size(), value);
}

} // namespace

std::string posName(const std::string& language, const std::string& pos) {
    static const std::array<const char*, 4> english = {"noun", "verb", "adjective", "adverb"};
    // The index found in `english` is used on posNames too, so both must keep the same order.
    for (size_t i = 0; i < english.size(); ++i) {
        if (pos == english[i])
            return wording(language).posNames[i];
    }
    return pos;
}

std::string sentenceMeaning(const std::string& language, const std::string& unit,
                            const std::string& pos, const std::string& meaning) {
    std::string text = wording(language).sentence;
    std::string plain = meaning;
    // The templates bring their own full stop, so "sloping land. " is first cut to "sloping land".
    while (!plain.empty() && (plain.back() == '.' || plain.back() == ' '))
        plain.pop_back();
    replace(text, "{unit}", unit);
    const std::string name = posName(language, pos);
    // The English template is the one with " a {pos}"; "adjective" and "adverb" turn it into " an
    // {pos}". This has to happen before {pos} is filled in, and the empty check guards front().
    if (text.find(" a {pos}") != std::string::npos && !name.empty() &&
        std::string("aeiou").find(name.front()) != std::string::npos)
        replace(text, " a {pos}", " an {pos}");
    replace(text, "{pos}", name);
    replace(text, "{meaning}", plain);
    return text;
}

} // namespace tarvelo::lexicon
