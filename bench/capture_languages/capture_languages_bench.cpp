// Captures words on pages of prose in each learning language through the real engine and the
// real capture cascade, the recognisers following the learning language as in the app, and
// prints per language the share of right words (and of right words with a letter beyond
// ASCII apart), of right sentences, and the median and p90 capture time beside English's of
// the same run. The prose is sentences of Debian's translated manual pages (prose/<tag>.txt,
// one paragraph a line; Chinese words apart by U+200B, as the word segmentation cuts them
// here). Each page draws its font, size, palette and window size at random from the seed.
// Needs an X display (Xvfb will do).
// Arguments: [--seed N, default 5] [--pages N per language, default 6] [--pointers N per
// page, default 10] [--language TAG: that language alone beside English] [--held-out: the
// prose of prose/held_out/, sentences of the desktop's message catalogues that no recognition
// was tuned on] [-v: print every miss]
#include "bench/support/capture_runs.h"
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "capture_native/host/capture/text/word_segments.h"
#include "platform/window_capture/x11_window_system.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tests/support/prose_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

using namespace tarvelo;
using bench::quantile;
using bench::settle;

namespace {

struct Language {
    const char* tag;
    std::vector<const char*> families;
};

const std::vector<Language> languages{
    {"en", {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Noto Sans"}},
    {"fr", {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Noto Sans"}},
    {"de", {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Noto Sans"}},
    {"es", {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Noto Sans"}},
    {"it", {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Noto Sans"}},
    {"pt", {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Noto Sans"}},
    {"zh-Hans", {"Noto Sans CJK SC", "Noto Serif CJK SC"}},
};

const QSize windowSizes[] = {{800, 600}, {1024, 768}, {1280, 800}};

struct Palette {
    QColor background;
    QColor foreground;
};
const Palette palettes[] = {
    {QColor(255, 255, 255), QColor(24, 24, 24)},
    {QColor(30, 32, 36), QColor(222, 222, 218)},
    {QColor(250, 240, 215), QColor(70, 52, 36)},
};

// A Chinese sentence cut into the words the segmentation finds, each with the marks after it.
QString segmented(const QString& sentence) {
    QStringList words;
    qint64 from = 0;
    for (const host::WordSegment& segment : host::wordSegments(sentence)) {
        if (segment.utf16Start > from && !words.isEmpty())
            words.last() += sentence.mid(from, segment.utf16Start - from);
        words << segment.text;
        from = segment.utf16End;
    }
    if (!words.isEmpty())
        words.last() += sentence.mid(from);
    return words.join(QChar(0x200B));
}

QStringList paragraphsOf(const QString& tag, bool heldOut) {
    QFile file(QStringLiteral(TARVELO_PROSE_FOLDER "%1/%2.txt")
                   .arg(heldOut ? QStringLiteral("/held_out") : QString(), tag));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no prose for %s\n", qPrintable(tag));
        std::exit(1);
    }
    QStringList paragraphs;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.contains(QChar(0x200B))) {
            paragraphs << line;
            continue;
        }
        QStringList sentences;
        for (const QString& sentence : line.split(QChar(0x200B), Qt::SkipEmptyParts))
            sentences << segmented(sentence);
        paragraphs << sentences.join(QChar(0x200B));
    }
    return paragraphs;
}

// A capture cannot tell a no-break space (French sets them inside « » and before : ; ! ?)
// from a space: the text it is measured against has spaces there.
QString spaced(QString text) {
    return text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

bool beyondAscii(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() > 0x7F; });
}

struct Tally {
    int captures = 0;
    int words = 0;
    int sentences = 0;
    int accented = 0;
    int accentedRight = 0;
    std::vector<double> ms;

    double share(int part, int of) const { return 100.0 * part / std::max(1, of); }
};

int argument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return atoi(argv[i + 1]);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seed = argument(argc, argv, "--seed", 5);
    const int pages = std::max(1, argument(argc, argv, "--pages", 6));
    const int perPage = std::max(1, argument(argc, argv, "--pointers", 10));
    bool verbose = false;
    bool heldOut = false;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        verbose = verbose || std::strcmp(argv[i], "-v") == 0;
        heldOut = heldOut || std::strcmp(argv[i], "--held-out") == 0;
        if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc)
            only = argv[i + 1];
    }
    std::vector<Language> measured;
    for (const Language& language : languages) {
        if (!only || std::strcmp(language.tag, "en") == 0 || std::strcmp(language.tag, only) == 0)
            measured.push_back(language);
    }

    auto pool = host::RecognizerPool::tesseract();
    const host::CaptureEngine engine(platform::createX11WindowSystem(), pool);
    const capture_core::CaptureCascade cascade;
    // Each language draws its pages from a random source of its own, seeded alike, so that
    // their pages are drawn alike and their times compare; the languages take turns page by
    // page, so that a machine busier at one time slows them all alike.
    struct Run {
        const Language* language;
        std::mt19937 random;
        QStringList prose;
        Tally tally;
    };
    std::vector<Run> runs;
    for (const Language& language : measured)
        runs.push_back({&language,
                        std::mt19937(static_cast<std::mt19937::result_type>(seed)),
                        paragraphsOf(QString::fromLatin1(language.tag), heldOut),
                        {}});
    for (int p = 0; p < pages; ++p) {
        for (Run& run : runs) {
            const Language& language = *run.language;
            engine.setLearningLanguage(QString::fromLatin1(language.tag));
            const auto integer = [&](int low, int high) {
                return std::uniform_int_distribution<int>(low, high)(run.random);
            };
            Tally& tally = run.tally;
            testing::ProsePage page;
            page.family = QString::fromLatin1(
                language.families[size_t(integer(0, int(language.families.size()) - 1))]);
            page.pixelSize = integer(13, 20);
            page.lineSpacing = 1.3 + 0.1 * integer(0, 3);
            page.paragraphSpacing = 0.8;
            page.size = windowSizes[integer(0, 2)];
            page.margin = integer(16, 64);
            const Palette& palette = palettes[integer(0, 2)];
            page.background = palette.background;
            page.foreground = palette.foreground;
            std::shuffle(run.prose.begin(), run.prose.end(), run.random);
            page.paragraphs = run.prose;
            testing::ProseWindow window(page);
            std::vector<size_t> order(window.words().size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), run.random);
            order.resize(std::min(order.size(), size_t(perPage)));
            window.show();
            while (!window.painted)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            settle();
            // The first capture after the change waits for the new models; it is no capture
            // of the language's.
            bench::restPointerOn(window.centreOnScreen(window.words().front()));
            (void)bench::resolvedCaptureNow(engine, cascade);
            for (const size_t index : order) {
                const auto& word = window.words()[index];
                bench::restPointerOn(window.centreOnScreen(word));
                const auto [result, milliseconds] = bench::resolvedCaptureNow(engine, cascade);
                const bool wordRight = result.word == word.word;
                const bool sentenceRight = result.sentence == spaced(word.sentence);
                ++tally.captures;
                tally.words += wordRight;
                tally.sentences += sentenceRight;
                if (beyondAscii(word.word)) {
                    ++tally.accented;
                    tally.accentedRight += wordRight;
                }
                tally.ms.push_back(milliseconds);
                if (verbose && (!wordRight || !sentenceRight))
                    std::printf("  %s miss: %s\n    expected %s | %s\n", language.tag,
                                qPrintable(result.debugText()), qPrintable(word.word),
                                qPrintable(word.sentence));
            }
            window.hide();
            settle();
        }
    }
    std::vector<Tally> tallies;
    for (Run& run : runs) {
        const Tally& tally = run.tally;
        std::printf("%-8s words %d/%d  accented %d/%d  sentences %d/%d\n", run.language->tag,
                    tally.words, tally.captures, tally.accentedRight, tally.accented,
                    tally.sentences, tally.captures);
        tallies.push_back(std::move(run.tally));
    }

    const double englishMedian = quantile(tallies.front().ms, 0.5);
    const double englishP90 = quantile(tallies.front().ms, 0.9);
    std::printf("\n%s prose, seed %d, %d pages of %d pointers a language, %d recognisers\n",
                heldOut ? "held-out" : "tuning", seed, pages, perPage, pool->size());
    std::printf("%-8s %8s %9s %10s %10s %10s %8s %8s\n", "language", "words", "non-ASCII",
                "sentences", "median ms", "p90 ms", "median×", "p90×");
    for (size_t i = 0; i < measured.size(); ++i) {
        const Tally& t = tallies[i];
        const double median = quantile(t.ms, 0.5);
        const double p90 = quantile(t.ms, 0.9);
        std::printf("%-8s %7.1f%% %8.1f%% %9.1f%% %10.0f %10.0f %8.2f %8.2f\n", measured[i].tag,
                    t.share(t.words, t.captures), t.share(t.accentedRight, t.accented),
                    t.share(t.sentences, t.captures), median, p90,
                    englishMedian > 0 ? median / englishMedian : 0,
                    englishP90 > 0 ? p90 / englishP90 : 0);
    }
    return 0;
}
