// tarvelo-lexicon-import: builds the backend's lexicon from the lexical data Debian ships.
#include "backend/lexicon/src/unit_text.h"
//   tarvelo-lexicon-import --wordnet DIR --output FILE [--gcide PREFIX] [--freedict DIR] [--jobs N]
// PREFIX names GCIDE's dictd files without ".index" / ".dict.dz"; DIR of FreeDict holds
// freedict-eng-LANG.{index,dict.dz} for the languages explanations may be asked in.
#include "backend/lexicon/src/import/dictd_file.h"
#include "backend/lexicon/src/import/etymology.h"
#include "backend/lexicon/src/import/gcide_entry.h"
#include "backend/lexicon/src/import/lexicon_writer.h"
#include "backend/lexicon/src/import/phonemizer.h"
#include "backend/lexicon/src/import/translations.h"
#include "backend/lexicon/src/import/wordnet_data.h"
#include "backend/lexicon/src/synset_ranges.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>

using namespace tarvelo::lexicon;

namespace {

constexpr const char* kLanguages[] = {"deu", "fra", "ita", "por", "spa"};
// Runs parallel to kLanguages: the same index gives the file name's code there and the stored code
// here, so both lists must change together.
constexpr const char* kLanguageCodes[] = {"de", "fr", "it", "pt", "es"};
// GCIDE definitions kept for a word WordNet lacks (function words, older words).
constexpr size_t kMostGcideSenses = 3;

// wordnet and output are required; an empty gcide or freedict means that source is left out.
struct Options {
    std::string wordnet;
    std::string gcide;
    std::string freedict;
    std::string output;
    int jobs = 2;
};

// One meaning of a word. Ranks start at 1, per part of speech for WordNet senses but across all
// parts of speech for GCIDE ones, whose tagCount is 0.
struct SenseRow {
    std::string pos;
    int rank;
    SynsetId synset;
    int tagCount;
};

std::string joined(const std::vector<std::string>& items, const char* separator = "\n") {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

// Lets through only lower-case letters, hyphens and apostrophes, which keeps out phrases, numbers
// and capitalised names.
bool isPlainWord(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::islower(c) || c == '-' || c == '\'';
    });
}

Options parse(int argc, char** argv) {
    Options options;
    // Reads options in pairs; a last key without a value never enters the loop and is caught by
    // the argc test below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--wordnet")
            options.wordnet = value;
        else if (key == "--gcide")
            options.gcide = value;
        else if (key == "--freedict")
            options.freedict = value;
        else if (key == "--output")
            options.output = value;
        else if (key == "--jobs")
            options.jobs = std::max(2, std::stoi(value));
        else
            throw std::invalid_argument("unknown option " + key);
    }
    // Program name plus pairs makes an odd argc: "--wordnet D --output F" gives 5. An even one
    // means that a value is missing.
    if (argc % 2 == 0 || options.wordnet.empty() || options.output.empty())
        throw std::invalid_argument("usage: tarvelo-lexicon-import --wordnet DIR --output FILE "
                                    "[--gcide PREFIX] [--freedict DIR] [--jobs N]");
    return options;
}

// The entry whose part of speech is the word's most frequent one, else the first with an
// etymology.
const GcideEntry* originEntry(const std::vector<GcideEntry>& entries, const std::string& pos) {
    const GcideEntry* first = nullptr;
    for (const GcideEntry& entry : entries) {
        // Checked before the part of speech, so a matching entry without an etymology does not
        // hide another that has one. The result points into entries, and is null when none has an
        // etymology.
        if (entry.etymology.empty())
            continue;
        if (entry.pos == pos)
            return &entry;
        if (!first)
            first = &entry;
    }
    return first;
}

// Suffixes of English words whose base GCIDE dates when it leaves the derived word undated.
std::optional<std::pair<std::string, std::string>>
derivationBase(const std::string& word, const std::map<std::string, Origin>& origins) {
    static const char* suffixes[] = {"ly",  "ness", "ment", "ation", "ity",  "er",
                                     "ers", "ing",  "ed",   "able",  "less", "ful",
                                     "ism", "ist",  "ize",  "ise",   "al",   "ally"};
    for (const char* suffix : suffixes) {
        const std::string end = suffix;
        // Keeps stems of at least three letters: "only" is not split into "on" + "ly". This also
        // makes stem.back() below valid.
        if (word.size() <= end.size() + 2 || !word.ends_with(end))
            continue;
        const std::string stem = word.substr(0, word.size() - end.size());
        // Undoes the usual spelling changes: "making" gives "mak", then "make"; "happiness" gives
        // "happi", "happie", then "happy".
        for (const std::string& base :
             {stem, stem + "e",
              stem.back() == 'i' ? stem.substr(0, stem.size() - 1) + "y" : stem}) {
            const auto found = origins.find(base);
            // A base whose origin is only a core sentence has no steps to pass on, so the search
            // goes on.
            if (found != origins.end() && !found->second.evolution.empty())
                return std::pair{base, end};
        }
    }
    return std::nullopt;
}

} // namespace

// Collects everything in memory before the output is opened, so unreadable input ends the run
// before a row is written. The senses map is settled first because origins, pronunciations and
// translations are all matched against its words. Returns 0 on success, 2 for invalid arguments
// and 1 for other errors.
int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        const auto started = std::chrono::steady_clock::now();
        const WordNetData wordnet = readWordNet(options.wordnet);

        // Gathers all parts of speech of a word in one list. A word is entered only together with
        // a row, so no list is empty; the search for the best sense below relies on that.
        std::map<std::string, std::vector<SenseRow>> senses;
        for (const auto& [key, list] : wordnet.lemmas) {
            for (size_t i = 0; i < list.size(); ++i)
                senses[key.first].push_back({std::string(1, key.second), static_cast<int>(i + 1),
                                             list[i].synset, list[i].tagCount});
        }

        // Lower-casing lets "Bank" and "bank" share one list, which keeps the entries in index
        // order.
        std::map<std::string, std::vector<GcideEntry>> gcide;
        if (!options.gcide.empty()) {
            // The file can go at the end of this block because parseGcideEntry copies what it
            // keeps into strings of its own.
            const DictdFile file(options.gcide + ".index", options.gcide + ".dict.dz");
            for (const DictdFile::Entry& entry : file.entries())
                gcide[asciiLower(entry.headword)].push_back(parseGcideEntry(entry.text));
        }
        std::vector<Synset> extraSynsets;
        for (const auto& [word, entries] : gcide) {
            // WordNet takes precedence: GCIDE definitions only fill in for words it does not have.
            if (senses.contains(word) || !isPlainWord(word))
                continue;
            std::vector<SenseRow> rows;
            for (const GcideEntry& entry : entries) {
                // A definition needs its part of speech ("n.", "prep."), not a bare mark.
                if (std::none_of(entry.pos.begin(), entry.pos.end(),
                                 [](unsigned char c) { return std::isalpha(c); }))
                    continue;
                for (const std::string& definition : entry.definitions) {
                    // The limit is per word, not per entry: once rows is full, later entries of
                    // the word stop here at once.
                    if (rows.size() >= kMostGcideSenses)
                        break;
                    Synset synset;
                    // Each definition gets a synset of its own, numbered onward from
                    // kFirstGcideSynset by the count so far. The id must be taken before the
                    // push_back below, and ids must stay clear of WordNet's.
                    synset.id = kFirstGcideSynset + static_cast<SynsetId>(extraSynsets.size());
                    synset.words = {word};
                    synset.gloss = definition;
                    rows.push_back({entry.pos, static_cast<int>(rows.size() + 1), synset.id, 0});
                    extraSynsets.push_back(std::move(synset));
                }
            }
            if (!rows.empty())
                senses[word] = std::move(rows);
        }

        // The most frequent sense's part of speech picks the GCIDE entry that dates the word.
        std::map<std::string, Origin> origins;
        for (const auto& [word, rows] : senses) {
            const auto found = gcide.find(word);
            if (found == gcide.end())
                continue;
            // Among equal counts max_element returns the first row, so for GCIDE words, where all
            // counts are 0, the first definition decides.
            const auto best = std::max_element(
                rows.begin(), rows.end(),
                [](const SenseRow& a, const SenseRow& b) { return a.tagCount < b.tagCount; });
            if (const GcideEntry* entry = originEntry(found->second, best->pos)) {
                Origin origin = originFromEtymology(entry->etymology, word);
                if (!origin.empty())
                    origins.emplace(word, std::move(origin));
            }
        }
        // Needs the first pass to be complete, so that a word's own etymology goes before a
        // derived one. Words come in sorted order and origins found here serve later words too:
        // once "hopeful" has one from "hope", "hopefully" can build on "hopeful".
        for (const auto& [word, rows] : senses) {
            if (origins.contains(word))
                continue;
            if (const auto base = derivationBase(word, origins))
                origins.emplace(
                    word, derivedOrigin(origins.at(base->first), base->first, base->second, word));
        }

        // One text per word, and one more "to …" for a verb that is also another part of
        // speech: eSpeak NG stresses "to record" and "the record" apart.
        std::vector<std::string> texts;
        // Parallel to texts: keys[i] says which word and part of speech texts[i] was made for, so
        // both must grow together.
        std::vector<std::pair<std::string, std::string>> keys;
        for (const auto& [word, rows] : senses) {
            texts.push_back(word);
            keys.emplace_back(word, "");
            const bool verb = std::any_of(rows.begin(), rows.end(),
                                          [](const SenseRow& r) { return r.pos == "v"; });
            const bool other = std::any_of(rows.begin(), rows.end(),
                                           [](const SenseRow& r) { return r.pos != "v"; });
            if (verb && other) {
                texts.push_back("to " + word);
                keys.emplace_back(word, "v");
            }
        }
        // The writing loop reads ipa[i] with keys[i], so the results have to match texts in number
        // and order.
        const std::vector<Pronunciation> ipa = phonemize(texts, options.jobs);

        std::map<std::pair<std::string, std::string>, std::map<char, std::vector<std::string>>>
            translations;
        // Words that have a translation but no sense; only their spelling is stored.
        std::set<std::string> knownWords;
        if (!options.freedict.empty()) {
            for (size_t i = 0; i < std::size(kLanguages); ++i) {
                const std::string stem = options.freedict + "/freedict-eng-" + kLanguages[i];
                // A language whose index is not installed is skipped, but an index without its
                // text makes DictdFile throw and ends the run.
                if (!std::filesystem::exists(stem + ".index"))
                    continue;
                const DictdFile file(stem + ".index", stem + ".dict.dz");
                for (auto& [word, byPos] : readTranslations(file)) {
                    if (!senses.contains(word)) {
                        if (isPlainWord(word))
                            knownWords.insert(word);
                        continue;
                    }
                    translations[{word, kLanguageCodes[i]}] = std::move(byPos);
                }
            }
        }

        // Made absolute first because a bare file name has an empty parent path, which
        // create_directories cannot create.
        std::filesystem::create_directories(
            std::filesystem::absolute(options.output).parent_path());
        LexiconWriter writer(options.output);
        // Words and examples may contain spaces and are joined by line breaks; related ids are
        // plain numbers, so a space is enough.
        for (const auto& [id, synset] : wordnet.synsets) {
            std::vector<std::string> related;
            for (SynsetId other : synset.related)
                related.push_back(std::to_string(other));
            writer.insert("synset",
                          {std::to_string(id), std::string(1, synset.pos), joined(synset.words),
                           synset.gloss, joined(synset.examples), joined(related, " ")});
        }
        // The part of speech stays empty here; for these synsets it is found in the sense rows.
        for (const Synset& synset : extraSynsets)
            writer.insert("synset", {std::to_string(synset.id), "", joined(synset.words),
                                     synset.gloss, "", ""});
        for (const auto& [word, rows] : senses) {
            for (const SenseRow& row : rows)
                writer.insert("sense", {word, row.pos, std::to_string(row.rank),
                                        std::to_string(row.synset), std::to_string(row.tagCount)});
        }
        // The set removes repeated triples, so each exception is written once.
        std::set<std::tuple<std::string, char, std::string>> exceptions(wordnet.exceptions.begin(),
                                                                        wordnet.exceptions.end());
        for (const auto& [form, pos, base] : exceptions)
            writer.insert("exception", {form, std::string(1, pos), base});
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string us = ipa[i].us, uk = ipa[i].uk;
            if (keys[i].second == "v") {
                // Drop the "to" that only set the verb's stress.
                us = us.find(' ') == std::string::npos ? us : us.substr(us.find(' ') + 1);
                // Only the part up to the first space goes, so the rest of a verb phrase survives;
                // a result without a space is kept whole.
                uk = uk.find(' ') == std::string::npos ? uk : uk.substr(uk.find(' ') + 1);
            }
            writer.insert("pronunciation", {keys[i].first, keys[i].second, us, uk});
        }
        for (const auto& [word, origin] : origins)
            writer.insert("origin", {word, origin.core, joined(origin.evolution)});
        for (const auto& [key, byPos] : translations) {
            // A blank part of speech is stored as an empty string.
            for (const auto& [pos, terms] : byPos)
                writer.insert("translation",
                              {key.first, key.second,
                               std::string(pos == ' ' ? "" : std::string(1, pos)), joined(terms)});
        }
        for (const std::string& word : knownWords)
            writer.insert("known_word", {word});
        // Comes after the last insert and before the summary, which reads the size of the output
        // from disk.
        writer.finish();

        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "tarvelo-lexicon-import: " << senses.size() << " words, " << origins.size()
                  << " origins, " << texts.size() << " pronunciations in " << seconds << " s -> "
                  << options.output << " (" << std::filesystem::file_size(options.output)
                  << " bytes)\n";
        return 0;
    } catch (const std::invalid_argument& error) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and return
        // 1. A --jobs value that is not a number also ends here, as std::stoi throws the same
        // type.
        std::cerr << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "tarvelo-lexicon-import: " << error.what() << "\n";
        return 1;
    }
}
