#include "backend/lexicon/src/sense_choice.h"

#include "backend/lexicon/src/unit_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace tarvelo::lexicon {

namespace {

// An overlap with the sense's own words counts fully, one with a neighbour synset less, one
// with the gloss of another word of the sentence less still. Weighed against the log priors
// of the part of speech and the sense (WordNet's tagged-sense counts), the weights were set
// on the tuning half of the sense-tagged sentences.
constexpr double kOwnWeight = 1.0;
constexpr double kRelatedWeight = 0.5;
constexpr double kWidenedWeight = 0.3;
constexpr double kOverlapWeight = 1.5;
// The part of speech the neighbouring words ask for is this many times likelier.
constexpr double kCuedPosOdds = 100.0;
constexpr double kSenseSmoothing = 1.0;
// Senses of each other word of the sentence whose glosses widen the context.
constexpr size_t kWidenedSenses = 1;

using Stems = std::set<std::string>;

void addStems(const std::string& text, Stems& stems) {
    for (const std::string& word : sentenceWords(text)) {
        if (!isStopWord(word) && word.size() > 2)
            stems.insert(overlapStem(word));
    }
}

// A synset's own stems (sorted) and its neighbours, as the overlap reads them.
struct Signature {
    std::vector<std::string> stems;
    std::vector<std::int64_t> related;
};

constexpr size_t kMostCachedSignatures = 50000;

// Signatures are the same for every request: each thread keeps those it has read, for the
// lexicon file it read them from.
const Signature& signatureOf(std::int64_t id, ReadConnection& db) {
    thread_local std::string cachedFor;
    thread_local std::unordered_map<std::int64_t, Signature> cache;
    if (cachedFor != db.path() || cache.size() >= kMostCachedSignatures) {
        cache.clear();
        cachedFor = db.path();
    }
    const auto found = cache.find(id);
    if (found != cache.end())
        return found->second;
    Signature signature;
    if (const auto row = db.synset(id)) {
        Stems stems;
        for (const std::string& word : row->words)
            addStems(word, stems);
        addStems(row->gloss, stems);
        for (const std::string& example : row->examples)
            addStems(example, stems);
        signature.stems.assign(stems.begin(), stems.end());
        signature.related = row->related;
    }
    return cache.emplace(id, std::move(signature)).first->second;
}

bool holds(const Signature& signature, const std::string& stem) {
    return std::binary_search(signature.stems.begin(), signature.stems.end(), stem);
}

// The part of speech the words around the unit ask for, or 0: a determiner or preposition
// before it asks for a noun ("the bank"), "to", a modal or a pronoun for a verb ("to bank",
// "it returns"); after it, an object for a verb ("returns an integer"), "of" or a verb for
// a noun ("the order is"); a word before it that is only a noun or adjective, a noun.
char expectedPos(const std::vector<std::string>& sentence, const std::string& unitKey,
                 ReadConnection& db) {
    static const std::set<std::string> beforeNoun = {
        "the",     "a",       "an",    "this",    "these", "those",   "my",         "your",
        "his",     "her",     "its",   "our",     "their", "each",    "every",      "any",
        "no",      "of",      "in",    "on",      "for",   "with",    "by",         "from",
        "into",    "as",      "per",   "same",    "new",   "current", "particular", "given",
        "special", "general", "other", "another", "first", "last",    "many"};
    static const std::set<std::string> beforeVerb = {
        "to",     "can",   "could",  "will",         "would", "shall", "should", "may",   "might",
        "must",   "not",   "you",    "we",           "they",  "i",     "it",     "he",    "she",
        "also",   "then",  "who",    "always",       "never", "just",  "cannot", "don't", "doesn't",
        "didn't", "won't", "please", "automatically"};
    static const std::set<std::string> afterVerb = {
        "the",   "a",   "an",  "it",   "them", "this", "these", "those", "its",
        "their", "his", "her", "your", "my",   "our",  "up",    "out",   "itself"};
    static const std::set<std::string> afterNoun = {"of",     "is",   "are",  "was",  "were",
                                                    "has",    "have", "can",  "must", "will",
                                                    "should", "that", "which"};
    const std::string first = unitKey.substr(0, unitKey.find(' '));
    for (size_t i = 0; i < sentence.size(); ++i) {
        if (sentence[i] != first && overlapStem(sentence[i]) != overlapStem(first))
            continue;
        const std::string before = i > 0 ? sentence[i - 1] : std::string();
        const std::string after = i + 1 < sentence.size() ? sentence[i + 1] : std::string();
        if (beforeNoun.contains(before))
            return 'n';
        // A sentence that opens with the word and a clause is an instruction: "Note that …".
        if (i == 0 && (after == "that" || after == "how" || after == "whether"))
            return 'v';
        // Inflections only a verb has.
        if (sentence[i] == first + "ed" || sentence[i] == first + "ing" ||
            sentence[i] == first + "d")
            return 'v';
        if (beforeVerb.contains(before) || afterVerb.contains(after))
            return 'v';
        if (afterNoun.contains(after))
            return 'n';
        // After a word that can only be a noun or an adjective, a noun: "configuration file".
        if (!before.empty() && !isStopWord(before) && !db.hasWord(before, 'v') &&
            (db.hasWord(before, 'n') || db.hasWord(before, 'a')))
            return 'n';
    }
    return 0;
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
    // The context widened by the glosses of its own words' most frequent senses, as Lesk
    // first compared gloss with gloss.
    std::map<std::string, double> widened;
    for (const std::string& word : sentence) {
        if (isStopWord(word) || word.size() <= 2 || unitStems.contains(overlapStem(word)))
            continue;
        std::vector<SenseRow> rows = db.senses(word);
        if (rows.empty() && word.ends_with("s"))
            rows = db.senses(word.substr(0, word.size() - 1));
        std::stable_sort(rows.begin(), rows.end(), [](const SenseRow& a, const SenseRow& b) {
            return a.tagCount > b.tagCount;
        });
        for (size_t r = 0; r < std::min<size_t>(rows.size(), kWidenedSenses); ++r) {
            for (const std::string& stem : signatureOf(rows[r].synset, db).stems) {
                if (!context.contains(stem) && !unitStems.contains(stem))
                    widened[stem] = kWidenedWeight;
            }
        }
    }
    // How often each part of speech and each sense was tagged: the priors the overlap
    // has to outweigh.
    std::map<char, double> posTags, posSenses;
    for (const LexSense& sense : senses) {
        posTags[posLetter(sense.pos)] += sense.tagCount;
        posSenses[posLetter(sense.pos)] += 1;
    }
    double allTags = 0;
    for (const auto& [pos, tags] : posTags)
        allTags += tags + 1;
    const char wantedPos = expectedPos(sentence, unitKey, db);

    size_t best = 0;
    double bestScore = -1e9;
    for (size_t i = 0; i < senses.size(); ++i) {
        const LexSense& sense = senses[i];
        const char pos = posLetter(sense.pos);
        double overlap = 0;
        const Signature& own = signatureOf(sense.synset, db);
        std::vector<const Signature*> neighbours;
        for (std::int64_t other : own.related)
            neighbours.push_back(&signatureOf(other, db));
        for (const std::string& stem : context) {
            if (holds(own, stem))
                overlap += kOwnWeight;
            else if (std::any_of(neighbours.begin(), neighbours.end(),
                                 [&](const Signature* n) { return holds(*n, stem); }))
                overlap += kRelatedWeight;
        }
        for (const std::string& stem : own.stems) {
            if (const auto found = widened.find(stem); found != widened.end())
                overlap += found->second;
        }
        const double posPrior = (posTags[pos] + 1) / allTags;
        const double posLikelihood = !wantedPos ? 1.0 : pos == wantedPos ? kCuedPosOdds : 1.0;
        const double sensePrior =
            (sense.tagCount + kSenseSmoothing) / (posTags[pos] + kSenseSmoothing * posSenses[pos]);
        double score =
            std::log(posPrior * posLikelihood) + std::log(sensePrior) + kOverlapWeight * overlap;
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
