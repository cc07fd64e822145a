// Times one capture of a 1280x800 window of dense paragraph text, stage by stage, beside
// bare Tesseract on the same image with the same settings. Needs an X display (Xvfb will do).
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognition_stage.h"
#include "capture_native/host/capture/capture_engine/selection_highlight.h"
#include "capture_native/host/capture/capture_engine/visual_span.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/window_capture/x11_window_system.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <thread>

using namespace tarvelo;

namespace {

const char* const sentences[] = {
    "Vocabulary grows fastest when new words are met in the sentences that use them.",
    "A learner who reads widely meets each word in many settings and remembers it longer.",
    "Flash cards help, but context gives a word its colour, its register and its company.",
    "The pointer rests on a word; the system reads the window and rebuilds the sentence.",
};

class ParagraphWindow : public QWidget {
public:
    ParagraphWindow() {
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(0, 0, 1280, 800);
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        int n = 0;
        for (int y = 36; y < height() - 10; y += 22, ++n) {
            const QString line = QString::fromLatin1(sentences[n % 4]) + QLatin1Char(' ') +
                                 QString::fromLatin1(sentences[(n + 1) % 4]);
            painter.drawText(24, y, line.left(150));
        }
        painted = true;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `work` `runs` times on a thread of its own (OpenMP settings are per thread) and
// answers the median in milliseconds.
double timedOnThread(int runs, bool singleThreaded, const std::function<void()>& work) {
    std::vector<double> ms;
    std::thread thread([&] {
        if (singleThreaded)
            omp_set_max_active_levels(0);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            work();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
    });
    thread.join();
    return median(ms);
}

void waitFor(const std::function<bool()>& condition) {
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    ParagraphWindow window;
    window.show();
    waitFor([&] { return window.painted; });
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCursor::setPos(640, 400);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    auto windows = platform::createX11WindowSystem();
    auto recognizer = std::make_shared<platform::TesseractTextRecognizer>();
    QElapsedTimer startTimer;
    startTimer.start();
    recognizer->warmUp();
    const double startupMs = startTimer.nsecsElapsed() / 1e6;
    const host::CaptureEngine engine(windows, recognizer);

    // The image every stage works on.
    const auto located = engine.locateCursorScreen();
    const auto context = std::get<host::CursorScreenContext>(located);
    const auto first = engine.captureWindowUnderCursor(context);
    if (!std::holds_alternative<host::WindowCapture>(first)) {
        std::fprintf(stderr, "capture failed: %s\n", qPrintable(std::get<QString>(first)));
        return 1;
    }
    const host::WindowCapture capture = std::get<host::WindowCapture>(first);

    std::vector<double> grabMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto screen = engine.locateCursorScreen();
        (void)engine.captureWindowUnderCursor(std::get<host::CursorScreenContext>(screen));
        grabMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::optional<platform::RecognizedLines> lines = recognizer->recognize(capture.image);
    std::vector<double> buildMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const host::SnapshotLines built =
            host::buildSnapshotLines(*lines, capture.image.width(), capture.image.height(),
                                     capture.cursorY, capture.pixelScale);
        (void)host::buildCursorVisualSpan(built.lines, capture.image.width(),
                                          capture.image.height(), capture.cursorX, capture.cursorY);
        (void)host::detectSelectionHighlight(capture.image, capture.cursorX, capture.cursorY);
        buildMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    // Bare Tesseract: the same settings, the same grey image, SetImage and Recognize only.
    tesseract::TessBaseAPI bare;
    platform::initTesseract(bare, platform::systemTessdataFolder(), QStringLiteral("eng"));
    const QImage grey = platform::imageForRecognition(capture.image);
    const auto bareRun = [&] {
        bare.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        bare.Recognize(nullptr);
        bare.Clear();
    };
    auto openMpRecognizer =
        std::make_shared<platform::TesseractTextRecognizer>(platform::TesseractOptions{false});
    openMpRecognizer->warmUp();

    // Interleaved, so that the machine's other load weighs on every figure alike. The OpenMP
    // runs come last: their idle workers keep spinning for a while and would slow the others.
    std::vector<double> captureMs, recognitionMs, bareMs, bareOpenMpMs, recognitionOpenMpMs;
    size_t recognisedLines = 0;
    const auto timeCapture = [&] {
        QElapsedTimer timer;
        timer.start();
        // Waiting in an event loop, not a polling one: a spinning main thread would take a
        // core from recognition.
        bool done = false;
        QVariantMap snapshot;
        QEventLoop loop;
        auto task = engine.captureSnapshot();
        auto continuation = task.then([&](QVariantMap result) {
            snapshot = std::move(result);
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        captureMs.push_back(timer.nsecsElapsed() / 1e6);
        recognisedLines = size_t(snapshot.value(QStringLiteral("lines")).toList().size());
    };
    const auto timeBare = [&] { bareMs.push_back(timedOnThread(1, true, bareRun)); };
    // Every other run in the opposite order, so a drift in the load favours neither side.
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            timeCapture();
            timeBare();
        } else {
            timeBare();
            timeCapture();
        }
        recognitionMs.push_back(
            timedOnThread(1, false, [&] { (void)recognizer->recognize(capture.image); }));
    }
    for (int i = 0; i < runs; ++i) {
        bareOpenMpMs.push_back(timedOnThread(1, false, bareRun));
        recognitionOpenMpMs.push_back(
            timedOnThread(1, false, [&] { (void)openMpRecognizer->recognize(capture.image); }));
    }

    const double total = median(captureMs);
    const double bareSingle = median(bareMs);
    std::printf("capture of a %dx%d window, %zu lines recognised, median of %d runs\n",
                capture.image.width(), capture.image.height(), recognisedLines, runs);
    std::printf("  model start-up (once per process)        %8.1f ms\n", startupMs);
    std::printf("  grab (pointer, screens, windows, image)  %8.1f ms\n", median(grabMs));
    std::printf("  recognition (recogniser, one thread)     %8.1f ms\n", median(recognitionMs));
    std::printf("  snapshot building (lines, span, selection)%7.1f ms\n", median(buildMs));
    std::printf("  captureSnapshot end to end               %8.1f ms\n", total);
    std::printf("  bare Tesseract, one thread               %8.1f ms\n", bareSingle);
    std::printf("  bare Tesseract, OpenMP threads           %8.1f ms\n", median(bareOpenMpMs));
    std::printf("  recognition with OpenMP threads          %8.1f ms\n",
                median(recognitionOpenMpMs));
    std::printf("  engine end to end over bare (one thread) %+7.1f %%\n",
                (total / bareSingle - 1) * 100);
    return 0;
}
