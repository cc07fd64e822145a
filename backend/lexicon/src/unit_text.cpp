/*
 * Normalises raw text for lookups and for comparing words. lexiconKey walks a captured unit byte
 * by byte and gives either a finished key or an empty string, while sentenceWords splits running
 * text into lower-case words, the form that isStopWord and overlapStem compare against. Letters
 * are tested by ASCII range, so the bytes of other UTF-8 letters do not count as letters.
 */
#include "backend/lexicon/src/unit_text.h"

#include <cctype>
#include <set>

namespace tarvelo::lexicon {

namespace {

constexpr size_t kLongestUnit = 60;
constexpr int kMostWords = 5;

bool isAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string lexiconKey(std::string_view unit) {
    std::string key;
    bool space = false;
    int words = 0;
    bool letter = false;
    for (size_t i = 0; i < unit.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(unit[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '_') {
            // A gap is just noted here and written before the next character, so blanks at either
            // end vanish and runs collapse: "  Ice_Cream. " becomes "ice cream".
            space = !key.empty();
            continue;
        }
        // U+2019 and U+2018 (three bytes each) read as an apostrophe.
        char plain = static_cast<char>(c);
        if (c == 0xE2 && i + 2 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(unit[i + 2]) == 0x99 ||
             static_cast<unsigned char>(unit[i + 2]) == 0x98)) {
            plain = '\'';
            // Skips two of the three bytes; the loop's own step skips the third.
            i += 2;
        } else if (c >= 0x80) {
            return {};
        } else if (!isAsciiLetter(c) && c != '\'' && c != '-' && c != '.') {
            return {};
        }
        if (space || key.empty())
            ++words;
        if (space)
            key += ' ';
        space = false;
        letter = letter || isAsciiLetter(static_cast<unsigned char>(plain));
        key += lowerAscii(plain);
    }
    // Gives "etc." and "etc" the same key.
    while (!key.empty() && (key.back() == '.' || key.back() == '\'' || key.back() == '-'))
        key.pop_back();
    // Measured after trimming, so outer blanks and closing dots do not count towards the 60 bytes.
    if (!letter || key.size() > kLongestUnit || words > kMostWords)
        return {};
    return key;
}

std::vector<std::string> sentenceWords(std::string_view sentence) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < sentence.size(); ++i) {
        char c = sentence[i];
        // U+2019 inside a word is its apostrophe ("doesn’t").
        if (sentence.compare(i, 3, "\xE2\x80\x99") == 0 && !word.empty()) {
            c = '\'';
            i += 2;
        }
        // A word has to start with a letter, so an opening quote is dropped. Other bytes end the
        // word: "ice-cream" gives ice and cream.
        if (isAsciiLetter(static_cast<unsigned char>(c)) || (c == '\'' && !word.empty())) {
            word += lowerAscii(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before reuse.
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    // "dog's" becomes dog and "dogs'" becomes dogs. The first character is a letter, so no word
    // ends up empty.
    for (std::string& w : words) {
        if (w.ends_with("'s"))
            w.resize(w.size() - 2);
        while (!w.empty() && w.back() == '\'')
            w.pop_back();
    }
    return words;
}

std::string overlapStem(const std::string& word) {
    std::string stem = word;
    // Swaps `end` for `with` if at least `keep` characters stay in front of it; the result tells
    // the caller whether to try the next ending.
    auto cut = [&stem](std::string_view end, std::string_view with, size_t keep) {
        if (stem.size() >= end.size() + keep && stem.ends_with(end)) {
            stem.resize(stem.size() - end.size());
            stem += with;
            return true;
        }
        return false;
    };
    // "studies" → study and "glasses" → glass end the chain there. "glass" keeps its double s, and
    // "bus" is too short to lose its one.
    if (!cut("ies", "y", 2) && !cut("sses", "ss", 1) && !stem.ends_with("ss"))
        cut("s", "", 3);
    if (!cut("ing", "", 3))
        cut("ed", "", 3);
    // Lets "house" and "housing" meet: both end as "hous".
    if (stem.size() > 4 && stem.back() == 'e')
        stem.pop_back();
    return stem;
}

bool isStopWord(const std::string& word) {
    // "e" and "g" are what sentenceWords makes of "e.g.".
    static const std::set<std::string> words = {
        "a",          "about", "above",   "after", "again", "all",       "also",    "am",
        "an",         "and",   "any",     "are",   "as",    "at",        "be",      "been",
        "being",      "but",   "by",      "can",   "could", "did",       "do",      "does",
        "done",       "each",  "either",  "etc",   "for",   "from",      "had",     "has",
        "have",       "he",    "her",     "here",  "him",   "his",       "how",     "i",
        "if",         "in",    "into",    "is",    "it",    "its",       "just",    "may",
        "me",         "might", "more",    "most",  "much",  "must",      "my",      "no",
        "not",        "now",   "of",      "on",    "one",   "only",      "or",      "other",
        "our",        "out",   "over",    "own",   "same",  "she",       "should",  "so",
        "some",       "such",  "than",    "that",  "the",   "their",     "them",    "then",
        "there",      "these", "they",    "this",  "those", "through",   "to",      "too",
        "under",      "up",    "us",      "used",  "very",  "was",       "we",      "were",
        "what",       "when",  "where",   "which", "while", "who",       "whom",    "why",
        "will",       "with",  "would",   "you",   "your",  "something", "someone", "usually",
        "especially", "often", "certain", "etc",   "e",     "g",         "make",    "made",
        "use",
    };
    return words.contains(word);
}

std::string asciiLower(std::string text) {
    // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace tarvelo::lexicon
