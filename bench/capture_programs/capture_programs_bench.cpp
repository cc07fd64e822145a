// Captures words in real programs of the machine through the real engine and the real capture
// cascade: xterm showing manual pages as man formats them (bold and underlined words, justified
// lines, words hyphenated at line ends), vim in xterm showing licence texts, and mupdf showing
// pages of PDF manuals. The words and sentences come from the programs' own geometry: the
// terminal's character grid, and the PDF's text layer through poppler's pdftotext. Prints, per
// program and in all, the share of right words and sentences, the median capture time and the
// median time of bare Tesseract on the whole window image in the same run.
// The first document of each program is the one tuned on; the figures apart from it are the
// ones that count.
// Arguments: [--seed N, default 47] [--words N per view, default 15] [--only NAME: that
// document alone] [-v: print every miss]
#include "bench/capture_programs/pdf_text.h"
#include "bench/capture_programs/terminal_text.h"
#include "bench/capture_programs/x_program.h"
#include "bench/support/capture_runs.h"
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/window_capture/x11_window_system.h"
#include "tarvelo_capture_core/src/capture_cascade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <omp.h>
#include <random>
#include <tesseract/baseapi.h>
#include <thread>

using namespace tarvelo;
using bench::quantile;

namespace {

// The grid is used three times: for xterm's size, for man's line width and for turning rows into
// pixels. These have to agree, or the pointer rests on the wrong word.
constexpr int columns = 100;
constexpr int rows = 40;

// Gives the argument after the first one equal to name. The loop stops one short of the end, so a
// name without a value after it gives the fallback.
const char* argument(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

// Returns what the program wrote to standard output, waiting up to a minute. The exit status is
// not looked at, and a program that cannot start gives an empty string. Each pair in env is cut at
// its first equals sign only: "MANROFFOPT=-rHY=0" sets MANROFFOPT to "-rHY=0".
QString run(const QString& program, const QStringList& arguments, const QStringList& env = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : env)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// How a terminal looks.
struct TerminalLook {
    const char* font;
    int points;
    const char* background;
    const char* foreground;
};

// Borders and scroll bar are off so that the window is nothing but the character grid, and its
// height divided by the rows is the height of a row. The option -e has to stay last, since xterm
// takes all that follows it as the command.
QStringList xtermArguments(const TerminalLook& look, const QStringList& command) {
    return QStringList{QStringLiteral("-geometry"),
                       QStringLiteral("%1x%2+0+0").arg(columns).arg(rows),
                       QStringLiteral("-fa"),
                       QString::fromLatin1(look.font),
                       QStringLiteral("-fs"),
                       QString::number(look.points),
                       QStringLiteral("-b"),
                       QStringLiteral("0"),
                       QStringLiteral("-bw"),
                       QStringLiteral("0"),
                       QStringLiteral("+sb"),
                       QStringLiteral("-bg"),
                       QString::fromLatin1(look.background),
                       QStringLiteral("-fg"),
                       QString::fromLatin1(look.foreground),
                       QStringLiteral("-e")} +
           command;
}

// The probes of one view of a document and the program showing it.
struct View {
    // The view owns its program, so it has to live until the last capture of its words.
    std::unique_ptr<bench::XProgram> program;
    // The centres are screen positions worked out from the window's geometry when the view was
    // made, so the window must not move or scroll afterwards.
    std::vector<bench::ProbeWord> words;
};

std::vector<bench::ProbeWord> wordsOf(const std::vector<bench::Paragraph>& paragraphs,
                                      const QSet<QString>& compounds) {
    std::vector<bench::ProbeWord> words;
    for (const bench::Paragraph& paragraph : paragraphs) {
        const auto found = bench::sentenceWords(paragraph, compounds);
        words.insert(words.end(), found.begin(), found.end());
    }
    return words;
}

// A manual page in xterm, from a row drawn at random, with man's formatting.
View manualView(const QString& page, const TerminalLook& look, std::mt19937& random,
                const QTemporaryDir& folder) {
    // Lines of at most 96 characters fit the 100 columns. A line that wrapped would push the rows
    // below it down and put their words beside the computed places.
    const QStringList env{QStringLiteral("LANG=C.UTF-8"),
                          QStringLiteral("MANWIDTH=%1").arg(columns - 4)};
    // With cat as the pager the whole page comes back at once, and MAN_KEEP_FORMATTING keeps the
    // bold and underline marks although the output is no terminal. The result holds the rows twice
    // under the same indices: plain for finding the words, escaped for showing them.
    const bench::FormattedRows formatted = bench::overstruckRows(
        run(QStringLiteral("man"), {QStringLiteral("-P"), QStringLiteral("cat"), page},
            env + QStringList{QStringLiteral("MAN_KEEP_FORMATTING=1")}));
    // Where man sets no hyphenation, a hyphen it keeps at a line's end is the word's own.
    const QSet<QString> compounds = bench::hyphenatedWords(
        run(QStringLiteral("man"), {QStringLiteral("-P"), QStringLiteral("cat"), page},
            env + QStringList{QStringLiteral("MANROFFOPT=-rHY=0")}));
    // One row of the terminal stays free, and the rows are written without a final line break, so
    // the text does not scroll.
    const int shown = rows - 1;
    // The highest start still fills the view: 500 rows allow 0 to 461. A page shorter than the
    // view starts at 0.
    const int top = std::uniform_int_distribution<int>(
        0, std::max(0, int(formatted.plain.size()) - shown))(random);
    const QString file = folder.filePath(page + QStringLiteral(".txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the manual's rows");
    // Hides the terminal's cursor, so that it does not appear in the captured image.
    out.write("\033[?25l");
    out.write(formatted.escaped.mid(top, shown).join(u'\n').toUtf8());
    out.close();
    View view;
    // After cat has ended, sleep keeps the command running; without it xterm would close its
    // window at once.
    view.program = std::make_unique<bench::XProgram>(
        QStringLiteral("xterm"),
        xtermArguments(look, {QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("cat '%1'; exec sleep 100000").arg(file)}));
    const QRect window = view.program->geometry();
    // The grid leaves out the free last row: a window 800 pixels high gives 800 * 39 / 40 = 780.
    // The height must belong to exactly the rows passed as shown, or the row height comes out
    // wrong.
    const QRect grid(window.topLeft(), QSize(window.width(), window.height() * shown / rows));
    view.words =
        wordsOf(bench::gridParagraphs(formatted.plain, top, shown, grid, columns), compounds);
    return view;
}

// A text file in vim in xterm, from a line drawn at random.
View editorView(const QString& file, const TerminalLook& look, std::mt19937& random) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("no file " + file.toStdString());
    const QString text = QString::fromUtf8(in.readAll());
    QStringList lines = text.split(u'\n');
    // A tab at a line's start takes eight columns on the screen but is one character in the file;
    // spaces make the two agree.
    for (QString& line : lines)
        line.replace(u'\t', QStringLiteral("        "));
    // The last row of the terminal is vim's command line and holds no text of the file.
    const int shown = rows - 1;
    const int top =
        std::uniform_int_distribution<int>(0, std::max(0, int(lines.size()) - shown))(random);
    View view;
    // Vim counts lines from 1 and top counts from 0, hence the added one; "zt" then scrolls that
    // line to the top of the window, where the grid expects it. Without a vimrc the machine's own
    // settings cannot change the layout, and -R and -n open the file read-only and without a swap
    // file.
    view.program = std::make_unique<bench::XProgram>(
        QStringLiteral("xterm"),
        xtermArguments(look, {QStringLiteral("vim"), QStringLiteral("-u"), QStringLiteral("NONE"),
                              QStringLiteral("-R"), QStringLiteral("-n"),
                              QStringLiteral("+%1").arg(top + 1), QStringLiteral("-c"),
                              QStringLiteral("normal! zt"), file}));
    const QRect window = view.program->geometry();
    const QRect grid(window.topLeft(), QSize(window.width(), window.height() * shown / rows));
    view.words = wordsOf(bench::gridParagraphs(lines, top, shown, grid, columns),
                         bench::hyphenatedWords(text));
    return view;
}

// A page drawn at random of a PDF in mupdf at 96 dpi, the window the page's size.
View pdfView(const QString& file, std::mt19937& random) {
    // The text layer of the whole document is read once, before the attempts, since each attempt
    // may draw another page and the compounds come from all pages.
    const std::vector<bench::PdfPage> pages = bench::pdfTextLayer(file);
    const QSet<QString> compounds = bench::pdfCompounds(pages);
    // Past the title pages and contents, a page with some prose on it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Indices count from 0, so a long document is drawn from its fifth page on. One of three
        // pages has the range 2 to 2, its last page.
        const int page = std::uniform_int_distribution<int>(std::min(int(pages.size()) - 1, 4),
                                                            int(pages.size()) - 1)(random);
        View view;
        // mupdf counts pages from 1. Its resolution of 96 has to equal the one given to
        // pdfParagraphs below, which places the words relative to the window's corner.
        view.program = std::make_unique<bench::XProgram>(QStringLiteral("mupdf"),
                                                         QStringList{QStringLiteral("-r"),
                                                                     QStringLiteral("96"), file,
                                                                     QString::number(page + 1)},
                                                         QStringLiteral("MuPDF"));
        const QRect window = view.program->geometry();
        view.words =
            wordsOf(bench::pdfParagraphs(pages[size_t(page)], window.topLeft(), 96), compounds);
        // With fewer than five words the view, and its program with it, is dropped at the end of
        // this round and another page is drawn.
        if (view.words.size() >= 5)
            return view;
    }
    throw std::runtime_error("no page of prose in " + file.toStdString());
}

// Bare Tesseract on the image of the window under the pointer, as the capture bench times it.
double bareTesseractMs(const host::CaptureEngine& engine) {
    // The pointer has to be resting on a window still. If either step gives something other than
    // the expected alternative, std::get throws, and main ends the run.
    const auto context = std::get<host::CursorScreenContext>(engine.locateCursorScreen());
    const auto capture = std::get<host::WindowCapture>(engine.captureWindowUnderCursor(context));
    // Static, so the models are loaded by the first call only, and outside the measured time. If
    // loading fails, each call returns 0.
    static tesseract::TessBaseAPI bare;
    static const bool started =
        platform::initTesseract(bare, platform::systemTessdataFolder(), QStringLiteral("eng"));
    if (!started)
        return 0;
    // The conversion is done before the clock starts; the time covers Tesseract's work alone.
    const QImage grey = platform::imageForRecognition(capture.image);
    double ms = 0;
    // With no active parallel level allowed, OpenMP regions run on one thread, so this is the time
    // of a single-threaded recognition. The thread uses grey and ms by reference, which holds
    // because it is joined before the function returns.
    std::thread thread([&] {
        omp_set_max_active_levels(0);
        QElapsedTimer timer;
        timer.start();
        bare.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        bare.Recognize(nullptr);
        bare.Clear();
        ms = double(timer.nsecsElapsed()) / 1e6;
    });
    thread.join();
    return ms;
}

// The tally keeps each time rather than a running median, because medians cannot be merged: times
// of 10, 10 and 10 ms in one document and 100 ms in another have a median of 10 together, while
// the mean of the two medians is 55.
struct Tally {
    int captures = 0, words = 0, sentences = 0;
    std::vector<double> ms, bareMs;
    void add(const Tally& other) {
        captures += other.captures;
        words += other.words;
        sentences += other.sentences;
        ms.insert(ms.end(), other.ms.begin(), other.ms.end());
        bareMs.insert(bareMs.end(), other.bareMs.begin(), other.bareMs.end());
    }
    // Shares are percentages of the captures: 3 right words of 4 print as 75.0. The divisor is at
    // least 1, so an empty tally prints zeros, and the ratio is 0 when there is no bare time to
    // divide by.
    void print(const char* name) const {
        const double capture = quantile(ms, 0.5), bare = quantile(bareMs, 0.5);
        std::printf("%-34s %3d captures  words %5.1f %%  sentences %5.1f %%  capture %4.0f ms  "
                    "bare Tesseract %5.0f ms  ratio %5.3f\n",
                    name, captures, 100.0 * words / std::max(1, captures),
                    100.0 * sentences / std::max(1, captures), capture, bare,
                    bare > 0 ? capture / bare : 0);
    }
};

// A document only knows how to make its view. Nothing is started until main calls the function, so
// the programs are shown one after another and not all at once.
struct Document {
    const char* program;
    const char* name;
    // Keeps the document's tally out of the totals that count; it goes into the last line only.
    bool tuned;
    std::function<View(std::mt19937&)> view;
};

} // namespace

// Lists the documents first, then goes through them: make the view, pick some of its words at
// random, rest the pointer on each, capture, and compare with what the program's geometry says is
// there. Each document prints its own line as soon as it is done, and its tally goes into the
// totals printed at the end.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so such a seed is 0, and the number of words is
    // raised to 1.
    const int seed = atoi(argument(argc, argv, "--seed", "47"));
    const int perView = std::max(1, atoi(argument(argc, argv, "--words", "15")));
    const QString only = QString::fromLocal8Bit(argument(argc, argv, "--only", ""));
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "-v") == 0;

    QTemporaryDir folder;
    // Unpacks into the temporary folder under the name without its last suffix: "manual.pdf.gz"
    // becomes "manual.pdf". The path is returned whatever zcat's outcome, and it is good only as
    // long as folder lives.
    const auto unpacked = [&folder](const char* gz) {
        const QString name = QFileInfo(QString::fromLatin1(gz)).completeBaseName();
        const QString path = folder.filePath(name);
        QProcess zcat;
        zcat.setStandardOutputFile(path);
        zcat.start(QStringLiteral("zcat"), {QString::fromLatin1(gz)});
        zcat.waitForFinished(60000);
        return path;
    };
    const TerminalLook light{"DejaVu Sans Mono", 11, "white", "black"};
    const TerminalLook dark{"Liberation Mono", 12, "#1e1e1e", "#d4d4d4"};
    const TerminalLook editor{"DejaVu Sans Mono", 12, "#fdf6e3", "#586e75"};
    const QString licences = QStringLiteral("/usr/share/common-licenses/");
    std::vector<Document> documents;
    for (const auto& [page, tuned, look] :
         std::vector<std::tuple<const char*, bool, TerminalLook>>{{"bash", true, light},
                                                                  {"tar", false, light},
                                                                  {"grep", false, dark},
                                                                  {"find", false, light},
                                                                  {"less", false, dark},
                                                                  {"sed", false, light},
                                                                  {"gzip", false, dark},
                                                                  {"xargs", false, light}}) {
        // The page and its look are copied into the function, because the list they come from is
        // gone after this loop and the function is called later. What is caught by reference, such
        // as folder, lives until main ends.
        documents.push_back({"xterm, man", page, tuned, [&, page = page, look = look](auto& r) {
                                 return manualView(QString::fromLatin1(page), look, r, folder);
                             }});
    }
    for (const auto& [file, tuned] :
         std::vector<std::pair<const char*, bool>>{{"GPL-2", true},
                                                   {"GPL-3", false},
                                                   {"Apache-2.0", false},
                                                   {"MPL-2.0", false},
                                                   {"LGPL-2.1", false}}) {
        documents.push_back({"xterm, vim", file, tuned, [&, file = file](auto& r) {
                                 return editorView(licences + QString::fromLatin1(file), editor, r);
                             }});
    }
    for (const auto& [file, tuned] : std::vector<std::pair<const char*, bool>>{
             {"/usr/share/doc/bzip2/manual.pdf.gz", true},
             {"/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", false},
             {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", false},
             {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", false},
             {"/usr/share/doc/nettle-dev/nettle.pdf.gz", false}}) {
        documents.push_back(
            {"mupdf", file, tuned, [&, file = file](auto& r) {
                 // The path's ending decides whether to unpack, and this happens only when the
                 // view is asked for, so a document skipped by --only costs nothing.
                 const QString path = QString::fromLatin1(file);
                 return pdfView(path.endsWith(QLatin1String(".gz")) ? unpacked(file) : path, r);
             }});
    }

    auto pool = host::RecognizerPool::tesseract();
    const host::CaptureEngine engine(platform::createX11WindowSystem(), pool);
    const capture_core::CaptureCascade cascade;
    // One source serves all documents in turn, so what a document draws depends on those before
    // it. With --only the skipped ones draw nothing, and the same seed can give another view than
    // in a full run.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    std::map<std::string, Tally> byProgram;
    Tally untuned, all;
    try {
        for (const Document& document : documents) {
            // The option is matched as a part of the name, with case. PDF names are full paths, so
            // "nettle" is enough to find that manual.
            if (!only.isEmpty() && !QString::fromLatin1(document.name).contains(only))
                continue;
            View view = document.view(random);
            // Shuffling and then cutting gives a random choice without repeats. The minimum
            // matters: resizing beyond the words found would add empty ones.
            std::shuffle(view.words.begin(), view.words.end(), random);
            view.words.resize(std::min(view.words.size(), size_t(perView)));
            Tally tally;
            for (const bench::ProbeWord& word : view.words) {
                // The capture reads whatever is under the pointer, so the pointer has to be in
                // place first.
                bench::restPointerOn(word.centre);
                const auto [result, milliseconds] = bench::resolvedCaptureNow(engine, cascade);
                tally.ms.push_back(milliseconds);
                // Only exact equality counts, so one wrong character or mark makes the whole word
                // or sentence wrong. The time is kept either way.
                const bool wordRight = result.word == word.word;
                const bool sentenceRight = result.sentence == word.sentence;
                ++tally.captures;
                tally.words += wordRight;
                tally.sentences += sentenceRight;
                if (verbose && (!wordRight || !sentenceRight))
                    std::printf("    miss: %s\n      expected %s | %s\n",
                                qPrintable(result.debugText()), qPrintable(word.word),
                                qPrintable(word.sentence));
            }
            // The pointer still rests on the last word, so the bare runs see the same window.
            // Without words it was never moved there, and they are left out.
            if (!view.words.empty()) {
                for (int i = 0; i < 3; ++i)
                    tally.bareMs.push_back(bareTesseractMs(engine));
            }
            const std::string name =
                std::string(document.program) + ": " +
                QFileInfo(QString::fromLatin1(document.name)).fileName().toStdString() +
                (document.tuned ? " (tuned on)" : "");
            tally.print(name.c_str());
            // Shows each line at once even when the output goes to a pipe or a file, where it
            // would otherwise wait in the buffer.
            std::fflush(stdout);
            if (!document.tuned) {
                // The first document of a program creates an empty tally here, and later ones add
                // to it.
                byProgram[document.program].add(tally);
                untuned.add(tally);
            }
            all.add(tally);
        }
    } catch (const std::exception& error) {
        // An exception from any document ends the whole run with exit code 1. The lines already
        // printed stay, but the totals below are not reached.
        std::fprintf(stderr, "%s (scripts/install-deps --web-bench)\n", error.what());
        return 1;
    }
    std::printf("\nseed %d, %d recognisers; documents not tuned on:\n", seed, pool->size());
    // The map is sorted by its keys, so the programs come out in alphabetical order and not in the
    // order they ran.
    for (const auto& [program, tally] : byProgram)
        tally.print(program.c_str());
    untuned.print("all programs");
    all.print("all, the tuned documents too");
    return 0;
}
