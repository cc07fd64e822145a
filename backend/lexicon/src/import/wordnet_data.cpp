/*
 * Parses WordNet's text files into one in-memory structure of synsets, lemmas with their ordered
 * senses, and irregular forms. The tag counts are read first, because the index reader attaches
 * them to the senses it builds; then each part of speech is read from its data, index and
 * exception files. Data lines, pointers and index lines name a synset by its offset, and synsetId
 * turns each into the same key, which is how a sense finds its synset. Underscores in words become
 * spaces on each path, so keys from different files match.
 */
#include "backend/lexicon/src/import/wordnet_data.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tarvelo::lexicon {

namespace {

constexpr char kPosLetters[] = {'n', 'v', 'a', 'r'};

const char* fileSuffix(char pos) {
    switch (pos) {
    case 'n':
        return "noun";
    case 'v':
        return "verb";
    case 'a':
        return "adj";
    default:
        return "adv";
    }
}

// Satellite adjectives ("s") share the adjective data file and its offsets, so they count as "a".
char normalPos(char letter) {
    return letter == 's' ? 'a' : letter;
}

std::string spaced(std::string word) {
    for (char& c : word) {
        if (c == '_')
            c = ' ';
    }
    return word;
}

// Adjective markers such as "(a)", "(p)", "(ip)" follow the word in the data file.
std::string withoutMarker(std::string word) {
    const size_t paren = word.find('(');
    // The bracket must close the word: "galore(ip)" becomes "galore", while a word with text after
    // the bracket stays whole.
    if (paren != std::string::npos && word.ends_with(')'))
        word.erase(paren);
    return word;
}

std::ifstream openOrThrow(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return in;
}

// Pointers whose synsets describe the same idea from nearby: kinds, parts, wholes, similar
// adjectives, attributes, domains, derivations.
bool widensSignature(const std::string& symbol) {
    // Symbols not in the set are ignored by readData; the antonym pointer "!" is one of them.
    static const std::set<std::string> kinds = {"@",  "@i", "~", "~i", "#m", "#s", "#p", "%m",
                                                "%s", "%p", "&", "^",  "=",  "+",  ";c", "-c",
                                                ";r", ";u", "*", ">",  "$",  "<",  "\\"};
    return kinds.contains(symbol);
}

// Splits the text after "| " into its definition and its quoted examples.
void splitGloss(const std::string& text, Synset& synset) {
    std::vector<std::string> definition;
    size_t start = 0;
    bool inQuote = false;
    // Runs one step past the end, so that the last part, which no semicolon follows, is handled as
    // well.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '"')
            inQuote = !inQuote;
        // A semicolon inside quotes belongs to the example. The text: a slope; "he sat; he waited"
        // gives the definition "a slope" and the single example "he sat; he waited".
        if (i == text.size() || (text[i] == ';' && !inQuote)) {
            std::string part = text.substr(start, i - start);
            const size_t first = part.find_first_not_of(' ');
            const size_t last = part.find_last_not_of(' ');
            part =
                first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
            if (part.size() >= 2 && part.front() == '"') {
                // The example ends at its closing quote, so a source named after it is dropped.
                // Without a closing quote the rest of the part is taken.
                const size_t close = part.find('"', 1);
                synset.examples.push_back(
                    part.substr(1, close == std::string::npos ? close : close - 1));
            } else if (!part.empty()) {
                definition.push_back(part);
            }
            start = i + 1;
        }
    }
    for (const std::string& part : definition)
        synset.gloss += (synset.gloss.empty() ? "" : "; ") + part;
}

void readData(const std::string& folder, char pos, WordNetData& data) {
    std::ifstream in = openOrThrow(folder + "/data." + fileSuffix(pos));
    std::string line;
    while (std::getline(in, line)) {
        // The licence text at the top of WordNet's files is indented, while synset lines start
        // with their offset.
        if (line.empty() || line[0] == ' ')
            continue;
        const size_t bar = line.find(" | ");
        // The fields are cut off before the gloss, so its free text cannot be read as pointers.
        // Without a bar the whole line is used.
        std::istringstream fields(line.substr(0, bar));
        long offset = 0;
        std::string lexFile, type, wordCount;
        fields >> offset >> lexFile >> type >> wordCount;
        if (!fields || type.empty())
            throw std::runtime_error("malformed synset line in data." +
                                     std::string(fileSuffix(pos)));
        Synset synset;
        synset.pos = normalPos(type[0]);
        synset.id = synsetId(pos, offset);
        // The word count is hexadecimal, unlike the pointer count below: "0a" means ten words.
        const long words = std::stol(wordCount, nullptr, 16);
        for (long i = 0; i < words; ++i) {
            std::string word, lexId;
            // The lexical id is read just to step over it to the next word.
            fields >> word >> lexId;
            synset.words.push_back(spaced(withoutMarker(word)));
        }
        int pointers = 0;
        fields >> pointers;
        for (int i = 0; i < pointers; ++i) {
            std::string symbol, target, targetPos, sourceTarget;
            fields >> symbol >> target >> targetPos >> sourceTarget;
            // The target may lie in a data file that is read later, so its id alone is stored and
            // nothing is looked up here. Its letter is normalised first, since synsetId has no
            // case for "s".
            if (fields && widensSignature(symbol))
                synset.related.push_back(synsetId(normalPos(targetPos[0]), std::stol(target)));
        }
        if (bar != std::string::npos) {
            std::string gloss = line.substr(bar + 3);
            while (!gloss.empty() && gloss.back() == ' ')
                gloss.pop_back();
            splitGloss(gloss, synset);
        }
        data.synsets.emplace(synset.id, std::move(synset));
    }
}

// cntlist.rev: "lemma%type:file:id:head:headid senseNumber tagCount".
std::map<std::tuple<std::string, char, int>, int> readCounts(const std::string& folder) {
    std::map<std::tuple<std::string, char, int>, int> counts;
    // The file is optional: if it cannot be opened, the loop does not run and each sense gets a
    // count of 0.
    std::ifstream in(folder + "/cntlist.rev");
    std::string key;
    int number = 0, count = 0;
    while (in >> key >> number >> count) {
        const size_t percent = key.find('%');
        if (percent == std::string::npos || percent + 1 >= key.size())
            continue;
        // Indexed by the digit after the percent sign. 5 is the satellite type and maps to "a";
        // index 0 is a filler that the range check below keeps out of use.
        static constexpr char kTypes[] = {'?', 'n', 'v', 'a', 'r', 'a'};
        const int type = key[percent + 1] - '0';
        if (type < 1 || type > 5)
            continue;
        // A key that starts "hot_dog%1" with sense number 2 is stored under "hot dog", "n" and 2.
        counts[{spaced(key.substr(0, percent)), kTypes[type], number}] = count;
    }
    return counts;
}

void readIndex(const std::string& folder, char pos,
               const std::map<std::tuple<std::string, char, int>, int>& counts, WordNetData& data) {
    std::ifstream in = openOrThrow(folder + "/index." + fileSuffix(pos));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ' ')
            continue;
        std::istringstream fields(line);
        std::string lemma, letter;
        int synsetCount = 0, pointerCount = 0;
        fields >> lemma >> letter >> synsetCount >> pointerCount;
        // The number of pointer symbols varies from line to line, so they have to be consumed
        // before the fields behind them can be read.
        for (int i = 0; i < pointerCount; ++i) {
            std::string symbol;
            fields >> symbol;
        }
        int senseCount = 0, tagged = 0;
        // These two numbers are read only to reach the synset offsets.
        fields >> senseCount >> tagged;
        std::vector<WordNetSense> senses;
        const std::string word = spaced(lemma);
        for (int i = 0; i < synsetCount; ++i) {
            long offset = 0;
            fields >> offset;
            if (!fields)
                throw std::runtime_error("malformed index line for " + lemma);
            // Offsets stand in sense order, and the count file numbers senses from 1, hence i + 1.
            const auto count = counts.find({word, pos, i + 1});
            senses.push_back({synsetId(pos, offset), count == counts.end() ? 0 : count->second});
        }
        data.lemmas[{word, pos}] = std::move(senses);
    }
}

void readExceptions(const std::string& folder, char pos, WordNetData& data) {
    std::ifstream in(folder + "/" + fileSuffix(pos) + ".exc");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string form, base;
        fields >> form;
        // A form can have several bases: a line "axes ax axis" gives two entries for "axes".
        while (fields >> base)
            data.exceptions.emplace_back(spaced(form), pos, spaced(base));
    }
}

} // namespace

// WordNet's offsets have eight digits, so they stay below the factor and the ranges of the four
// parts of speech do not meet: verb offset 2345 becomes 200002345. Letters other than n, v and a
// fall into the adverb range, so a satellite's "s" must be normalised before the call.
SynsetId synsetId(char pos, long offset) {
    const int index = pos == 'n' ? 1 : pos == 'v' ? 2 : pos == 'a' ? 3 : 4;
    return static_cast<SynsetId>(index) * 100000000 + offset;
}

WordNetData readWordNet(const std::string& folder) {
    WordNetData data;
    const auto counts = readCounts(folder);
    for (char pos : kPosLetters) {
        readData(folder, pos, data);
        readIndex(folder, pos, counts, data);
        readExceptions(folder, pos, data);
    }
    return data;
}

} // namespace tarvelo::lexicon
