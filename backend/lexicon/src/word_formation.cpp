/*
 * Explains a word by finding stored words it can be built from. formedWord tries the key itself,
 * then its regular uninflected forms, and last a noun used as a verb; for the first two,
 * formedLemma runs the building rules in a fixed order and the first hit wins. Most rules cut the
 * word up, ask ownSenses for the parts and let formedSenses put the construction in front of the
 * part's gloss. Nothing found is kept between calls, so the result depends on the database and the
 * lemmaSenses callback.
 */
#include "backend/lexicon/src/word_formation.h"

#include "backend/lexicon/src/synset_ranges.h"

#include <algorithm>
#include <string_view>

namespace tarvelo::lexicon {

namespace {

// The fewest characters that must remain beside an affix, and the shortest part runTogether splits
// off.
constexpr size_t kShortestPart = 3;
// The shortest base an affix is taken off: shorter ones match by chance ("re" + "pus").
constexpr size_t kShortestBase = 5;
constexpr size_t kMostFormedSenses = 3;

struct Affix {
    const char* text;
    const char* meaning;
    const char* ipaUs; // as eSpeak NG's en-us and en-gb voices read it
    const char* ipaUk;
};

// No prefix here begins another, so at most one row fits a word and the order does not matter.
// Adding one such as "under" beside "un" would make it matter.
const Affix kPrefixes[] = {
    {"un", "not", "ʌn", "ʌn"},
    {"non", "not", "nɑːn", "nɒn"},
    {"re", "again", "ɹiː", "ɹiː"},
    {"sub", "below or part of", "sʌb", "sʌb"},
    {"super", "above or beyond", "suːpɚ", "suːpə"},
    {"multi", "many", "mʌlti", "mʌlti"},
    {"pre", "before", "pɹiː", "pɹiː"},
    {"inter", "between", "ɪntɚ", "ɪntə"},
    {"mis", "wrongly", "mɪs", "mɪs"},
    {"over", "too much", "oʊvɚ", "əʊvə"},
};

struct Suffix {
    Affix affix;
    // The part of speech the base must have, as posLetter gives it; `pos` below is the one the
    // built word gets. "-ly" takes an adjective and makes an adverb.
    char basePos;
    const char* pos;
};

// As with the prefixes, no ending here is the tail of another, so at most one row fits a word.
const Suffix kSuffixes[] = {
    {{"ly", "in that way", "li", "li"}, 'a', "adverb"},
    {{"ness", "the quality of being so", "nəs", "nəs"}, 'a', "noun"},
    {{"or", "one that does it", "ɚ", "ə"}, 'v', "noun"},
    {{"er", "one that does it", "ɚ", "ə"}, 'v', "noun"},
    {{"able", "that can be done", "əbəl", "əbəl"}, 'v', "adjective"},
    {{"less", "without it", "ləs", "ləs"}, 'n', "adjective"},
};

// The reading of a stored word, US and UK; empty when it has none.
std::pair<std::string, std::string> readingOf(const std::string& word, ReadConnection& db) {
    const auto found = db.pronunciations(word);
    const auto any = found.find("");
    return any == found.end() ? std::pair<std::string, std::string>() : any->second;
}

// A second word of a compound keeps a lighter stress than the first.
std::string withSecondaryStress(std::string ipa) {
    const std::string primary = "ˈ", secondary = "ˌ";
    // "spˈeɪs" becomes "spˌeɪs". The search resumes at the mark just written, which no longer
    // matches, so the loop moves on.
    for (size_t at = ipa.find(primary); at != std::string::npos; at = ipa.find(primary, at))
        ipa.replace(at, primary.size(), secondary);
    return ipa;
}

// Copies up to three base senses under the new headword, in their given order, with `how` in front
// of the gloss. A null `pos` keeps each sense's own part of speech, and an `onlyPos` of 0 lets
// them all through. Synset and tag count remain those of the base sense. The result is empty when
// no sense has the wanted part of speech.
std::vector<LexSense> formedSenses(const std::string& headword, const std::vector<LexSense>& base,
                                   const std::string& how, const char* pos, char onlyPos) {
    std::vector<LexSense> senses;
    for (const LexSense& sense : base) {
        if (onlyPos && posLetter(sense.pos) != onlyPos)
            continue;
        // Counted after the filter above, so skipped senses do not use up the limit.
        if (senses.size() == kMostFormedSenses)
            break;
        senses.push_back({headword, pos ? pos : sense.pos, how + ": " + sense.gloss, sense.examples,
                          sense.synset, sense.tagCount});
    }
    return senses;
}

// "doesn't" → does, "we'll" → we: the senses of the word the contraction starts with.
std::optional<FormedWord> contraction(const std::string& word, const LemmaSenses& lemmaSenses) {
    const size_t apostrophe = word.find('\'');
    if (apostrophe == std::string::npos || apostrophe == 0)
        return std::nullopt;
    std::string first = word.substr(0, apostrophe);
    // "doesn't" is cut to "doesn", then to "does". Three verbs change before n't and are mapped
    // back: "can't" leaves "ca", "won't" leaves "wo" and "shan't" leaves "sha".
    if (word.substr(apostrophe) == "'t" && first.ends_with("n")) {
        first.pop_back();
        first = first == "ca" ? "can" : first == "wo" ? "will" : first == "sha" ? "shall" : first;
    }
    std::vector<LexSense> senses = lemmaSenses(first);
    if (senses.empty())
        return std::nullopt;
    // The headword is the lemma of the first sense, so "doesn't" is shown under do. Braces
    // evaluate left to right, so the lemma is copied before the vector is moved.
    return FormedWord{senses.front().lemma, std::move(senses), {}, {}};
}

// The senses stored for exactly `word`, not for a word it may be a form of.
std::vector<LexSense> ownSenses(const std::string& word, const LemmaSenses& lemmaSenses,
                                ReadConnection& db) {
    if (db.senses(word).empty())
        return {};
    std::vector<LexSense> senses = lemmaSenses(word);
    // For an inflected form lemmaSenses also brings the senses of its dictionary form. Without
    // this filter "ran" would pass as a part on the strength of run.
    std::erase_if(senses, [&](const LexSense& sense) { return sense.lemma != word; });
    return senses;
}

// True when a sense has an id below GCIDE's range and a part of speech among `letters`. A part
// known from GCIDE alone is therefore not enough to build a word on.
bool hasWordNetSense(const std::vector<LexSense>& senses, const char* letters = "nvar") {
    return std::any_of(senses.begin(), senses.end(), [&](const LexSense& sense) {
        const char letter = posLetter(sense.pos);
        return !isGcideSynset(sense.synset) && letter &&
               std::string_view(letters).find(letter) != std::string_view::npos;
    });
}

// A word of everyday text: one of its senses is in WordNet's sense-tagged corpus.
bool isTagged(const std::vector<LexSense>& senses) {
    return std::any_of(senses.begin(), senses.end(),
                       [](const LexSense& sense) { return sense.tagCount > 0; });
}

// "wildcard" → wild card, "standalone" → stand-alone.
std::optional<FormedWord> spelledApart(const std::string& word, const LemmaSenses& lemmaSenses,
                                       ReadConnection& db) {
    // Tries the splits from left to right, a space before a hyphen at each: "wildcard" fails at 2
    // and 3 and is found at 4 as "wild card". Two letters on a side are enough here because the
    // whole spelling must be stored, not just its parts.
    for (size_t split = 2; split + 2 <= word.size(); ++split) {
        for (const char* joint : {" ", "-"}) {
            const std::string apart = word.substr(0, split) + joint + word.substr(split);
            std::vector<LexSense> senses = ownSenses(apart, lemmaSenses, db);
            if (!senses.empty())
                return FormedWord{apart, std::move(senses), {}, {}};
        }
    }
    return std::nullopt;
}

// Takes the prefix off and explains the word by the senses of what remains, whatever their part of
// speech. The headword is still the full word.
std::optional<FormedWord> prefixed(const std::string& word, const LemmaSenses& lemmaSenses,
                                   ReadConnection& db) {
    for (const Affix& prefix : kPrefixes) {
        const std::string start = prefix.text;
        if (!word.starts_with(start) || word.size() < start.size() + kShortestPart)
            continue;
        std::string rest = word.substr(start.size());
        // "re-enter" and "reenter" both leave "enter". The length check above guarantees that
        // `rest` has a first character.
        if (rest.front() == '-')
            rest.erase(0, 1);
        const std::vector<LexSense> base = ownSenses(rest, lemmaSenses, db);
        // Measured without the hyphen, so the base itself must have five letters: "re" + "enter"
        // passes, "re" + "pus" does not.
        if (rest.size() < kShortestBase || !hasWordNetSense(base))
            continue;
        const auto [us, uk] = readingOf(rest, db);
        return FormedWord{
            word,
            formedSenses(word, base, start + "- (" + prefix.meaning + ") + " + rest, nullptr, 0),
            us.empty() ? "" : prefix.ipaUs + withSecondaryStress(us),
            uk.empty() ? "" : prefix.ipaUk + withSecondaryStress(uk)};
    }
    return std::nullopt;
}

// The base a suffix was added to, and the ending of the base's reading the suffix replaces
// ("" keeps it whole: "iterate" in "iterator"; "eɪt" in "iterable"); nullopt where the
// base's reading does not hold ("possible" in "possibly").
std::vector<std::pair<std::string, std::optional<std::string>>>
suffixBases(const std::string& stem, const std::string& suffix) {
    // The order is the order of trial, and suffixed stops at the first base that works, so the
    // unchanged stem comes before the respelled ones.
    std::vector<std::pair<std::string, std::optional<std::string>>> bases = {{stem, ""},
                                                                             {stem + "e", ""}};
    // Undoes a doubled consonant: "programmer" leaves "programm", which gives "program". The size
    // check also covers the index of the letter before the last.
    if (stem.size() > 2 && stem.back() == stem[stem.size() - 2])
        bases.emplace_back(stem.substr(0, stem.size() - 1), "");
    // "happiness" leaves "happi", which gives "happy".
    if (stem.ends_with("i"))
        bases.emplace_back(stem.substr(0, stem.size() - 1) + "y", std::nullopt);
    if (suffix == "ly" && stem.ends_with("b"))
        bases.emplace_back(stem + "le", std::nullopt);
    if (suffix == "able")
        bases.emplace_back(stem + "ate", "eɪt");
    return bases;
}

// The base's reading with `replaced` cut from its end and the suffix's reading after it.
std::string suffixedReading(std::string base, const std::optional<std::string>& replaced,
                            const char* suffix) {
    if (base.empty() || !replaced || !base.ends_with(*replaced))
        return {};
    // For "iterable" the base "ˈɪtəɹˌeɪt" loses "eɪt" and then the stress mark left hanging at its
    // end, which gives "ˈɪtəɹ" + "əbəl". A mark left there would stress the suffix.
    base.resize(base.size() - replaced->size());
    for (const std::string stress : {"ˈ", "ˌ"}) {
        if (base.ends_with(stress))
            base.resize(base.size() - stress.size());
    }
    return base + suffix;
}

std::optional<FormedWord> suffixed(const std::string& word, const LemmaSenses& lemmaSenses,
                                   ReadConnection& db) {
    for (const Suffix& suffix : kSuffixes) {
        const std::string end = suffix.affix.text;
        if (!word.ends_with(end) || word.size() < end.size() + kShortestPart)
            continue;
        const std::string stem = word.substr(0, word.size() - end.size());
        // One ending can have several possible bases; a rejected one leads to the next, not to
        // giving up on the word.
        for (const auto& [base, replaced] : suffixBases(stem, end)) {
            const std::vector<LexSense> senses = ownSenses(base, lemmaSenses, db);
            // Any part of speech will do at this point; formedSenses narrows the senses to the one
            // the suffix needs.
            if (base.size() < kShortestBase || !hasWordNetSense(senses))
                continue;
            std::vector<LexSense> formed =
                formedSenses(word, senses, base + " + -" + end + " (" + suffix.affix.meaning + ")",
                             suffix.pos, suffix.basePos);
            // The base is a known word of the wrong kind, such as one that is no verb before
            // "-er".
            if (formed.empty())
                continue;
            const auto [us, uk] = readingOf(base, db);
            return FormedWord{word, std::move(formed),
                              suffixedReading(us, replaced, suffix.affix.ipaUs),
                              suffixedReading(uk, replaced, suffix.affix.ipaUk)};
        }
    }
    return std::nullopt;
}

// "namespace" → name + space: a kind of its last word, the most even split first.
std::optional<FormedWord> runTogether(const std::string& word, const LemmaSenses& lemmaSenses,
                                      ReadConnection& db) {
    std::vector<size_t> splits;
    // The bounds leave at least three letters on both sides, so a word of fewer than six has no
    // splits.
    for (size_t split = kShortestPart; split + kShortestPart <= word.size(); ++split)
        splits.push_back(split);
    // Sorts by the length of the shorter part, longest first. "namespace" has nine letters and
    // splits 3 to 6 with shorter parts 3, 4, 4, 3, so the order is 4, 5, 3, 6 and name + space is
    // tried first. The sort is stable, so the left split wins a tie.
    std::stable_sort(splits.begin(), splits.end(), [&](size_t a, size_t b) {
        return std::min(a, word.size() - a) > std::min(b, word.size() - b);
    });
    for (size_t split : splits) {
        const std::string first = word.substr(0, split), last = word.substr(split);
        // ownSenses would reject `first` as well, but asking here spares the lookups for `last`.
        if (db.senses(first).empty())
            continue;
        const std::vector<LexSense> head = ownSenses(last, lemmaSenses, db);
        const std::vector<LexSense> modifier = ownSenses(first, lemmaSenses, db);
        // Short parts must be everyday words, or reversed letters would pass ("decalp":
        // dec + alp).
        const bool shortPart = std::min(first.size(), last.size()) < kShortestBase - 1;
        // The last word must be a noun, since it says what kind of thing the compound is. The
        // first may be a noun, verb or adjective.
        if (!hasWordNetSense(head, "n") || !hasWordNetSense(modifier, "nva") ||
            (shortPart && !(isTagged(head) && isTagged(modifier))))
            continue;
        // Not empty: the check above made sure that `head` has a noun sense.
        std::vector<LexSense> formed = formedSenses(word, head, first + " + " + last, nullptr, 'n');
        const auto [firstUs, firstUk] = readingOf(first, db);
        const auto [lastUs, lastUk] = readingOf(last, db);
        const bool read = !firstUs.empty() && !lastUs.empty();
        return FormedWord{word, std::move(formed),
                          read ? firstUs + withSecondaryStress(lastUs) : "",
                          read ? firstUk + withSecondaryStress(lastUk) : ""};
    }
    return std::nullopt;
}

// Tries the rules in turn and takes the first answer. A word with an apostrophe goes to
// contraction alone, found or not. A spelling stored apart comes first because it brings a stored
// word's own senses; runTogether comes last, after both kinds of affix.
std::optional<FormedWord> formedLemma(const std::string& word, const LemmaSenses& lemmaSenses,
                                      ReadConnection& db) {
    if (word.find('\'') != std::string::npos)
        return contraction(word, lemmaSenses);
    if (auto found = spelledApart(word, lemmaSenses, db))
        return found;
    if (auto found = suffixed(word, lemmaSenses, db))
        return found;
    if (auto found = prefixed(word, lemmaSenses, db))
        return found;
    return runTogether(word, lemmaSenses, db);
}

// What a word inflected by the regular rules may be a form of ("iterators" → iterator).
std::vector<std::string> uninflected(const std::string& word) {
    // The order here is the order in which formedWord tries the forms. The rules overlap on
    // purpose of spelling: "iterating" gives "iterat" and then "iterate", and a form that is no
    // word simply finds nothing.
    static const std::pair<const char*, const char*> rules[] = {
        {"ies", "y"}, {"es", ""}, {"s", ""},   {"ied", "y"}, {"ed", ""},
        {"ed", "e"},  {"d", ""},  {"ing", ""}, {"ing", "e"}};
    std::vector<std::string> forms;
    for (const auto& [suffix, ending] : rules) {
        const std::string end = suffix;
        // At least four letters must stay in front of the ending, and a double s is not taken for
        // a plural.
        if (word.size() > end.size() + kShortestPart && word.ends_with(end) &&
            !word.ends_with("ss"))
            forms.push_back(word.substr(0, word.size() - end.size()) + ending);
    }
    return forms;
}

} // namespace

std::optional<FormedWord> formedWord(const std::string& key, const LemmaSenses& lemmaSenses,
                                     ReadConnection& db) {
    // Phrases are not taken apart; the rules below work on a single word.
    if (key.find(' ') != std::string::npos)
        return std::nullopt;
    if (auto found = formedLemma(key, lemmaSenses, db))
        return found;
    const std::vector<std::string> forms = uninflected(key);
    // The result carries the form's headword, so "iterators" is shown under iterator.
    for (const std::string& form : forms) {
        if (auto found = formedLemma(form, lemmaSenses, db))
            return found;
    }
    // A noun used as a verb: "incremented", "aliasing".
    if (!key.ends_with("ed") && !key.ends_with("ing"))
        return std::nullopt;
    // formedLemma explains built words, so a form that is itself a stored noun passes through it
    // without a hit. "incremented" gives "increment", whose noun senses are then offered as verb
    // senses.
    for (const std::string& form : forms) {
        const std::vector<LexSense> noun = ownSenses(form, lemmaSenses, db);
        if (form.size() < kShortestBase || !hasWordNetSense(noun, "n"))
            continue;
        // The readings stay empty and the headword is the stored noun.
        return FormedWord{
            form, formedSenses(form, noun, form + ", a noun used as a verb", "verb", 'n'), {}, {}};
    }
    return std::nullopt;
}

} // namespace tarvelo::lexicon
