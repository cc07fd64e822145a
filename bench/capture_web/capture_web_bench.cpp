// Captures words of real web pages through the real engine and the real capture cascade: a
// headed Chromium on the X display shows pages of HTML manuals in an app window (some dark,
// some zoomed to 125 %), the words and sentences come from the page's DOM over the DevTools
// protocol, and the pointer is moved onto each word in turn. The manuals: the Python tutorial,
// which the capture was tuned on, and three it was not (git's, PostgreSQL's and Apache's, as
// Debian installs them). Prints the share of right words and sentences per page and manual,
// the median and p90 capture time.
// Arguments: [--seed N, default 31] [--words N per page, default 15] [--manual NAME: that
// manual alone: python, git, postgresql or apache] [--page FILE: capture on that page alone,
// its words drawn as in the full run] [-v: print every miss]
#include "bench/capture_web/chromium_page.h"
#include "bench/capture_web/dom_words.h"
#include "bench/support/capture_runs.h"
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/window_capture/x11_window_system.h"
#include "tarvelo_capture_core/src/capture_cascade.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

using namespace tarvelo;
using bench::quantile;

namespace {

struct WebPage {
    const char* file;
    bool dark;
    double zoom;
};
struct Manual {
    const char* name;
    const char* folder;
    const char* main; // the selector of the page's main text
    bool tuned;
    std::vector<WebPage> pages;
};
const Manual manuals[] = {
    {"python",
     "/usr/share/doc/python3.11-doc/html/tutorial",
     "div.body",
     true,
     {{"appetite.html", false, 1.0},
      {"interpreter.html", false, 1.0},
      {"introduction.html", false, 1.0},
      {"controlflow.html", true, 1.0},
      {"datastructures.html", false, 1.0},
      {"modules.html", false, 1.25},
      {"inputoutput.html", false, 1.0},
      {"errors.html", false, 1.0},
      {"classes.html", false, 1.0},
      {"floatingpoint.html", false, 1.0}}},
    {"git",
     "/usr/share/doc/git-doc",
     "#content",
     false,
     {{"gittutorial.html", false, 1.0},
      {"giteveryday.html", false, 1.0},
      {"gitcore-tutorial.html", true, 1.0},
      {"git-bisect-lk2009.html", false, 1.25},
      {"git-rebase.html", false, 1.0},
      {"gitworkflows.html", false, 1.0}}},
    {"postgresql",
     "/usr/share/doc/postgresql-doc-15/html",
     "body",
     false,
     {{"tutorial-concepts.html", false, 1.0},
      {"tutorial-arch.html", false, 1.0},
      {"mvcc-intro.html", true, 1.0},
      {"ddl-schemas.html", false, 1.0},
      {"routine-vacuuming.html", false, 1.25},
      {"backup-dump.html", false, 1.0}}},
    {"apache",
     "/usr/share/doc/apache2-doc/manual/en",
     "#page-content",
     false,
     {{"getting-started.html", false, 1.0},
      {"caching.html", false, 1.0},
      {"content-negotiation.html", true, 1.0},
      {"urlmapping.html", false, 1.0},
      {"logs.html", false, 1.25},
      {"dso.html", false, 1.0}}},
};

const char* argument(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seed = atoi(argument(argc, argv, "--seed", "31"));
    const int perPage = std::max(1, atoi(argument(argc, argv, "--words", "15")));
    const QString onlyManual = QString::fromLocal8Bit(argument(argc, argv, "--manual", ""));
    const QString onlyPage = QString::fromLocal8Bit(argument(argc, argv, "--page", ""));
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "-v") == 0;

    // As the app does: how the first read is cut into strips follows the pool.
    auto pool = host::RecognizerPool::tesseract();
    const host::CaptureEngine engine(platform::createX11WindowSystem(), pool);
    const capture_core::CaptureCascade cascade;
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));

    int pagesCaptured = 0, captures = 0, rightWords = 0, rightSentences = 0;
    int untunedCaptures = 0, untunedWords = 0, untunedSentences = 0;
    std::vector<double> ms;
    try {
        for (const Manual& manualSet : manuals) {
            if (!onlyManual.isEmpty() && onlyManual != QLatin1String(manualSet.name))
                continue;
            const QDir manual(QString::fromLatin1(manualSet.folder));
            int manualCaptures = 0, manualWords = 0, manualSentences = 0;
            for (const WebPage& web : manualSet.pages) {
                const QString path = manual.filePath(QString::fromLatin1(web.file));
                if (!QFile::exists(path)) {
                    std::fprintf(stderr, "no page %s (scripts/install-deps --web-bench)\n",
                                 qPrintable(path));
                    return 1;
                }
                bench::ChromiumPage page(
                    {QUrl::fromLocalFile(path).toString(), {1280, 900}, web.zoom});
                if (web.dark)
                    bench::darken(page);
                std::vector<bench::DomWord> words = bench::visibleProseWords(
                    page, std::uniform_real_distribution<double>(0.1, 0.6)(random),
                    QString::fromLatin1(manualSet.main));
                std::shuffle(words.begin(), words.end(), random);
                words.resize(std::min(words.size(), size_t(perPage)));
                if (!onlyPage.isEmpty() && onlyPage != QLatin1String(web.file))
                    continue;
                ++pagesCaptured;
                int pageWords = 0, pageSentences = 0;
                for (const bench::DomWord& word : words) {
                    bench::restPointerOn(word.centre);
                    const auto [result, milliseconds] = bench::resolvedCaptureNow(engine, cascade);
                    ms.push_back(milliseconds);
                    const bool wordRight = result.word == word.word;
                    const bool sentenceRight = result.sentence == word.sentence;
                    ++captures;
                    pageWords += wordRight;
                    pageSentences += sentenceRight;
                    if (verbose && (!wordRight || !sentenceRight))
                        std::printf("    miss: %s\n      expected %s | %s\n",
                                    qPrintable(result.debugText()), qPrintable(word.word),
                                    qPrintable(word.sentence));
                }
                rightWords += pageWords;
                rightSentences += pageSentences;
                manualCaptures += int(words.size());
                manualWords += pageWords;
                manualSentences += pageSentences;
                std::printf("%-26s words %2d/%zu  sentences %2d/%zu%s%s\n", web.file, pageWords,
                            words.size(), pageSentences, words.size(), web.dark ? "  dark" : "",
                            web.zoom != 1.0 ? "  zoomed" : "");
                std::fflush(stdout);
            }
            const auto manualShare = [&](int right) {
                return 100.0 * right / std::max(1, manualCaptures);
            };
            std::printf("%s%s: %d captures, words %.1f %%, sentences %.1f %%\n\n", manualSet.name,
                        manualSet.tuned ? " (tuned on)" : "", manualCaptures,
                        manualShare(manualWords), manualShare(manualSentences));
            if (!manualSet.tuned) {
                untunedCaptures += manualCaptures;
                untunedWords += manualWords;
                untunedSentences += manualSentences;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const auto share = [&](int right) { return 100.0 * right / std::max(1, captures); };
    std::printf("\nseed %d: %d captures on %d pages, %d recognisers\n", seed, captures,
                pagesCaptured, pool->size());
    std::printf("  right words       %6.1f %%\n", share(rightWords));
    std::printf("  right sentences   %6.1f %%\n", share(rightSentences));
    const auto untunedShare = [&](int right) {
        return 100.0 * right / std::max(1, untunedCaptures);
    };
    std::printf("  manuals not tuned on: %d captures, words %.1f %%, sentences %.1f %%\n",
                untunedCaptures, untunedShare(untunedWords), untunedShare(untunedSentences));
    std::printf("  median capture    %6.0f ms\n", quantile(ms, 0.5));
    std::printf("  p90 capture       %6.0f ms\n", quantile(ms, 0.9));
    return 0;
}
