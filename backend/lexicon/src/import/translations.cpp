/*
 * Collects translations in two passes over the same dictionary entries. The first finds the
 * shortest pronunciation under each lower-case headword; the second skips entries more than two
 * letters longer and merges the terms of the rest by word and part of speech. An entry's first
 * line is its header, with pronunciation and tags, and the lines after it are parsed into senses
 * one by one. Both passes must measure the length in the same way, or the comparison means
 * nothing.
 */
#include "backend/lexicon/src/import/translations.h"

#include "backend/lexicon/src/unit_text.h"

#include <algorithm>
#include <sstream>

namespace tarvelo::lexicon {

namespace {

// The limit holds for a word and part of speech together, across the entries merged into it.
constexpr size_t kMostTerms = 6;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Letters of the pronunciation between slashes, stress and length marks left out.
size_t pronunciationLength(const std::string& headerLine) {
    const size_t open = headerLine.find('/');
    const size_t close = open == std::string::npos ? open : headerLine.find('/', open + 1);
    // A header without two slashes counts as length 0, so its entry always passes the limit in
    // readTranslations.
    if (close == std::string::npos)
        return 0;
    size_t letters = 0;
    for (size_t i = open + 1; i < close; ++i) {
        const unsigned char c = static_cast<unsigned char>(headerLine[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a multi-byte letter
        // counts once.
        if ((c & 0xC0) != 0x80)
            ++letters;
    }
    const std::string marks[] = {"ˈ", "ˌ", "ː"};
    for (const std::string& mark : marks) {
        // Each mark was counted as one letter above and is taken off again: "/ˈbæŋk/" counts 5,
        // then 4.
        for (size_t at = headerLine.find(mark, open); at != std::string::npos && at < close;
             at = headerLine.find(mark, at + 1))
            --letters;
    }
    return letters;
}

// The first match wins, so a text tagged both as verb and as noun is a verb. "<v" has no closing
// bracket and so matches longer verb tags too. A gender tag is enough for a noun, and a space
// means that no tag was found.
char posOfTags(const std::string& text) {
    if (text.find("<v") != std::string::npos)
        return 'v';
    if (text.find("<masc>") != std::string::npos || text.find("<fem>") != std::string::npos ||
        text.find("<neut>") != std::string::npos || text.find("<n>") != std::string::npos)
        return 'n';
    if (text.find("<adj>") != std::string::npos)
        return 'a';
    if (text.find("<adv>") != std::string::npos)
        return 'r';
    return ' ';
}

// Drops what stands in angle or square brackets, nested ones included. This happens before the
// split at commas, so a comma inside a note does not cut a term in two. A closing bracket with no
// opening one stays in the text.
std::string withoutNotes(const std::string& text) {
    std::string plain;
    int depth = 0;
    for (char c : text) {
        if (c == '<' || c == '[')
            ++depth;
        else if ((c == '>' || c == ']') && depth > 0)
            --depth;
        else if (depth == 0)
            plain += c;
    }
    return plain;
}

struct Sense {
    char pos;
    std::vector<std::string> terms;
};

std::vector<Sense> entrySenses(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string header;
    std::getline(lines, header);
    const char headerPos = posOfTags(header);
    std::vector<Sense> senses;
    std::string line;
    while (std::getline(lines, line)) {
        std::string body = trimmed(line);
        if (body.empty() || body[0] == '"' || body.starts_with("see:") ||
            body.starts_with("Synonym") || body.starts_with("Note:") || body.starts_with("Antonym"))
            continue;
        // Removes a sense number of up to three digits: in "12. Ufer" the dot is at 2, and the
        // text goes on from position 4.
        if (const size_t dot = body.find(". ");
            dot != std::string::npos && dot <= 3 &&
            std::all_of(body.begin(), body.begin() + dot, ::isdigit))
            body = body.substr(dot + 2);
        // The header's part of speech outranks the line's own tags, which are read here because
        // withoutNotes removes them below.
        const char pos = headerPos != ' ' ? headerPos : posOfTags(body);
        Sense sense{pos, {}};
        std::istringstream terms(withoutNotes(body));
        std::string term;
        while (std::getline(terms, term, ',')) {
            term = trimmed(term);
            if (!term.empty() && term.find('{') == std::string::npos)
                sense.terms.push_back(term);
        }
        if (!sense.terms.empty())
            senses.push_back(std::move(sense));
    }
    return senses;
}

} // namespace

Translations readTranslations(const DictdFile& dictionary) {
    std::map<std::string, size_t> shortest;
    for (const DictdFile::Entry& entry : dictionary.entries()) {
        const size_t length =
            pronunciationLength(std::string(entry.text.substr(0, entry.text.find('\n'))));
        auto [at, added] = shortest.emplace(asciiLower(entry.headword), length);
        if (!added)
            at->second = std::min(at->second, length);
    }
    Translations translations;
    for (const DictdFile::Entry& entry : dictionary.entries()) {
        const std::string word = asciiLower(entry.headword);
        const size_t length =
            pronunciationLength(std::string(entry.text.substr(0, entry.text.find('\n'))));
        // With 4 as the shortest for "bank", lengths up to 6 stay. "/bæŋk əˈkaʊnt/" counts 11, its
        // space included, and is left out.
        if (length > shortest[word] + 2)
            continue;
        for (Sense& sense : entrySenses(entry.text)) {
            std::vector<std::string>& terms = translations[word][sense.pos];
            for (std::string& term : sense.terms) {
                // A repeated term keeps its first place, so the order of the dictionary survives
                // the merging.
                if (terms.size() < kMostTerms &&
                    std::find(terms.begin(), terms.end(), term) == terms.end())
                    terms.push_back(std::move(term));
            }
        }
    }
    return translations;
}

} // namespace tarvelo::lexicon
