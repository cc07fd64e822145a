#include "backend/lexicon/src/sense_choice.h"

#include "backend/lexicon/src/unit_text.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace tarvelo::lexicon {

namespace {

// An overlap with the sense's own words counts fully, one with a neighbour synset less.
constexpr double kOwnWeight = 1.0;
constexpr double kRelatedWeight = 0.5;
// The frequency prior decides between senses whose overlaps tie, and shifts a close call.
constexpr double kPriorWeight = 0.8;
constexpr double kPosWeight = 1.0;

using Stems = std::set<std::string>;

void addStems(const std::string& text, Stems& stems) {
    for (const std::string& word : sentenceWords(text)) {
        if (!isStopWord(word) && word.size() > 2)
            stems.insert(overlapStem(word));
    }
}

Stems synsetStems(const SynsetRow& row) {
    Stems stems;
    for (const std::string& word : row.words)
        addStems(word, stems);
    addStems(row.gloss, stems);
    for (const std::string& example : row.examples)
        addStems(example, stems);
    return stems;
}

// The part of speech the word before the unit asks for, or 0.
char expectedPos(const std::vector<std::string>& sentence, const std::string& unitKey) {
    static const std::set<std::string> beforeVerb = {"to",    "will",  "would",  "can",
                                                     "could", "shall", "should", "may",
                                                     "might", "must",  "don't",  "didn't"};
    static const std::set<std::string> beforeNoun = {"the",   "a",     "an",    "this", "that",
                                                     "these", "those", "my",    "your", "his",
                                                     "its",   "our",   "their", "of"};
    const std::string first = unitKey.substr(0, unitKey.find(' '));
    for (size_t i = 1; i < sentence.size(); ++i) {
        if (sentence[i] != first && overlapStem(sentence[i]) != overlapStem(first))
            continue;
        if (beforeVerb.contains(sentence[i - 1]))
            return 'v';
        if (beforeNoun.contains(sentence[i - 1]))
            return 'n';
    }
    return 0;
}

char posLetter(const std::string& pos) {
    return pos == "noun"        ? 'n'
           : pos == "verb"      ? 'v'
           : pos == "adjective" ? 'a'
           : pos == "adverb"    ? 'r'
                                : 0;
}

} // namespace

size_t chooseSense(const std::vector<LexSense>& senses, const std::string& unitKey,
                   const std::vector<std::string>& sentence, ReadConnection& db) {
    Stems context;
    const Stems unitStems = [&] {
        Stems own;
        addStems(unitKey, own);
        return own;
    }();
    for (const std::string& word : sentence) {
        if (!isStopWord(word) && word.size() > 2) {
            const std::string stem = overlapStem(word);
            if (!unitStems.contains(stem))
                context.insert(stem);
        }
    }
    const char wantedPos = expectedPos(sentence, unitKey);
    int mostTagged = 0;
    for (const LexSense& sense : senses)
        mostTagged = std::max(mostTagged, sense.tagCount);

    size_t best = 0;
    double bestScore = -1e9;
    for (size_t i = 0; i < senses.size(); ++i) {
        const LexSense& sense = senses[i];
        double score = 0;
        if (const auto row = db.synset(sense.synset)) {
            const Stems own = synsetStems(*row);
            Stems related;
            for (std::int64_t other : row->related) {
                if (const auto neighbour = db.synset(other)) {
                    const Stems more = synsetStems(*neighbour);
                    related.insert(more.begin(), more.end());
                }
            }
            for (const std::string& stem : context) {
                if (own.contains(stem))
                    score += kOwnWeight;
                else if (related.contains(stem))
                    score += kRelatedWeight;
            }
        }
        score += kPriorWeight * (sense.tagCount + 1.0) / (mostTagged + 1.0);
        if (wantedPos && posLetter(sense.pos) == wantedPos)
            score += kPosWeight;
        // Earlier senses win ties: WordNet lists the more frequent first.
        score -= 0.001 * static_cast<double>(i);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

} // namespace tarvelo::lexicon
