/*
 * Tests the capture engine against a fake window system and fake recognisers, so no display or
 * real text recognition is involved. Rig sets up a capture that succeeds, and the tests change one
 * part of it and compare the snapshot, the error code or the number of grabs. RecordingRecognizer
 * checks the order of image callback and recognition, while HeldRecognizer blocks recognition so
 * that captures overlap in a known way.
 */
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/own_windows/own_windows.h"
#include "fake_lines.h"
#include "platform/text_recognition/fake_text_recognizer.h"
#include "platform/window_capture/fake_window_system.h"
#include "tests/support/async_wait.h"

#include <QPainter>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace tarvelo::host;
using namespace tarvelo::platform;
using tarvelo::testing::awaitTask;

namespace {

// Tells whether the image callback ran before recognition started.
class RecordingRecognizer : public FakeTextRecognizer {
public:
    std::atomic<int>* imageCallbacks = nullptr;
    // Stays -1 if recognition never starts, which tells that case from a recognition that saw no
    // callback.
    std::atomic<int> callbacksSeenAtRecognition{-1};

    // Reads through `imageCallbacks`, which must be set before the first recognition; Rig does so
    // in its constructor.
    std::optional<InkLines> recognizeInk(const QImage& image, TextLayout layout) override {
        callbacksSeenAtRecognition = imageCallbacks->load();
        return FakeTextRecognizer::recognizeInk(image, layout);
    }
};

// An engine over fakes: the pointer over a window of one line on a second screen.
struct Rig {
    Rig() {
        // Screen position (2220, 250). With the window's corner at (2020, 100), this is (200, 150)
        // in the window's image.
        windows->pointerAt = QPoint(1920 + 300, 250);
        windows->screenList = {{7, QStringLiteral("Left"), QRect(0, 0, 1920, 1080), true, 1.0},
                               {8, QStringLiteral("Right"), QRect(1920, 0, 1600, 900), false, 2.0}};
        WindowDescription editor;
        editor.id = 42;
        editor.frame = QRect(1920 + 100, 100, 800, 400);
        editor.viewable = true;
        windows->windowList = std::vector<WindowDescription>{editor};
        // The same size as the window's frame, so one image pixel is one screen pixel here.
        windows->image = QImage(800, 400, QImage::Format_RGB32);
        windows->image->fill(Qt::white);
        recognizer->imageCallbacks = &imageCallbacks;
        recognizer->setLines({tarvelo::host::testing::evenLine(QStringLiteral("hello there"), 150,
                                                               130, 10, 20, 800, 400)});
    }

    // A capture that does not finish in time gives a map with "timeout", which matches neither a
    // snapshot nor an expected error. The callback runs off the main thread, hence the atomic
    // members it writes.
    QVariantMap capture() {
        return awaitTask(engine.captureSnapshot([this] {
                   ++imageCallbacks;
                   callbackOnMainThread = QThread::currentThread() == qApp->thread();
               }))
            .value_or(QVariantMap{{"timeout", true}});
    }

    std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
    std::shared_ptr<RecordingRecognizer> recognizer = std::make_shared<RecordingRecognizer>();
    // Declared after `windows` and `recognizer`, because members are initialised in order and the
    // engine is built from both.
    CaptureEngine engine{windows, recognizer};
    std::atomic<int> imageCallbacks{0};
    std::atomic<bool> callbackOnMainThread{true};
};

} // namespace

// The y of the cursor counts from the bottom of the window: (400 - 150) / 400 = 0.625. The last
// check shows that the image callback had run once by the time recognition began.
TEST(CaptureEngine, CapturesTheWindowUnderThePointerOnAWorker) {
    Rig rig;
    const QVariantMap snapshot = rig.capture();
    EXPECT_EQ(snapshot.value("screenName"), QStringLiteral("Right"));
    // Pointer 200 px into the 800 px wide window, 150 px down its 400 px.
    EXPECT_EQ(snapshot.value("cursor"), (QVariantMap{{"x", 0.25}, {"y", 0.625}}));
    const QVariantList lines = snapshot.value("lines").toList();
    ASSERT_EQ(lines.size(), 1);
    // Backing scale 2: 20 px of text are 10 pt.
    EXPECT_NEAR(lines[0].toMap().value("estimatedTextHeight").toMap().value("pt").toDouble(), 10,
                1e-9);
    EXPECT_EQ(rig.imageCallbacks, 1);
    EXPECT_FALSE(rig.callbackOnMainThread);
    EXPECT_EQ(rig.recognizer->callbacksSeenAtRecognition, 1);
}

// The maps are compared whole, so a failure must carry its code and nothing else. Failures up to
// the grab expect no image callback; the two from recognition come after the image exists and
// expect one.
TEST(CaptureEngine, FailuresAnswerTheirCodeAndTheCallbackOnlyFollowsAnImage) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        QString code;
        int imageCallbacks;
    };
    const Case cases[] = {
        {"display unreachable", [](auto& t) { t.windows->pointerAt.reset(); }, "screenUnavailable",
         0},
        {"pointer in a gap, no primary",
         [](auto& t) {
             // Beyond the right screen, which ends at x 3520. The primary mark is cleared as well,
             // so that no screen qualifies either by position or as the primary one.
             t.windows->pointerAt = QPoint(5000, 10);
             t.windows->screenList[0].primary = false;
         },
         "screenUnavailable", 0},
        {"screen without a number", [](auto& t) { t.windows->screenList[1].displayId.reset(); },
         "displayIdentifierUnavailable", 0},
        {"window list unreadable", [](auto& t) { t.windows->windowList.reset(); }, "captureFailed",
         0},
        {"no window there", [](auto& t) { t.windows->pointerAt = QPoint(1920 + 50, 50); },
         "windowUnavailable", 0},
        {"grab refused", [](auto& t) { t.windows->image.reset(); }, "captureFailed", 0},
        {"recognition failed", [](auto& t) { t.recognizer->setFails(true); }, "ocrFailed", 1},
        {"nothing recognised", [](auto& t) { t.recognizer->setLines({}); }, "noTextFound", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that neither a changed fake nor the callback count carries
        // over.
        Rig rig;
        c.arrange(rig);
        EXPECT_EQ(rig.capture(), (QVariantMap{{"error", c.code}}));
        EXPECT_EQ(rig.imageCallbacks, c.imageCallbacks);
    }
}

TEST(CaptureEngine, OwnWindowsAreNeverCaptured) {
    Rig rig;
    registerOwnWindow(42);
    EXPECT_EQ(rig.capture(), (QVariantMap{{"error", QStringLiteral("windowUnavailable")}}));
    // The registration lives outside the rig and has to be undone here. The checks before it are
    // non-fatal, so this line is reached even when they fail.
    unregisterOwnWindow(42);
    EXPECT_TRUE(rig.capture().contains("lines"));
    // One grab for two captures: the refused one never took an image.
    EXPECT_EQ(rig.windows->grabs(), 1);
}

// The window above starts at x 2420, 400 px into the target, and reaches past its top, right and
// bottom edges. Clipped to the 800 by 400 image, it covers (400, 0, 400, 400).
TEST(CaptureEngine, WindowsAboveTheTargetArePaintedOverUnlessItsOwnPixmapWasTaken) {
    struct Case {
        const char* name;
        bool coverViewable;
        bool unobscured;
        std::vector<QRect> covered;
    };
    const Case cases[] = {
        {"from the screen", true, false, {QRect(400, 0, 400, 400)}},
        {"from its own pixmap", true, true, {}},
        {"the window above is hidden", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Dark text of the window above, over the right half of the target's image.
        QPainter(&*rig.windows->image).fillRect(QRect(450, 50, 300, 300), Qt::black);
        WindowDescription cover;
        cover.id = 7;
        cover.frame = QRect(1920 + 500, 50, 600, 500);
        cover.viewable = c.coverViewable;
        // The front of the list is the top of the window stack. The pointer at x 2220 is left of
        // this window, so the target stays the same.
        rig.windows->windowList->insert(rig.windows->windowList->begin(), cover);
        rig.windows->unobscured = c.unobscured;
        const auto context = std::get<CursorScreenContext>(rig.engine.locateCursorScreen());
        const auto captured = rig.engine.captureWindowUnderCursor(context);
        ASSERT_TRUE(std::holds_alternative<WindowCapture>(captured));
        const WindowCapture& window = std::get<WindowCapture>(captured);
        EXPECT_EQ(window.covered, c.covered);
        // The pixel lies inside both the black square and the covered part, so it turns white only
        // if that part was painted over.
        EXPECT_EQ(window.image.pixel(600, 200),
                  c.covered.empty() ? QColor(Qt::black).rgb() : QColor(Qt::white).rgb());
    }
}

// The context is taken while the right screen still exists and goes stale when the screen is
// removed. The capture has to notice this by itself, before it grabs anything.
TEST(CaptureEngine, AScreenGoneBeforeTheCaptureIsReported) {
    Rig rig;
    const CursorScreenContext context =
        std::get<CursorScreenContext>(rig.engine.locateCursorScreen());
    EXPECT_EQ(context.displayID, 8u);
    rig.windows->screenList.pop_back();
    const auto captured = rig.engine.captureWindowUnderCursor(context);
    ASSERT_TRUE(std::holds_alternative<QString>(captured));
    EXPECT_EQ(std::get<QString>(captured), QStringLiteral("shareableDisplayUnavailable"));
    EXPECT_EQ(rig.windows->grabs(), 0);
}

namespace {

// Holds every recognition until released; counts them.
class HeldRecognizer : public FakeTextRecognizer {
public:
    // Waiting gives up the mutex, so other recognitions can enter and be counted meanwhile. The
    // base class is called after the lock is dropped.
    std::optional<InkLines> recognizeInk(const QImage& image, TextLayout layout) override {
        {
            std::unique_lock lock(_mutex);
            ++_started;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _released; });
        }
        return FakeTextRecognizer::recognizeInk(image, layout);
    }
    // Returns false after ten seconds, so a recognition that never starts fails the test rather
    // than hanging it.
    bool waitForStarted(int count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _started >= count; });
    }
    int started() {
        std::lock_guard lock(_mutex);
        return _started;
    }
    // Lasts for good: recognitions that start later pass straight through.
    void release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _started = 0;
    bool _released = false;
};

} // namespace

TEST(CaptureEngine, ANewerCaptureSkipsTheStripsAnOvertakenOneHasNotStarted) {
    Rig rig;
    // Eight rows of text around the pointer (200, 150 in the image): two strips.
    QPainter painter(&*rig.windows->image);
    // Row 4 fills y 140 to 151, so the pointer at y 150 rests on a row with others above and below
    // it.
    for (int i = 0; i < 8; ++i)
        painter.fillRect(20, 60 + 20 * i, 760, 12, Qt::black);
    // Painting must end before the engine reads the image.
    painter.end();
    auto first = std::make_shared<HeldRecognizer>();
    auto second = std::make_shared<HeldRecognizer>();
    // A line tall enough to stay a line in a strip's share of the window.
    for (const auto& recognizer : {first, second})
        recognizer->setLines({tarvelo::host::testing::evenLine(QStringLiteral("hello there"), 150,
                                                               130, 10, 100, 800, 400)});
    const CaptureEngine engine(rig.windows,
                               std::make_shared<RecognizerPool>(
                                   std::vector<std::shared_ptr<TextRecognizer>>{first, second}));

    QCoro::Task<QVariantMap> overtaken = engine.captureSnapshot();
    // Both strips of the first capture must hold a recogniser before the next capture begins;
    // otherwise its strips could start instead of waiting.
    ASSERT_TRUE(first->waitForStarted(1) && second->waitForStarted(1));
    // Both recognisers busy: the next capture's strips wait, and a third overtakes it.
    QCoro::Task<QVariantMap> waiting = engine.captureSnapshot();
    // Begun before the release, so the second capture is overtaken while its strips are still
    // queued.
    QCoro::Task<QVariantMap> newest = engine.captureSnapshot();
    first->release();
    second->release();

    const auto newestSnapshot = awaitTask(std::move(newest));
    ASSERT_TRUE(newestSnapshot);
    EXPECT_TRUE(newestSnapshot->contains("lines"));
    EXPECT_EQ(awaitTask(std::move(waiting)), (QVariantMap{{"error", QStringLiteral("ocrFailed")}}));
    // The strips already running finish; only the newest capture's strips follow them.
    EXPECT_TRUE(awaitTask(std::move(overtaken)));
    // Two strips of the first capture and two of the newest; the one between them adds none and
    // answers "ocrFailed".
    EXPECT_EQ(first->started() + second->started(), 4);
}
