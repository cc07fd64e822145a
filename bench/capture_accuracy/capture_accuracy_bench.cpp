// Captures words on generated pages of prose through the real engine and the real capture
// cascade, and prints the share of right words and right sentences, the median and p90
// capture time, and both shares for each value of each page parameter. Each page draws all its
// parameters at once, at random from the seed: font, size, line and paragraph spacing or
// first-line indents, justified or ragged, columns and gutter, margins, headings, a tool bar,
// the palette and the window's size. Needs an X display (Xvfb will do).
// Arguments: [--seed N, default 31] [--pages N, default 60] [--pointers N per page, default
// 10] [--page N: capture on that page alone, drawn as in the full run] [-v: print every miss]
#include "bench/support/capture_runs.h"
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/window_capture/x11_window_system.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

using namespace tarvelo;
using bench::quantile;
using bench::settle;

namespace {

// generatedPage indexes this table and the ones below with inclusive bounds written as literals (0
// to 4 here), so adding or removing an entry means changing its bound too.
const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Sans",
                                "Liberation Serif", "Noto Sans"};
const QSize windowSizes[] = {{800, 600}, {1024, 768}, {1280, 800}, {1600, 1000}};
const char* const headingTexts[] = {"Notes from the valley", "A short history",
                                    "Chapter Three",         "What the river knew",
                                    "Getting started",       "On reading slowly"};
const QStringList toolbars[] = {
    {"File", "Edit", "View", "History", "Bookmarks", "Tools", "Help"},
    {"Home", "Articles", "Archive", "About", "Contact"},
    {"Back", "Forward", "Reload", "Share", "Print"},
};

struct Palette {
    const char* name;
    QColor background;
    QColor foreground;
};
const Palette palettes[] = {
    {"light", QColor(255, 255, 255), QColor(24, 24, 24)},
    {"dark", QColor(30, 32, 36), QColor(222, 222, 218)},
    {"low-contrast light", QColor(244, 241, 232), QColor(118, 114, 108)},
    {"low-contrast dark", QColor(46, 48, 54), QColor(150, 152, 156)},
    {"sepia", QColor(250, 240, 215), QColor(70, 52, 36)},
};

// A page and the parameter values it was drawn with, by parameter name.
struct GeneratedPage {
    testing::ProsePage page;
    std::map<std::string, std::string> values;
};

// The range of `edges` (from `low`) that holds `value`, written with `format`.
std::string bucket(double value, double low, std::initializer_list<double> edges,
                   const char* format) {
    char text[64];
    // Upper edges are exclusive and `low` moves up with each edge passed: for a size drawn from 11
    // with edges 14 and 17, 13 gives "11-14 px" and 14 gives "14-17 px".
    for (const double edge : edges) {
        if (value < edge) {
            std::snprintf(text, sizeof text, format, low, edge);
            return text;
        }
        low = edge;
    }
    // Reached when the value is at or above the last edge. The callers set that edge just past the
    // drawn range (23 for sizes up to 22, 1.61 for spacings up to 1.6), so their values stay in a
    // named range.
    std::snprintf(text, sizeof text, "%g+", low);
    return text;
}

// Every draw advances the one generator that later pages and pointer choices also use. Adding,
// removing or reordering a draw therefore changes the rest of the run for a given seed, and its
// results no longer compare with earlier ones.
GeneratedPage generatedPage(std::mt19937& random) {
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto integer = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto chance = [&](double p) { return uniform(0, 1) < p; };
    GeneratedPage generated;
    testing::ProsePage& page = generated.page;
    auto& values = generated.values;

    page.family = QString::fromLatin1(families[integer(0, 4)]);
    values["font"] = page.family.toStdString();
    page.pixelSize = integer(11, 22);
    values["size"] = bucket(page.pixelSize, 11, {14, 17, 20, 23}, "%.0f-%.0f px");
    page.lineSpacing = uniform(1.0, 1.6);
    values["line spacing"] = bucket(page.lineSpacing, 1.0, {1.2, 1.4, 1.61}, "%.1f-%.1f");
    if (chance(0.3)) {
        page.paragraphSpacing = 0;
        page.firstLineIndent = uniform(1.0, 3.0);
        values["paragraphs"] = "first-line indents";
    } else {
        const double em = uniform(0, 1.5);
        // The gap is drawn in em and stored divided by the line spacing, so 1.2 em at a spacing of
        // 1.5 becomes 0.8. The label keeps the em figure.
        page.paragraphSpacing = em / page.lineSpacing;
        values["paragraphs"] = bucket(em, 0, {0.5, 1.0, 1.51}, "%.1f-%.1f em gap");
    }
    page.justified = chance(0.5);
    values["alignment"] = page.justified ? "justified" : "ragged";
    page.size = windowSizes[integer(0, 3)];
    values["window"] = std::to_string(page.size.width()) + "x" + std::to_string(page.size.height());
    page.margin = integer(8, 120);
    values["margins"] = bucket(page.margin, 8, {24, 48, 80, 121}, "%.0f-%.0f px");
    // Two columns only where each keeps a readable measure.
    page.columns = page.size.width() - 2 * page.margin >= 700 && chance(0.5) ? 2 : 1;
    // Drawn for one column as well, where the label leaves it out.
    page.gutter = integer(16, 64);
    values["columns"] =
        page.columns == 1
            ? "one"
            : "two, gutter " + bucket(page.gutter, 16, {24, 32, 48, 65}, "%.0f-%.0f px");
    const Palette& palette = palettes[integer(0, 4)];
    page.background = palette.background;
    page.foreground = palette.foreground;
    values["palette"] = palette.name;
    if (chance(0.5))
        page.toolbar = toolbars[integer(0, 2)];
    values["toolbar"] = page.toolbar.isEmpty() ? "none" : "tool bar";

    // Each page shows the same set of paragraphs in another order, so pages differ in look and
    // sequence but not in wording.
    QStringList prose = testing::proseParagraphs() + testing::typographicProseParagraphs();
    std::shuffle(prose.begin(), prose.end(), random);
    page.paragraphs = prose;
    if (chance(0.5)) {
        page.headings.push_back({0, QString::fromLatin1(headingTexts[integer(0, 5)])});
        // The second heading starts at 2 or later and so cannot share position 0 with the first.
        // Braced initialisers are evaluated left to right, which fixes that the position is drawn
        // before the text.
        page.headings.push_back({integer(2, 4), QString::fromLatin1(headingTexts[integer(0, 5)])});
    }
    values["headings"] = page.headings.empty() ? "none" : "headings";
    return generated;
}

// Words and sentences are counted independently, so a capture may score for its sentence and still
// miss the word. Both shares are percentages of all captures added.
struct Tally {
    int captures = 0;
    int words = 0;
    int sentences = 0;

    void add(bool word, bool sentence) {
        ++captures;
        words += word;
        sentences += sentence;
    }
    // The divisor is at least 1, so a tally without captures gives 0 % instead of dividing by
    // zero.
    double wordShare() const { return 100.0 * words / std::max(1, captures); }
    double sentenceShare() const { return 100.0 * sentences / std::max(1, captures); }
};

// The first match wins. A name standing last has no value after it and yields the fallback, while
// a value that is not a number becomes 0 through atoi.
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
    const int seed = argument(argc, argv, "--seed", 31);
    const int onlyPage = argument(argc, argv, "--page", -1);
    // With --page 7 the loop runs over pages 0 to 7, because the first seven must be drawn to
    // bring the generator to the state page 7 has in a full run.
    const int pages =
        onlyPage >= 0 ? onlyPage + 1 : std::max(1, argument(argc, argv, "--pages", 60));
    const int perPage = std::max(1, argument(argc, argv, "--pointers", 10));
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "-v") == 0;

    // As the app does: how the first read is cut into strips follows the pool.
    auto pool = host::RecognizerPool::tesseract();
    const host::CaptureEngine engine(platform::createX11WindowSystem(), pool);
    const capture_core::CaptureCascade cascade;
    // A seed repeats its pages only with the same standard library, as the results of the
    // distributions and of std::shuffle are left to the implementation.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));

    Tally all;
    // Parameter name, then value, then tally. Each capture is added once under every parameter, so
    // the captures listed below one parameter add up to the total.
    std::map<std::string, std::map<std::string, Tally>> byParameter;
    std::vector<double> ms;
    for (int p = 0; p < pages; ++p) {
        const GeneratedPage generated = generatedPage(random);
        testing::ProseWindow window(generated.page);
        std::vector<size_t> order(window.words().size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Shuffling and then cutting picks distinct words; a page with fewer words than asked for
        // gives one capture per word.
        std::shuffle(order.begin(), order.end(), random);
        order.resize(std::min(order.size(), size_t(perPage)));
        // The skip comes after the shuffle because that too consumes random numbers. Skipping
        // earlier would make the chosen page differ from the same page of a full run.
        if (onlyPage >= 0 && p != onlyPage)
            continue;
        window.show();
        // The window has to be painted before a capture can find its text, and events must be
        // processed here for the paint to happen.
        while (!window.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        Tally page;
        for (const size_t index : order) {
            const auto& word = window.words()[index];
            const QPoint target = window.centreOnScreen(word);
            bench::restPointerOn(target);
            const auto [result, milliseconds] = bench::resolvedCaptureNow(engine, cascade);
            ms.push_back(milliseconds);
            // Both comparisons are exact: a missing word or one differing character, punctuation
            // included, counts as a miss.
            const bool wordRight = result.word == word.word;
            const bool sentenceRight = result.sentence == word.sentence;
            page.add(wordRight, sentenceRight);
            all.add(wordRight, sentenceRight);
            for (const auto& [parameter, value] : generated.values)
                byParameter[parameter][value].add(wordRight, sentenceRight);
            if (verbose && (!wordRight || !sentenceRight))
                std::printf("    miss on page %d: %s\n      expected %s | %s\n", p,
                            qPrintable(result.debugText()), qPrintable(word.word),
                            qPrintable(word.sentence));
        }
        // The map lists values by parameter name, alphabetically, so a line starts with alignment,
        // columns and font, for example "justified, one, DejaVu Sans".
        std::string look;
        for (const auto& [parameter, value] : generated.values)
            look += (look.empty() ? "" : ", ") + value;
        std::printf("page %2d  words %2d/%d  sentences %2d/%d  %s\n", p, page.words, page.captures,
                    page.sentences, page.captures, look.c_str());
        // Output to a pipe or file is buffered in blocks; flushing shows each page as soon as it
        // is done.
        std::fflush(stdout);
        window.hide();
        settle();
    }
    std::printf("\nseed %d: %d captures on %d pages, %d recognisers\n", seed, all.captures, pages,
                pool->size());
    std::printf("  right words       %6.1f %%\n", all.wordShare());
    std::printf("  right sentences   %6.1f %%\n", all.sentenceShare());
    std::printf("  median capture    %6.0f ms\n", quantile(ms, 0.5));
    std::printf("  p90 capture       %6.0f ms\n", quantile(ms, 0.9));
    std::string worstName;
    // Above any possible percentage, so the first value examined always replaces it. The strict
    // comparison below keeps the earlier value on a tie.
    double worst = 101;
    for (const auto& [parameter, tallies] : byParameter) {
        std::printf("\n%s\n", parameter.c_str());
        for (const auto& [value, tally] : tallies) {
            std::printf("  %-26s %4d captures  words %6.1f %%  sentences %6.1f %%\n", value.c_str(),
                        tally.captures, tally.wordShare(), tally.sentenceShare());
            if (tally.sentenceShare() < worst) {
                worst = tally.sentenceShare();
                worstName = parameter + " = " + value;
            }
        }
    }
    std::printf("\nworst value for sentences: %s (%.1f %%)\n", worstName.c_str(), worst);
    return 0;
}
