// Captures the same page of prose through both roads in one run: as a native Wayland window
// of a headless GNOME session, through the desktop's ScreenCast portal and PipeWire, and as an
// X11 window on an Xvfb display this benchmark starts, through the X display. Prints, for
// each road, the share of right words and right sentences and the median and p90 time from
// the trigger to the snapshot, the first capture's time apart (the screencast starting), and
// the Wayland road's time against the X11 road's.
// Run inside the Wayland session the tests use: tests/support/on_headless_mutter.sh env
// QT_QPA_PLATFORM=wayland build/bench/tarvelo_capture_wayland_bench [--probes N, default 36]
#include "bench/support/capture_runs.h"
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/screencast/portal_window_system.h"
#include "platform/window_capture/x11_window_system.h"
#include "tests/support/mutter_input.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <functional>
#include <xcb/xcb.h>

using namespace tarvelo;
using bench::quantile;
using bench::settle;

namespace {

const QSize kMonitor{1920, 1080};

// Both roads show this page, at the monitor's size from its top-left corner.
testing::ProsePage page() {
    testing::ProsePage page =
        testing::prosePage(QStringLiteral("DejaVu Sans"), 15, false, 2, testing::proseParagraphs());
    page.size = kMonitor;
    return page;
}

struct Road {
    const char* name;
    std::unique_ptr<host::CaptureEngine> engine;
    std::function<void(QPoint)> pointTo;
    double firstMs = 0;
    std::vector<double> ms = {};
    int words = 0;
    int sentences = 0;
};

void waitPainted(const testing::ProseWindow& window) {
    while (!window.painted || window.size() != kMonitor)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
}

// The child process: the page on the X display it was started on, until it is ended.
int showX11Page(QApplication& app) {
    testing::ProseWindow window(page());
    window.setGeometry(QRect(QPoint(0, 0), kMonitor));
    window.show();
    waitPainted(window);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

int argument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

// Answers the display's name once the server is up; empty when it did not start.
QString startXvfb(QProcess& xvfb) {
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    if (!xvfb.waitForReadyRead(10000))
        return {};
    return QStringLiteral(":") + QString::fromUtf8(xvfb.readLine()).trimmed();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--x11-page") == 0)
            return showX11Page(app);
    }
    if (QGuiApplication::platformName() != QLatin1String("wayland") ||
        qEnvironmentVariableIsEmpty("TARVELO_TEST_SCREENCAST_TOKEN")) {
        std::fprintf(stderr,
                     "run inside tests/support/on_headless_mutter.sh as a Wayland client\n");
        return 1;
    }
    const int probes = std::max(1, argument(argc, argv, "--probes", 36));

    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QProcess x11Page;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    x11Page.setProcessEnvironment(environment);
    x11Page.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--x11-page")});
    if (!x11Page.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the X11 page did not show\n");
        return 1;
    }

    testing::ProseWindow window(page());
    window.showFullScreen();
    waitPainted(window);

    testing::MutterInput input;
    if (!input.error().isEmpty()) {
        std::fprintf(stderr, "no pointer: %s\n", qPrintable(input.error()));
        return 1;
    }
    xcb_connection_t* x11 = xcb_connect(display.toUtf8().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11)).data->root;

    auto permission = std::make_shared<platform::ScreencastPermission>();
    permission->keep(qEnvironmentVariable("TARVELO_TEST_SCREENCAST_TOKEN"));
    // One pool for both, as the app has one: neither road waits on a cold recogniser.
    auto pool = host::RecognizerPool::tesseract();
    Road roads[] = {
        {"x11",
         std::make_unique<host::CaptureEngine>(platform::createX11WindowSystem(display.toUtf8()),
                                               pool),
         [&](QPoint point) {
             xcb_warp_pointer(x11, XCB_NONE, root, 0, 0, 0, 0, int16_t(point.x()),
                              int16_t(point.y()));
             free(xcb_get_input_focus_reply(x11, xcb_get_input_focus(x11), nullptr));
         }},
        {"wayland",
         std::make_unique<host::CaptureEngine>(platform::createPortalWindowSystem(permission),
                                               pool),
         [&](QPoint point) { input.moveTo(point); }},
    };

    const capture_core::CaptureCascade cascade;
    const auto& words = window.words();
    const size_t step = std::max<size_t>(1, words.size() / size_t(probes));
    // One capture each first, timed apart: the models load, and the portal starts its
    // screencast, which later captures find running.
    for (Road& road : roads) {
        road.pointTo(window.centreOnScreen(words.front()));
        settle();
        road.firstMs = bench::resolvedCaptureNow(*road.engine, cascade).milliseconds;
    }
    int probed = 0;
    for (size_t i = 0; i < words.size() && probed < probes; i += step, ++probed) {
        const auto& word = words[i];
        for (Road& road : roads) {
            road.pointTo(window.centreOnScreen(word));
            settle();
            const auto [result, milliseconds] = bench::resolvedCaptureNow(*road.engine, cascade);
            road.ms.push_back(milliseconds);
            const bool wordRight = result.word == word.word;
            const bool sentenceRight = result.sentence == word.sentence;
            road.words += wordRight;
            road.sentences += sentenceRight;
            if (!wordRight || !sentenceRight)
                std::printf("  %-7s miss: %s (wanted %s | %s)\n", road.name,
                            qPrintable(result.debugText()), qPrintable(word.word),
                            qPrintable(word.sentence));
        }
    }

    std::printf("%d probes of one two-column page of 15 px prose, 1920x1080\n", probed);
    for (const Road& road : roads)
        std::printf("  %-7s words %5.1f %%  sentences %5.1f %%  median %6.0f ms  p90 %6.0f ms\n",
                    road.name, 100.0 * road.words / probed, 100.0 * road.sentences / probed,
                    quantile(road.ms, 0.5), quantile(road.ms, 0.9));
    for (const Road& road : roads)
        std::printf("  %-7s first capture %6.0f ms\n", road.name, road.firstMs);
    std::printf("  wayland / x11 median time: %.2f\n",
                quantile(roads[1].ms, 0.5) / std::max(1.0, quantile(roads[0].ms, 0.5)));

    xcb_disconnect(x11);
    x11Page.kill();
    x11Page.waitForFinished();
    xvfb.terminate();
    xvfb.waitForFinished();
    return 0;
}
