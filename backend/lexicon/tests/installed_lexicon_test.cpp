/*
 * Checks lookups against the full lexicon built from the data installed on the machine, so the
 * expected glosses, readings and translations depend on that data. The tests go through explain
 * for entries and meaningInSentence for a word in context, covering inflection, built words,
 * rejected input, other languages and parallel use. They share one Lexicon, opened by whichever
 * test asks for it first, and compare mostly through tables of cases.
 */
#include "backend/lexicon/tests/lexicon_test_support.h"

#include <thread>

namespace tarvelo::lexicon {
namespace {

// The lexicon the build imported from the lexical data installed on this machine.
class InstalledLexicon : public ::testing::Test {
protected:
    static Lexicon& lexicon() {
        // Opened on the first call and kept until the program ends. The language makes this
        // initialisation thread-safe.
        static Lexicon opened(TARVELO_LEXICON_FILE);
        return opened;
    }
};

// Mixes regular and irregular inflection, inflected phrases, a hyphen standing for a space, outer
// blanks, capitals and a curly apostrophe. Each must arrive at the dictionary form as headword.
TEST_F(InstalledLexicon, InflectedFormsAndPhrasesFindTheirLemma) {
    struct Case {
        const char* unit;
        const char* headword;
    } cases[] = {
        {"ran", "run"},
        {"mice", "mouse"},
        {"studied", "study"},
        {"Balconies", "balcony"},
        {"looked up", "look up"},
        {"ice creams", "ice cream"},
        {"ice-cream", "ice cream"},
        {"running", "run"},
        {"geese", "goose"},
        {"better", "good"},
        {"  Bank  ", "bank"},
        {"o’clock", "o'clock"},
    };
    for (const Case& c : cases) {
        // Adds the unit to a failure message, which otherwise would not say which row failed.
        SCOPED_TRACE(c.unit);
        const Lookup lookup = lexicon().explain(c.unit, "en", "en");
        // A failed ASSERT leaves the whole test, so later rows are not tried; it is needed because
        // the next line dereferences the entry.
        ASSERT_EQ(lookup.status, LookupStatus::found);
        EXPECT_EQ(lookup.entry->headword, c.headword);
    }
}

// Words neither WordNet nor GCIDE has are explained through the words they are built from,
// and read as those words are.
TEST_F(InstalledLexicon, WordsBuiltFromKnownWordsAreExplainedThroughThem) {
    struct Case {
        const char* unit;
        const char* headword;
        const char* pos;
        const char* glossStart;
        const char* ipaUk;
    } cases[] = {
        {"namespaces", "namespace", "noun", "name + space: ", "nˈeɪmspˌeɪs"},
        {"iterators", "iterator", "noun", "iterate + -or (one that does it): ", "ˈɪtəɹˌeɪtə"},
        {"iterable", "iterable", "adjective", "iterate + -able", "ˈɪtəɹəbəl"},
        {"recursively", "recursively", "adverb", "recursive + -ly", "ɹɪkˈɜːsɪvli"},
        {"unprivileged", "unprivileged", "adjective", "un- (not) + privileged: ", nullptr},
        {"wildcard", "wild card", "noun", "", nullptr},
        {"incremented", "increment", "verb", "increment, a noun used as a verb: ", nullptr},
        {"doesn’t", "do", "verb", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const Lookup lookup = lexicon().explain(c.unit, "en", "en");
        ASSERT_EQ(lookup.status, LookupStatus::found);
        const LexEntry& entry = *lookup.entry;
        EXPECT_EQ(entry.headword, c.headword);
        const LexReading& reading = entry.readings.front();
        EXPECT_EQ(reading.senses.front().pos, c.pos);
        // rfind from position 0 is a starts-with test, so the base word's own gloss may follow
        // freely.
        EXPECT_EQ(reading.senses.front().gloss.rfind(c.glossStart, 0), 0u)
            << reading.senses.front().gloss;
        EXPECT_FALSE(reading.ipaUs.empty());
        // A null reading in the table leaves the UK reading unchecked; the US one must be there in
        // every row.
        if (c.ipaUk) {
            EXPECT_EQ(reading.ipaUk, c.ipaUk);
        }
    }
}

// "ran" has no entry of its own to lean on and shows that an inflected form gets readings and
// origin through its lemma.
TEST_F(InstalledLexicon, WordsHaveSensesBothReadingsAndAnOrigin) {
    for (const char* unit : {"balcony", "record", "ran"}) {
        SCOPED_TRACE(unit);
        const Lookup lookup = lexicon().explain(unit, "en", "en");
        ASSERT_EQ(lookup.status, LookupStatus::found);
        const LexEntry& entry = *lookup.entry;
        ASSERT_FALSE(entry.readings.empty());
        for (const LexReading& reading : entry.readings) {
            EXPECT_FALSE(reading.ipaUs.empty());
            EXPECT_FALSE(reading.ipaUk.empty());
            EXPECT_FALSE(reading.senses.empty());
        }
        ASSERT_TRUE(entry.origin);
        EXPECT_FALSE(entry.origin->evolution.empty());
        EXPECT_FALSE(entry.summary.empty());
    }
    // Dereferenced without a check because the loop above has already required "balcony" to be
    // found.
    const LexEntry balcony = *lexicon().explain("balcony", "en", "en").entry;
    EXPECT_EQ(balcony.readings.size(), 1u);
    // The origin runs from oldest to newest, so the front is the source language.
    EXPECT_EQ(balcony.origin->evolution.front(), "Italian — balcone");
}

// A word whose sound depends on its part of speech must be split into readings, with the senses
// sorted to the right one.
TEST_F(InstalledLexicon, RecordHasOneReadingAsANounAndOneAsAVerb) {
    const LexEntry record = *lexicon().explain("record", "en", "en").entry;
    // Must hold before the two readings are indexed below.
    ASSERT_EQ(record.readings.size(), 2u);
    EXPECT_NE(record.readings[0].ipaUs, record.readings[1].ipaUs);
    // Compares every sense with the first of its reading: either all are verbs or none is, so a
    // reading never mixes the two.
    for (const LexReading& reading : record.readings) {
        const std::string pos = reading.senses.front().pos;
        for (const LexSense& sense : reading.senses)
            EXPECT_EQ(sense.pos == "verb", pos == "verb") << reading.ipaUs;
    }
    // eSpeak NG stresses the verb on its second syllable.
    const LexReading& verb =
        record.readings[0].senses.front().pos == "verb" ? record.readings[0] : record.readings[1];
    EXPECT_EQ(verb.ipaUk, "ɹɪkˈɔːd");
}

// Separates four outcomes: no word at all, a target language the lexicon does not cover, a known
// word without senses, and a hit. "12345", "--" and "Wörter" already get an empty key from
// lexiconKey, while "xqzvbt" and "decalp" get a key and have to fail in the lookup. "EN-us" shows
// that case and region do not matter for the target.
TEST_F(InstalledLexicon, NonWordsAndOtherTargetsAreToldApart) {
    struct Case {
        const char* unit;
        const char* target;
        LookupStatus status;
    } cases[] = {
        {"xqzvbt", "en", LookupStatus::notAWord},
        {"12345", "en", LookupStatus::notAWord},
        {"--", "en", LookupStatus::notAWord},
        {"", "en", LookupStatus::notAWord},
        {"Wörter", "en", LookupStatus::notAWord},
        // Reversed letters that split into two rare words are no compound.
        {"decalp", "en", LookupStatus::notAWord},
        {"balcony", "fr", LookupStatus::languageUnsupported},
        {"casa", "es-MX", LookupStatus::languageUnsupported},
        {"balcony", "EN-us", LookupStatus::found},
        // A FreeDict headword with no senses anywhere: a word all the same.
        {"congrats", "en", LookupStatus::unknownWord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(lexicon().explain(c.unit, c.target, "en").status, c.status);
    }
}

// The language of the explanation changes the summary; the gloss must equal the one from the
// English lookup.
TEST_F(InstalledLexicon, SummariesInOtherLanguagesCarryTranslationsAndGlossesStayEnglish) {
    // Kept in a variable because the Japanese row below stores a pointer into its summary, which
    // must outlive the table.
    const LexEntry english = *lexicon().explain("record", "en", "en").entry;
    struct Case {
        const char* language;
        const char* unit;
        const char* summary;
    } cases[] = {
        {"es", "balcony", "balcony — balcón"},
        {"pt-BR", "balcony", "balcony — balcão, sacada"},
        // The verb is the more frequent: it comes first.
        {"de", "record",
         "record — Verb: etw. protokollieren, dokumentieren, schriftlich niederlegen; "
         "Substantiv: Akte, Akt, Aktenstück"},
        // No dictionary is installed for Japanese: the English summary stays.
        {"ja", "record", english.summary.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const LexEntry entry = *lexicon().explain(c.unit, "en", c.language).entry;
        EXPECT_EQ(entry.summary, c.summary);
        EXPECT_EQ(
            entry.readings.front().senses.front().gloss,
            lexicon().explain(c.unit, "en", "en").entry->readings.front().senses.front().gloss);
    }
}

// The same word in two sentences must get two senses. The second sentence shares "money" with the
// bank's gloss, and "deposited" meets "deposits" there because overlapStem cuts both to "deposit".
// The first shares "water" with the gloss of the sloping land.
TEST_F(InstalledLexicon, BankMeansTheRiverSideOrTheInstitutionBySentence) {
    const ContextMeaning river = lexicon().meaningInSentence(
        "bank", "We sat on the bank of the river and watched the water flow past.", "en", "en");
    const ContextMeaning money = lexicon().meaningInSentence(
        "bank", "She deposited the money at the bank and asked about a loan.", "en", "en");
    ASSERT_EQ(river.status, LookupStatus::found);
    // Checked apart from the two searches below, which would both pass if one gloss happened to
    // hold both words.
    EXPECT_NE(river.wordMeaning, money.wordMeaning);
    EXPECT_NE(river.wordMeaning.find("slope"), std::string::npos) << river.wordMeaning;
    EXPECT_NE(money.wordMeaning.find("financial"), std::string::npos) << money.wordMeaning;
    // Holds the exact English template, including its single closing full stop.
    EXPECT_EQ(river.sentenceMeaning, "Here “bank” is a noun meaning: " + river.wordMeaning + ".");
    const ContextMeaning german = lexicon().meaningInSentence(
        "bank", "She deposited the money at the bank and asked about a loan.", "en", "de");
    // Checks the start alone, because the meaning that follows comes from the data.
    EXPECT_EQ(german.sentenceMeaning.rfind("Hier ist „bank“ ein Substantiv", 0), 0u)
        << german.sentenceMeaning;
}

// Eight threads make 30 lookups each on the one shared Lexicon, 240 in all, and every answer must
// equal the one computed beforehand on this thread.
TEST_F(InstalledLexicon, ConcurrentReadersGetTheSameAnswers) {
    const std::string expected =
        testing::sensesText(*lexicon().explain("record", "en", "en").entry);
    std::vector<std::thread> readers;
    // Atomic because the threads count into it together. It is read after the joins, when no
    // thread can still change it.
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                if (testing::sensesText(*lexicon().explain("record", "en", "en").entry) != expected)
                    ++mismatches;
            }
        });
    }
    // Joining is also what keeps `expected` and `mismatches` alive long enough, as the threads
    // hold references to both.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace tarvelo::lexicon
