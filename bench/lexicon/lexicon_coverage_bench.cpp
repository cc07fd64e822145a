// How much of real prose the lexicon explains: every word of a few Debian and Python HTML
// documents on this machine, each looked up as the overlay would. Content words are the
// words outside the stop list; their shares with at least one sense, with both IPA readings
// and with an origin are printed. Reversed content words ("egaugnal") stand in for non-words
// (a reversal that is itself a word, "pots", counts against the share). Then the time of one
// lookup beside one bare read of the same file.
#include "backend/lexicon/src/lexicon.h"
#include "backend/lexicon/src/unit_text.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace tarvelo::lexicon;

namespace {

// Not the Debian Reference nor the Python HOWTOs: those are kept for an outside check. The
// lookup was shaped on the misses of the tuning documents; the held-out ones are only scored.
const char* const kTuningDocuments[] = {
    "/usr/share/doc/python3.11/html/tutorial/introduction.html",
    "/usr/share/doc/python3.11/html/tutorial/controlflow.html",
    "/usr/share/doc/python3.11/html/tutorial/classes.html",
    "/usr/share/doc/python3.11/html/faq/general.html",
    "/usr/share/doc/base-passwd/users-and-groups.html",
};
const char* const kHeldOutDocuments[] = {
    "/usr/share/doc/python3.11/html/tutorial/datastructures.html",
    "/usr/share/doc/python3.11/html/tutorial/errors.html",
    "/usr/share/doc/python3.11/html/tutorial/modules.html",
    "/usr/share/doc/python3.11/html/faq/design.html",
    "/usr/share/doc/python3/python-policy.html",
};

const std::pair<std::string, std::string> kSkippedElements[] = {{"<script", "</script>"},
                                                                {"<style", "</style>"},
                                                                {"<pre", "</pre>"},
                                                                {"<code", "</code>"},
                                                                {"<tt", "</tt>"}};

// The document's prose: its text without tags, entities, scripts and code (<pre>, <code>),
// whose identifiers are no words of the language.
std::string visibleText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string html = buffer.str();
    std::string text;
    bool inTag = false;
    for (size_t i = 0; i < html.size(); ++i) {
        bool skipped = false;
        for (const auto& [open, close] : kSkippedElements) {
            const size_t after = i + open.size();
            if (html.compare(i, open.size(), open) == 0 && after < html.size() &&
                (html[after] == '>' || html[after] == ' ')) {
                const size_t end = html.find(close, i);
                i = end == std::string::npos ? html.size() : end + close.size() - 1;
                text += ' ';
                skipped = true;
                break;
            }
        }
        if (skipped)
            continue;
        if (html[i] == '<')
            inTag = true;
        else if (html[i] == '>')
            inTag = false;
        else if (html[i] == '&') {
            const size_t semicolon = html.find(';', i);
            text += ' ';
            i = semicolon == std::string::npos ? i : semicolon;
        } else if (!inTag)
            text += html[i];
    }
    return text;
}

struct Share {
    int count = 0;
    int of = 0;
    double percent() const { return of ? 100.0 * count / of : 0.0; }
};

template <size_t N>
void reportCoverage(Lexicon& lexicon, const char* name, const char* const (&documentPaths)[N],
                    bool listMisses) {
    std::map<std::string, int> words;
    size_t documents = 0;
    for (const char* path : documentPaths) {
        const std::string text = visibleText(path);
        if (text.empty())
            continue;
        ++documents;
        for (const std::string& word : sentenceWords(text)) {
            if (word.size() > 1 && !isStopWord(word))
                ++words[word];
        }
    }
    Share senses, readings, origins, notAWord;
    for (const auto& [word, times] : words) {
        const Lookup lookup = lexicon.explain(word, "en", "en");
        senses.of += times;
        readings.of += times;
        origins.of += times;
        if (lookup.status != LookupStatus::found && listMisses)
            std::printf("  no sense: %s (%d)\n", word.c_str(), times);
        if (lookup.status == LookupStatus::found) {
            senses.count += times;
            const bool both = std::all_of(
                lookup.entry->readings.begin(), lookup.entry->readings.end(),
                [](const LexReading& r) { return !r.ipaUs.empty() && !r.ipaUk.empty(); });
            readings.count += both ? times : 0;
            origins.count += lookup.entry->origin ? times : 0;
        }
        if (word.size() > 3) {
            const std::string reversed(word.rbegin(), word.rend());
            if (reversed != word) {
                ++notAWord.of;
                notAWord.count +=
                    lexicon.explain(reversed, "en", "en").status == LookupStatus::notAWord;
            }
        }
    }
    std::printf("coverage over %zu %s documents, %d content-word tokens (%zu distinct):\n",
                documents, name, senses.of, words.size());
    std::printf("  with at least one sense  %5.1f %%\n", senses.percent());
    std::printf("  with both IPA readings   %5.1f %%\n", readings.percent());
    std::printf("  with an origin           %5.1f %%\n", origins.percent());
    std::printf("  reversed words answered not_a_word  %5.1f %% of %d\n", notAWord.percent(),
                notAWord.of);
}

void BM_Explain(benchmark::State& state) {
    static Lexicon lexicon(TARVELO_LEXICON_FILE);
    for (auto _ : state)
        benchmark::DoNotOptimize(lexicon.explain("balconies", "en", "en"));
}
BENCHMARK(BM_Explain)->Unit(benchmark::kMicrosecond);

void BM_ReadFileReference(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(kTuningDocuments[0]);
        std::string line;
        std::getline(in, line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_ReadFileReference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    Lexicon lexicon(TARVELO_LEXICON_FILE);
    reportCoverage(lexicon, "tuning", kTuningDocuments, std::getenv("TARVELO_COVERAGE_MISSES"));
    reportCoverage(lexicon, "held-out", kHeldOutDocuments, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
