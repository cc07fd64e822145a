/*
 * Answers dictionary lookups for English words, alone or within a sentence. explain reduces the
 * unit to a key, collects senses for the key and its base forms, and tries word formation when
 * there are none; the senses are then grouped by pronunciation, and an origin and summary are
 * added. meaningInSentence starts from that same result and picks one sense to fit the sentence.
 * An entry that is returned as found has at least one reading with at least one sense, and the
 * summary code relies on this.
 */
#include "backend/lexicon/src/lexicon.h"

#include "backend/lexicon/src/morphology.h"
#include "backend/lexicon/src/sense_choice.h"
#include "backend/lexicon/src/sentence_meaning.h"
#include "backend/lexicon/src/synset_ranges.h"
#include "backend/lexicon/src/unit_text.h"
#include "backend/lexicon/src/word_formation.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarvelo::lexicon {

namespace {

// Gives the labels that the rest of the code compares against, such as "verb" in readingsOf. A
// label missing from the table just loses its final dots, so "adj." becomes "adj".
std::string posOf(const std::string& stored) {
    static const std::map<std::string, std::string> names = {
        {"n", "noun"},
        {"v", "verb"},
        {"a", "adjective"},
        {"r", "adverb"},
        {"prep.", "preposition"},
        {"conj.", "conjunction"},
        {"pron.", "pronoun"},
        {"interj.", "interjection"},
        {"definite article", "article"},
        {"definite article.", "article"},
        {"indefinite article.", "article"},
        {"indefinite article", "article"},
        {"article", "article"},
    };
    const auto found = names.find(stored);
    if (found != names.end())
        return found->second;
    std::string label = stored;
    while (!label.empty() && label.back() == '.')
        label.pop_back();
    return label;
}

// The separator is left out while the text is still empty, so none stands at the front.
std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

// Changes ASCII letters alone; a first byte that belongs to a multi-byte UTF-8 character is left
// as it is.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

bool isEnglish(std::string_view tag) {
    return primaryLanguage(tag) == "en";
}

// Every sense of every base form, the most frequent first; a base's own order breaks ties.
std::vector<LexSense> collectSenses(const std::string& key, ReadConnection& db) {
    struct Found {
        LexSense sense;
        size_t order;
    };
    std::vector<Found> found;
    // A synset is taken once per word, though two different base words may each bring the same
    // one.
    std::set<std::pair<std::string, std::int64_t>> seen;
    // baseForms may name one word under several parts of speech; its rows are then fetched once
    // and filtered for each.
    std::map<std::string, std::vector<GlossedSense>> rowsOf;
    auto take = [&](const std::string& word, const std::string& onlyPos) {
        auto [rows, added] = rowsOf.try_emplace(word);
        if (added)
            rows->second = db.glossedSenses(word);
        for (const GlossedSense& row : rows->second) {
            // An empty onlyPos lets each part of speech through.
            if (!onlyPos.empty() && row.sense.pos != onlyPos)
                continue;
            if (!seen.emplace(word, row.sense.synset).second)
                continue;
            LexSense sense{word,         posOf(row.sense.pos), row.gloss,
                           row.examples, row.sense.synset,     row.sense.tagCount};
            found.push_back({std::move(sense), found.size()});
        }
    };
    // Base forms go first and the key itself after them, without a filter. Senses that the key
    // shares with a base form of the same spelling are dropped there as repeats.
    for (const auto& [base, pos] : baseForms(key, db))
        take(base, std::string(1, pos));
    take(key, "");
    // GCIDE's definitions stand in only where WordNet knows no base form ("balconies" is a
    // GCIDE headword, and a plural of balcony).
    if (std::any_of(found.begin(), found.end(),
                    [](const Found& f) { return !isGcideSynset(f.sense.synset); }))
        std::erase_if(found, [](const Found& f) { return isGcideSynset(f.sense.synset); });
    // The sort must be stable: senses with equal counts, such as those never tagged, have just the
    // order in which they were found to rank them.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.sense.tagCount > b.sense.tagCount;
    });
    std::vector<LexSense> senses;
    for (Found& f : found)
        senses.push_back(std::move(f.sense));
    return senses;
}

// One reading per pronunciation: a verb that eSpeak NG stresses otherwise ("to record")
// gets its own.
std::vector<LexReading> readingsOf(std::vector<LexSense> senses, ReadConnection& db) {
    std::vector<LexReading> readings;
    // Word, then part of speech, then the US and UK sounds. It spares a query for each further
    // sense of the same lemma.
    std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> byWord;
    for (LexSense& sense : senses) {
        auto [at, added] = byWord.try_emplace(sense.lemma);
        if (added)
            at->second = db.pronunciations(sense.lemma);
        const auto& ipa = at->second;
        // "v" holds a sound for the verb alone, and the empty key the one for the word in general.
        const auto verb = ipa.find("v");
        const auto any = ipa.find("");
        std::pair<std::string, std::string> sound;
        // A verb without its own row falls back on the general sound. If neither exists, both
        // strings stay empty, and such senses share one reading without IPA.
        if (sense.pos == "verb" && verb != ipa.end())
            sound = verb->second;
        else if (any != ipa.end())
            sound = any->second;
        // Readings keep the order in which their first sense appears, so the most frequent sense
        // stays at the front of the first reading.
        auto reading = std::find_if(readings.begin(), readings.end(), [&](const LexReading& r) {
            return r.ipaUs == sound.first && r.ipaUk == sound.second;
        });
        if (reading == readings.end())
            reading = readings.insert(readings.end(), LexReading{sound.first, sound.second, {}});
        reading->senses.push_back(std::move(sense));
    }
    return readings;
}

// The summary in the explanation language where a dictionary has words for the entry's
// parts of speech. FreeDict translates a word (German: a word and part of speech), not a
// WordNet sense, so the glosses stay English rather than pin a translation to one sense.
void translate(LexEntry& entry, const std::string& language, ReadConnection& db) {
    const std::map<std::string, std::vector<std::string>> terms =
        db.translations(entry.headword, language);
    // The English summary set by explain then stays in place.
    if (terms.empty())
        return;
    std::vector<std::string> parts;
    std::set<std::string> shown;
    for (const LexReading& reading : entry.readings) {
        for (const LexSense& sense : reading.senses) {
            // A part of speech without a letter is looked up under a space.
            const char letter = posLetter(sense.pos) ? posLetter(sense.pos) : ' ';
            const auto match = terms.find(std::string(1, letter));
            // A part of speech is shown once, where its first sense stands, however many senses or
            // readings share it.
            if (match == terms.end() || !shown.insert(match->first).second)
                continue;
            // Takes at most three terms; a shorter list is used whole.
            const std::vector<std::string> first(match->second.begin(),
                                                 match->second.begin() +
                                                     std::min<size_t>(3, match->second.size()));
            parts.push_back(posName(language, sense.pos) + ": " + joined(first, ", "));
        }
    }
    // Terms stored without a part of speech step in if none of the entry's own parts of speech
    // matched.
    if (const auto untyped = terms.find(""); parts.empty() && untyped != terms.end())
        parts.push_back(joined(untyped->second, ", "));
    if (!parts.empty())
        entry.summary = entry.headword + " — " + joined(parts, "; ");
}

// Lists the parts of speech once each, in order of appearance, followed by the first gloss. For
// the key "balconies" with the headword "balcony" the text begins "balconies, a form of balcony
// (noun): ".
std::string englishSummary(const std::string& key, const LexEntry& entry) {
    std::vector<std::string> parts;
    for (const LexReading& reading : entry.readings) {
        for (const LexSense& sense : reading.senses) {
            if (std::find(parts.begin(), parts.end(), sense.pos) == parts.end())
                parts.push_back(sense.pos);
        }
    }
    // Both front calls need a non-empty entry, which explain ensures by returning early when it
    // has no senses.
    const LexSense& first = entry.readings.front().senses.front();
    std::string head = entry.headword;
    if (key != entry.headword)
        head = key + ", a form of " + entry.headword;
    return head + " (" + joined(parts, ", ") + "): " + first.gloss + ".";
}

} // namespace

// Cuts the tag at its first hyphen or underscore: "pt-BR" and "pt_BR" both give "pt", and a tag
// without either is kept whole.
std::string primaryLanguage(std::string_view tag) {
    return asciiLower(std::string(tag.substr(0, tag.find_first_of("-_"))));
}

Lexicon::Lexicon(const std::string& path)
    : _pool(path) {}

Lookup Lexicon::explain(std::string_view unit, std::string_view targetLanguage,
                        std::string_view explanationLanguage) {
    if (!isEnglish(targetLanguage))
        return {LookupStatus::languageUnsupported, std::nullopt};
    const std::string key = lexiconKey(unit);
    if (key.empty())
        return {LookupStatus::notAWord, std::nullopt};
    auto db = _pool.borrow();
    std::vector<LexSense> senses = collectSenses(key, *db);
    std::optional<FormedWord> formed;
    if (senses.empty()) {
        // The callback lets formedWord look up words by the same rules as the key itself, over the
        // connection already borrowed.
        formed = formedWord(
            key, [&](const std::string& word) { return collectSenses(word, *db); }, *db);
        // With no senses and no formation, the known-word list decides whether the key is a word
        // without an entry or not a word at all.
        if (!formed)
            return {db->isKnownWord(key) ? LookupStatus::unknownWord : LookupStatus::notAWord,
                    std::nullopt};
        // Copied rather than moved out, because formed is still read below for its headword and
        // sounds.
        senses = formed->senses;
    }

    LexEntry entry;
    // Must be read before senses is moved into the readings. Without formation it is the lemma of
    // the most frequent sense, which may differ from the key.
    entry.headword = formed ? formed->headword : senses.front().lemma;
    // A formed word that brings its own sounds gets a single reading; otherwise the sounds are
    // looked up by the lemma of each sense.
    if (formed && !formed->ipaUs.empty())
        entry.readings = {LexReading{formed->ipaUs, formed->ipaUk, std::move(senses)}};
    else
        entry.readings = readingsOf(std::move(senses), *db);
    // The headword's origin is preferred, and the key's own is tried when the headword has none.
    for (const std::string& word : {entry.headword, key}) {
        if (auto origin = db->origin(word)) {
            entry.origin = LexOrigin{origin->first, origin->second};
            break;
        }
    }
    // The English text is set first, so that it remains when translate finds nothing to put in its
    // place.
    entry.summary = capitalised(englishSummary(key, entry));
    const std::string language = primaryLanguage(explanationLanguage);
    if (language != "en")
        translate(entry, language, *db);
    return {LookupStatus::found, std::move(entry)};
}

ContextMeaning Lexicon::meaningInSentence(std::string_view unit, std::string_view sentence,
                                          std::string_view targetLanguage,
                                          std::string_view explanationLanguage) {
    const Lookup lookup = explain(unit, targetLanguage, explanationLanguage);
    if (lookup.status != LookupStatus::found)
        return {lookup.status, {}, {}, 0};
    // Flattens the readings into one list, so that the index from chooseSense counts across all of
    // them. The order is by reading, not strictly by frequency.
    std::vector<LexSense> senses;
    for (const LexReading& reading : lookup.entry->readings)
        senses.insert(senses.end(), reading.senses.begin(), reading.senses.end());
    // Borrowed after explain has returned and given back its own connection, so this call does not
    // hold two at once.
    auto db = _pool.borrow();
    // Refers into senses, which must stay unchanged until the result is built. The list is not
    // empty, because the status was found.
    const LexSense& chosen =
        senses[chooseSense(senses, lexiconKey(unit), sentenceWords(sentence), *db)];
    const std::string language = primaryLanguage(explanationLanguage);
    // The reply shows the unit as it was passed in, without outer spaces, rather than the lookup
    // key or the headword.
    std::string shownUnit(unit);
    while (!shownUnit.empty() && shownUnit.front() == ' ')
        shownUnit.erase(0, 1);
    while (!shownUnit.empty() && shownUnit.back() == ' ')
        shownUnit.pop_back();
    return {LookupStatus::found, sentenceMeaning(language, shownUnit, chosen.pos, chosen.gloss),
            chosen.gloss, chosen.synset};
}

} // namespace tarvelo::lexicon
