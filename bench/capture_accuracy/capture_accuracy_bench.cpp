// Captures words on rendered pages of prose (five fonts, 11-20 px, light and dark, one and two
// columns) through the real engine and the real capture cascade, and prints the share of right
// words and right sentences and the median capture time. Needs an X display (Xvfb will do).
// Arguments: [pages, default 24] [pointers per page, default 10] [-v: print every miss]
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/window_capture/x11_window_system.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace tarvelo;

namespace {

const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Sans",
                                "Liberation Serif", "Noto Sans"};
const int sizes[] = {11, 12, 13, 15, 17, 20};

testing::ProsePage pageNumber(int i) {
    testing::ProsePage page;
    page.family = QString::fromLatin1(families[i % 5]);
    page.pixelSize = sizes[i % 6];
    page.dark = (i / 2) % 2 == 1;
    page.columns = (i / 4) % 2 == 0 ? 1 : 2;
    const QStringList& all = testing::proseParagraphs();
    for (int k = 0; k < all.size(); ++k)
        page.paragraphs.append(all[(i + k) % all.size()]);
    return page;
}

void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

QVariantMap captureNow(const host::CaptureEngine& engine) {
    QVariantMap snapshot;
    bool done = false;
    QEventLoop loop;
    auto task = engine.captureSnapshot();
    auto continuation = task.then([&](QVariantMap result) {
        snapshot = std::move(result);
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return snapshot;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 24;
    const int perPage = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const bool verbose = argc > 3 && std::strcmp(argv[3], "-v") == 0;

    auto pool = host::RecognizerPool::tesseract();
    const host::CaptureEngine engine(platform::createX11WindowSystem(), pool);
    const capture_core::CaptureCascade cascade;

    int captures = 0, rightWords = 0, rightSentences = 0;
    std::vector<double> ms;
    for (int p = 0; p < pages; ++p) {
        testing::ProseWindow window(pageNumber(p));
        window.show();
        while (!window.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        const auto& words = window.words();
        int pageWords = 0, pageSentences = 0;
        for (int k = 0; k < perPage && !words.empty(); ++k) {
            const auto& word = words[(size_t(k) * words.size()) / size_t(perPage) +
                                     size_t(p) % std::max<size_t>(1, words.size() / perPage)];
            const QPoint target = window.centreOnScreen(word);
            QCursor::setPos(target);
            while (QCursor::pos() != target)
                settle();
            settle();
            QElapsedTimer timer;
            timer.start();
            const QVariantMap snapshot = captureNow(engine);
            ms.push_back(timer.nsecsElapsed() / 1e6);
            capture_core::CaptureResult result;
            try {
                if (!snapshot.contains(QStringLiteral("error")))
                    result = cascade.resolve(capture_core::OcrSnapshot::fromMap(snapshot));
            } catch (const std::exception& error) {
                std::printf("    unreadable snapshot: %s\n", error.what());
            }
            const bool wordRight = result.word == word.word;
            const bool sentenceRight = result.sentence == word.sentence;
            ++captures;
            pageWords += wordRight;
            pageSentences += sentenceRight;
            if (verbose && (!wordRight || !sentenceRight))
                std::printf("    miss on page %d (%s %d px): %s\n      expected %s | %s\n", p,
                            qPrintable(window.page().family), window.page().pixelSize,
                            qPrintable(result.debugText()), qPrintable(word.word),
                            qPrintable(word.sentence));
        }
        rightWords += pageWords;
        rightSentences += pageSentences;
        std::printf("page %2d  %-16s %2d px %-5s %d col  words %2d/%d  sentences %2d/%d\n", p,
                    qPrintable(window.page().family), window.page().pixelSize,
                    window.page().dark ? "dark" : "light", window.page().columns, pageWords,
                    perPage, pageSentences, perPage);
        window.hide();
        settle();
    }
    std::printf("%d captures on %d pages, %d recognisers, %d cores\n", captures, pages,
                pool->size(), QThread::idealThreadCount());
    std::printf("  right words       %6.1f %%\n", 100.0 * rightWords / std::max(1, captures));
    std::printf("  right sentences   %6.1f %%\n", 100.0 * rightSentences / std::max(1, captures));
    std::printf("  median capture    %6.0f ms\n", median(ms));
    return 0;
}
