// Times captures of rendered 1280x800 pages of prose beside bare Tesseract on the whole
// window image: the engine with its default pool of recognisers, with one and with two, and
// the whole-window path; on a one-column page of 15 px text, a two-column page, a page of
// 12 px text and a page that is one long paragraph. Needs an X display (Xvfb will do).
// Prints the median and p90 of each. Arguments: [captures per figure, default 7]
#include "bench/support/capture_runs.h"
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/window_capture/x11_window_system.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <thread>

using namespace tarvelo;
using bench::captureNow;
using bench::settle;

namespace {

// The process's resident memory in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value that `share` of the values are no higher than (the nearest rank).
double quantile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Milliseconds of one capture, waited for in an event loop (a spinning main thread would
// take a core from recognition); `lines` gets the number of lines recognised.
double timedCapture(const host::CaptureEngine& engine, int* lines) {
    QElapsedTimer timer;
    timer.start();
    const QVariantMap snapshot = captureNow(engine);
    const double ms = timer.nsecsElapsed() / 1e6;
    *lines = int(snapshot.value(QStringLiteral("lines")).toList().size());
    return ms;
}

struct Engine {
    const char* name;
    std::shared_ptr<host::RecognizerPool> pool;
    bool wholeWindow;
    std::unique_ptr<host::CaptureEngine> engine;
    std::vector<double> ms;
    int lines = 0;
};

void benchPage(const char* title, testing::ProsePage page, int runs, std::vector<Engine>& engines) {
    if (page.paragraphs.isEmpty())
        page.paragraphs = testing::proseParagraphs() + testing::proseParagraphs();
    testing::ProseWindow window(page);
    window.show();
    while (!window.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    // The pointer on a word in the middle of the page.
    const auto& words = window.words();
    const QPoint target = window.centreOnScreen(words[words.size() / 2]);
    bench::restPointerOn(target);

    auto windows = platform::createX11WindowSystem();
    const host::CaptureEngine probe(windows, engines.front().pool);
    const auto context = std::get<host::CursorScreenContext>(probe.locateCursorScreen());
    const host::WindowCapture capture =
        std::get<host::WindowCapture>(probe.captureWindowUnderCursor(context));

    tesseract::TessBaseAPI bare;
    platform::initTesseract(bare, platform::systemTessdataFolder(), QStringLiteral("eng"));
    const QImage grey = platform::imageForRecognition(capture.image);
    std::vector<double> bareMs;
    const auto timeBare = [&] {
        std::thread thread([&] {
            omp_set_max_active_levels(0);
            QElapsedTimer timer;
            timer.start();
            bare.SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                          int(grey.bytesPerLine()));
            bare.Recognize(nullptr);
            bare.Clear();
            bareMs.push_back(timer.nsecsElapsed() / 1e6);
        });
        thread.join();
    };
    for (Engine& e : engines) {
        qputenv("TARVELO_RECOGNITION_REGION", e.wholeWindow ? "window" : "pointer");
        timedCapture(*e.engine, &e.lines); // every recogniser warm
        e.ms.clear();
    }
    // Interleaved, so that the machine's other load weighs on every figure alike.
    for (int i = 0; i < runs; ++i) {
        timeBare();
        for (Engine& e : engines) {
            qputenv("TARVELO_RECOGNITION_REGION", e.wholeWindow ? "window" : "pointer");
            e.ms.push_back(timedCapture(*e.engine, &e.lines));
        }
    }
    qunsetenv("TARVELO_RECOGNITION_REGION");
    const double bareMedian = median(bareMs);
    std::printf("%s (%dx%d, %s %d px, %d column%s), median of %d\n", title, capture.image.width(),
                capture.image.height(), qPrintable(page.family), page.pixelSize, page.columns,
                page.columns > 1 ? "s" : "", runs);
    std::printf("  bare whole-window Tesseract              %8.1f ms  p90 %8.1f ms\n", bareMedian,
                quantile(bareMs, 0.9));
    for (const Engine& e : engines)
        std::printf("  %-40s %8.1f ms  p90 %8.1f ms  %5.3f of bare (p90 %5.3f)  %3d lines\n",
                    e.name, median(e.ms), quantile(e.ms, 0.9), median(e.ms) / bareMedian,
                    quantile(e.ms, 0.9) / quantile(bareMs, 0.9), e.lines);
    window.hide();
    settle();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int pooled = host::RecognizerPool::defaultSize();
    auto windows = platform::createX11WindowSystem();

    const double bareMiB = residentMiB();
    std::vector<Engine> engines;
    const auto add = [&](const char* name, int size, bool wholeWindow) {
        Engine e{name, host::RecognizerPool::tesseract(size), wholeWindow, nullptr, {}, 0};
        e.engine = std::make_unique<host::CaptureEngine>(windows, e.pool);
        engines.push_back(std::move(e));
    };
    static const std::string pooledName =
        "engine, region, pool of " + std::to_string(pooled) + " (default)";
    add(pooledName.c_str(), pooled, false);
    QThread::sleep(2);
    std::printf("resident memory %.0f MiB, %.0f MiB with the default pool of %d warm recognisers\n",
                bareMiB, residentMiB(), pooled);
    add("engine, region, pool of 1", 1, false);
    add("engine, region, pool of 2", 2, false);
    add("engine, whole window", 1, true);
    // Models loaded before anything is timed.
    QThread::sleep(2);

    std::printf("%d cores, default pool %d\n", QThread::idealThreadCount(), pooled);
    testing::ProsePage page;
    page.family = QStringLiteral("DejaVu Sans");
    page.pixelSize = 15;
    benchPage("one column", page, runs, engines);
    page.columns = 2;
    benchPage("two columns", page, runs, engines);
    page.columns = 1;
    page.pixelSize = 12;
    benchPage("small text", page, runs, engines);
    page.pixelSize = 15;
    page.paragraphs = {testing::proseParagraphs().join(QLatin1Char(' '))};
    benchPage("one long paragraph", page, runs, engines);
    return 0;
}
