/*
 * Finds candidate dictionary forms for a word or phrase and keeps only those the lexicon holds
 * under that part of speech. baseForms passes the whole key to wordBases, adds the spaced spelling
 * of a hyphenated key, and falls back to changing one word of a phrase only when nothing matched.
 * Results are ordered by the first way that reached them, and an empty result means no form was
 * found.
 */
#include "backend/lexicon/src/morphology.h"

#include <algorithm>
#include <sstream>

namespace tarvelo::lexicon {

namespace {

// A word ending in suffix has it cut off and ending put in its place: {"ies", "y"} turns "cities"
// into "city".
struct Rule {
    const char* suffix;
    const char* ending;
};

// WordNet's detachment rules, per part of speech, in its order.
const std::vector<Rule>& rules(char pos) {
    static const std::vector<Rule> noun = {{"s", ""},      {"ses", "s"},   {"xes", "x"},
                                           {"zes", "z"},   {"ches", "ch"}, {"shes", "sh"},
                                           {"men", "man"}, {"ies", "y"}};
    static const std::vector<Rule> verb = {{"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
                                           {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
    static const std::vector<Rule> adjective = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
    static const std::vector<Rule> none;
    return pos == 'n' ? noun : pos == 'v' ? verb : pos == 'a' ? adjective : none;
}

void add(std::vector<std::pair<std::string, char>>& forms, std::string word, char pos) {
    // The same word under another part of speech is a separate form and stays.
    if (std::find(forms.begin(), forms.end(), std::pair{word, pos}) == forms.end())
        forms.emplace_back(std::move(word), pos);
}

std::vector<std::pair<std::string, char>> wordBases(const std::string& word, ReadConnection& db) {
    std::vector<std::pair<std::string, char>> forms;
    for (char pos : {'n', 'v', 'a', 'r'}) {
        if (db.hasWord(word, pos))
            add(forms, word, pos);
        const std::vector<std::string> exceptions = db.exceptionBases(word, pos);
        for (const std::string& base : exceptions) {
            if (db.hasWord(base, pos))
                add(forms, base, pos);
        }
        // Nouns in "ss" ("glass") are not plurals.
        if (!exceptions.empty() || (pos == 'n' && word.ends_with("ss")))
            continue;
        // Every matching rule is tried, not just the first: as a verb "hoping" gives both "hope"
        // and "hop", each kept if the lexicon has it.
        for (const Rule& rule : rules(pos)) {
            const std::string suffix = rule.suffix;
            // At least two letters must remain before the suffix, so "omen" is not read as a
            // plural of "oman", while "women" still reaches "woman".
            if (word.size() <= suffix.size() + 1 || !word.ends_with(suffix))
                continue;
            const std::string base = word.substr(0, word.size() - suffix.size()) + rule.ending;
            if (db.hasWord(base, pos))
                add(forms, base, pos);
        }
    }
    return forms;
}

} // namespace

std::vector<std::pair<std::string, char>> baseForms(const std::string& key, ReadConnection& db) {
    std::vector<std::pair<std::string, char>> forms = wordBases(key, db);
    if (key.find(' ') == std::string::npos && key.find('-') != std::string::npos) {
        std::string spaced = key;
        std::replace(spaced.begin(), spaced.end(), '-', ' ');
        for (auto& form : wordBases(spaced, db))
            add(forms, form.first, form.second);
    }
    // A hyphenated key without a space stops here even when empty; only keys written with spaces
    // are taken apart.
    if (!forms.empty() || key.find(' ') == std::string::npos)
        return forms;
    std::vector<std::string> words;
    std::istringstream in(key);
    for (std::string word; in >> word;)
        words.push_back(word);
    // One word of the phrase inflected: the verb of a phrasal verb, the last noun of a compound.
    for (size_t i = 0; i < words.size(); ++i) {
        for (const auto& [base, pos] : wordBases(words[i], db)) {
            // The unchanged phrase was already looked up whole.
            if (base == words[i])
                continue;
            std::vector<std::string> changed = words;
            changed[i] = base;
            std::string phrase;
            for (const std::string& word : changed)
                phrase += (phrase.empty() ? "" : " ") + word;
            // The phrase must exist under the part of speech of the word that changed: "looked"
            // gives the verb "look", so "look up" is sought as a verb.
            if (db.hasWord(phrase, pos))
                add(forms, phrase, pos);
        }
    }
    return forms;
}

} // namespace tarvelo::lexicon
