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
#include <set>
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

struct Token {
    std::string word; // lower case
    bool lowerCase;   // as written
    bool inIdentifier;
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The words of the text as written: a word joined to a path, an address, a dotted name or
// digits ("/usr/src", "debian.org", "sys.stderr", "utf8") is part of an identifier.
std::vector<Token> tokens(const std::string& text) {
    std::vector<Token> found;
    size_t i = 0;
    auto joins = [&](size_t at) {
        if (at >= text.size())
            return false;
        const char c = text[at];
        return c == '/' || c == '_' || c == '@' || c == '\\' || c == '=' || (c >= '0' && c <= '9');
    };
    while (i < text.size()) {
        if (!isLetter(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        // Letters, and apostrophes (also U+2019) between letters.
        for (;;) {
            if (i < text.size() && isLetter(text[i])) {
                ++i;
                continue;
            }
            const size_t mark = text.compare(i, 1, "'") == 0              ? 1
                                : text.compare(i, 3, "\xE2\x80\x99") == 0 ? 3
                                                                          : 0;
            if (mark && i + mark < text.size() && isLetter(text[i + mark])) {
                i += mark;
                continue;
            }
            break;
        }
        const bool dotted =
            (start > 0 && text[start - 1] == '.' && start > 1 && isLetter(text[start - 2])) ||
            (i + 1 < text.size() && text[i] == '.' && isLetter(text[i + 1]));
        const bool identifier = (start > 0 && joins(start - 1)) || joins(i) || dotted;
        for (std::string& word : sentenceWords(text.substr(start, i - start)))
            found.push_back({word, text[start] >= 'a' && text[start] <= 'z', identifier});
    }
    return found;
}

// Every content word of the documents with how often it occurs. Without `namesAndIdentifiers`,
// words never written in lower case (names: "Debian", "Guido", "SSH") and words inside
// identifiers are left out, as no dictionary of the language holds them.
template <size_t N>
std::map<std::string, int> contentWords(const char* const (&documentPaths)[N],
                                        bool namesAndIdentifiers, size_t& documents) {
    std::map<std::string, int> words;
    std::set<std::string> writtenLower;
    std::vector<Token> all;
    documents = 0;
    for (const char* path : documentPaths) {
        const std::string text = visibleText(path);
        if (text.empty())
            continue;
        ++documents;
        for (Token& token : tokens(text)) {
            if (token.lowerCase && !token.inIdentifier)
                writtenLower.insert(token.word);
            all.push_back(std::move(token));
        }
    }
    for (const Token& token : all) {
        if (token.word.size() <= 1 || isStopWord(token.word))
            continue;
        if (namesAndIdentifiers || (!token.inIdentifier && writtenLower.contains(token.word)))
            ++words[token.word];
    }
    return words;
}

template <size_t N>
void reportCoverage(Lexicon& lexicon, const char* name, const char* const (&documentPaths)[N],
                    bool namesAndIdentifiers, bool listMisses) {
    size_t documents = 0;
    const std::map<std::string, int> words =
        contentWords(documentPaths, namesAndIdentifiers, documents);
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
    std::printf("coverage over %zu %s documents, %s, %d content-word tokens (%zu distinct):\n",
                documents, name,
                namesAndIdentifiers ? "every word" : "without names and identifiers", senses.of,
                words.size());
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
    const bool listMisses = std::getenv("TARVELO_COVERAGE_MISSES");
    for (const bool namesAndIdentifiers : {true, false}) {
        reportCoverage(lexicon, "tuning", kTuningDocuments, namesAndIdentifiers,
                       listMisses && !namesAndIdentifiers);
        reportCoverage(lexicon, "held-out", kHeldOutDocuments, namesAndIdentifiers, false);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
