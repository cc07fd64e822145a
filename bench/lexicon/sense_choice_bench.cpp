// The sense chosen for a word in its sentence, scored on the sense-tagged sentences beside
// this file against two baselines: the first sense the explanation lists (the most frequent
// over all parts of speech) and WordNet's first sense of the labelled part of speech (told
// the part of speech, as the usual first-sense baseline is). Then the time one choice takes
// beside one plain lookup of the same word.
#include "backend/lexicon/src/lexicon.h"
#include "backend/lexicon/src/read_connection.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tarvelo::lexicon;

namespace {

// One row of the tagged file. The gold set holds every synset accepted as right; it stays empty
// when no sense in the lexicon matches the label, and the row is then a miss for the method and
// both baselines.
struct Tagged {
    std::string word;
    std::set<std::int64_t> gold;
    char goldPos = 'n';
    std::string sentence;
};

std::vector<Tagged> readTagged(ReadConnection& db) {
    std::ifstream in(TARVELO_SENSE_TAGGED);
    std::vector<Tagged> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Four tab-separated fields. The source is read only to step over it, and the last read
        // takes the rest of the line, so a tab inside the sentence does no harm.
        std::istringstream fields(line);
        std::string word, senses, source, sentence;
        std::getline(fields, word, '\t');
        std::getline(fields, senses, '\t');
        std::getline(fields, source, '\t');
        std::getline(fields, sentence);
        // The part of speech comes from the first alternative alone: "n2|v1" gives 'n', though the
        // synsets of both alternatives go into the gold set.
        Tagged tagged{word, {}, senses[0], sentence};
        std::istringstream alternatives(senses);
        for (std::string sense; std::getline(alternatives, sense, '|');) {
            // An alternative is a part-of-speech letter and a rank: "v3" matches the row with pos
            // "v" and rank 3. The number is parsed only once the letter matches.
            for (const SenseRow& row : db.senses(word)) {
                if (row.pos == sense.substr(0, 1) && row.rank == std::stoi(sense.substr(1)))
                    tagged.gold.insert(row.synset);
            }
        }
        rows.push_back(std::move(tagged));
    }
    return rows;
}

// WordNet's synsets are numbered part of speech × 10^8 + offset.
char posOfSynset(std::int64_t synset) {
    static constexpr char kLetters[] = {'?', 'n', 'v', 'a', 'r'};
    // Integer division drops the offset: 200001740 gives 2, hence 'v'. An id outside the four
    // ranges, such as 0, gives '?', which equals none of the letters n, v, a and r.
    const std::int64_t index = synset / 100000000;
    return index >= 1 && index <= 4 ? kLetters[index] : '?';
}

// Returns 0 when the word has no sense of rank 1 in that part of speech. Synset numbers start at
// 10^8, so 0 stands for no synset.
std::int64_t firstOfPos(ReadConnection& db, const std::string& word, char pos) {
    for (const SenseRow& row : db.senses(word)) {
        if (row.pos == std::string(1, pos) && row.rank == 1)
            return row.synset;
    }
    return 0;
}

void reportAccuracy() {
    Lexicon lexicon(TARVELO_LEXICON_FILE);
    // A second, direct connection to the same file: it turns labels into synsets and supplies the
    // part-of-speech baseline, while the lexicon gives the answers to be scored.
    ReadConnection db(TARVELO_LEXICON_FILE);
    const std::vector<Tagged> rows = readTagged(db);
    // Even rows were looked at while the method was shaped, odd rows only scored.
    int chosen = 0, listedFirst = 0, posFirst = 0, heldOut = 0, heldOutChosen = 0, heldOutFirst = 0,
        posRight = 0, heldOutPosRight = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Tagged& row = rows[i];
        const ContextMeaning meaning =
            lexicon.meaningInSentence(row.word, row.sentence, "en", "en");
        const Lookup lookup = lexicon.explain(row.word, "en", "en");
        chosen += row.gold.contains(meaning.synset);
        listedFirst += row.gold.contains(lookup.entry->readings.front().senses.front().synset);
        posFirst += row.gold.contains(firstOfPos(db, row.word, row.goldPos));
        const bool rightPos = posOfSynset(meaning.synset) == row.goldPos;
        posRight += rightPos;
        // The halves follow the position among the rows read, counted from 0 without blank and
        // comment lines. A row inserted in the middle moves all later rows to the other half.
        if (i % 2 == 1) {
            ++heldOut;
            heldOutPosRight += rightPos;
            heldOutChosen += row.gold.contains(meaning.synset);
            heldOutFirst += row.gold.contains(firstOfPos(db, row.word, row.goldPos));
        }
        // Only misses of the tuning half are printed, so the held-out sentences stay unseen while
        // the method is being changed.
        if (std::getenv("TARVELO_SENSE_ERRORS") && !row.gold.contains(meaning.synset) && i % 2 == 0)
            std::printf("  miss %s: %s | %s\n", row.word.c_str(), meaning.wordMeaning.c_str(),
                        row.sentence.c_str());
    }
    const double n = static_cast<double>(rows.size());
    const int tuning = static_cast<int>(rows.size()) - heldOut;
    std::printf("sense choice over %zu tagged sentences:\n", rows.size());
    std::printf("  extended Lesk + frequency      %5.1f %%\n", 100.0 * chosen / n);
    std::printf("  first listed sense (baseline)  %5.1f %%\n", 100.0 * listedFirst / n);
    std::printf(
        "  first sense of the right part of speech (baseline, told the part of speech) %5.1f %%\n",
        100.0 * posFirst / n);
    // The tuning figures are the totals less the held-out counts: 120 right overall and 55 right
    // in the held-out half leave 65 for this one.
    std::printf(
        "  tuning half (%d): extended Lesk + frequency %.1f %%, first sense of the right part "
        "of speech %.1f %%, part of speech guessed right %.1f %%\n",
        tuning, 100.0 * (chosen - heldOutChosen) / tuning,
        100.0 * (posFirst - heldOutFirst) / tuning, 100.0 * (posRight - heldOutPosRight) / tuning);
    std::printf("  held-out half (%d): extended Lesk + frequency %.1f %%, first sense of the right "
                "part of speech %.1f %%, part of speech guessed right %.1f %%\n",
                heldOut, 100.0 * heldOutChosen / heldOut, 100.0 * heldOutFirst / heldOut,
                100.0 * heldOutPosRight / heldOut);
}

void BM_MeaningInSentence(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count; the lexicon is opened once and outside the timed loop.
    static Lexicon lexicon(TARVELO_LEXICON_FILE);
    for (auto _ : state)
        benchmark::DoNotOptimize(lexicon.meaningInSentence(
            "run", "You can run your tests in the Python Development Mode to prepare your code.",
            "en", "en"));
}
BENCHMARK(BM_MeaningInSentence)->Unit(benchmark::kMillisecond);

void BM_ExplainReference(benchmark::State& state) {
    static Lexicon lexicon(TARVELO_LEXICON_FILE);
    // The same word as in the sentence benchmark, so the gap between the two times is the cost of
    // choosing.
    for (auto _ : state)
        benchmark::DoNotOptimize(lexicon.explain("run", "en", "en"));
}
BENCHMARK(BM_ExplainReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Runs before the benchmark flags are parsed, so the accuracy is printed whatever filter is
    // given.
    reportAccuracy();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
