/*
 * Runs captures from the trigger to the snapshot that reaches the UI side of the channel. The real
 * capture engine works on a fake window system and a fake text recognizer, its result returns to
 * the main thread, and the run adds the permission state and the clipboard before sending it to
 * the listener. Snapshots are sent only while somebody listens, so tests call listen() first
 * unless that is the point of the test. Time is a field that the tests move, which makes the
 * clipboard's age exact.
 */
#include "capture_native/host/capture/capture_engine/tests/fake_lines.h"
#include "capture_native/host/plugin/host_capture_run.h"
#include "engine/event_channel.h"
#include "platform/pasteboard/fake_pasteboard.h"
#include "platform/text_recognition/fake_text_recognizer.h"
#include "platform/window_capture/fake_window_system.h"
#include "plugin_fixture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

// Snapshots read as JSON in failure messages.
void PrintTo(const QVariantMap& map, std::ostream* out) {
    *out << QJsonDocument(QJsonObject::fromVariantMap(map))
                .toJson(QJsonDocument::Compact)
                .constData();
}

using namespace std::chrono_literals;
using namespace tarvelo;
using namespace tarvelo::host;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// The plug-in with the capture run attached, its engine over a fake display that shows one
// line of text under the pointer, a fake clipboard and a clock the test moves.
class HostCaptureRunTest : public host::testing::PluginFixture {
protected:
    HostCaptureRunTest() {
        // The window reaches from 100 to 900 across and from 100 to 500 down, so the pointer lies
        // inside it. The image has the window's size, matching the screen's scale of 1.0.
        windows->pointerAt = QPoint(300, 250);
        windows->screenList = {{7, QStringLiteral("Main"), QRect(0, 0, 1920, 1080), true, 1.0}};
        platform::WindowDescription editor;
        editor.id = 42;
        editor.frame = QRect(100, 100, 800, 400);
        editor.viewable = true;
        windows->windowList = std::vector<platform::WindowDescription>{editor};
        windows->image = QImage(800, 400, QImage::Format_RGB32);
        windows->image->fill(Qt::white);
        recognizer->setLines(
            {host::testing::evenLine(QStringLiteral("hello there"), 150, 130, 10, 20, 800, 400)});

        // The run is built on a reference to the plug-in, so the plug-in has to be started first.
        start();
        auto clipboard = std::make_unique<platform::FakePasteboard>();
        // Ownership moves on to the run and then to the plug-in. The plain pointers kept here are
        // good only while that run stays attached.
        pasteboard = clipboard.get();
        auto run = std::make_unique<HostCaptureRun>(
            *plugin,
            HostCaptureRun::Dependencies{std::make_unique<CaptureEngine>(windows, recognizer),
                                         std::move(clipboard), [this] { return now; }});
        captureRun = run.get();
        plugin->setCaptureRun(std::move(run));
        screenCapture->granted = true;
    }

    void listen() {
        subscription =
            engine::EventChannel(QStringLiteral("capture_native/snapshots"), *moduleEnd).listen();
        QObject::connect(subscription.get(), &engine::EventSubscription::event,
                         [this](const QVariant& event) { events << event.toMap(); });
        // Being subscribed on this side is not enough: a snapshot sent before the plug-in knows of
        // the listener would be dropped.
        ASSERT_TRUE(waitUntil([&] { return plugin->snapshots().hasListener(); }));
    }

    // Triggers over the channel, as the UI module would, and waits for the snapshot.
    QVariantMap captureOne() {
        // The reply to the trigger carries no value; the snapshot comes separately as an event.
        // Counting before the call tells the new one from earlier ones. If none comes, the empty
        // map returned fails the caller's comparison.
        const qsizetype before = events.size();
        const engine::MethodResult reply = call(QStringLiteral("triggerCapture"));
        EXPECT_TRUE(reply.isSuccess());
        EXPECT_FALSE(reply.value().isValid());
        if (!waitUntil([&] { return events.size() > before; }))
            return {};
        return events.last();
    }

    // Lets a capture that will not be sent finish on its worker and reach the main thread,
    // and the clipboard's poll timer tick at least once.
    void settle() {
        // Real time has to pass here, because nothing announces that a capture was dropped. The
        // tests' own clock stands still meanwhile.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static QVariantMap emptySnapshotWith(const QVariantMap& extra) {
        // What goes out when there is no engine result to show: no lines and the cursor in the
        // middle. The extra entries are those that differ from case to case.
        QVariantMap snapshot{
            {"lines", QVariantList()},
            {"cursor", QVariantMap{{"x", 0.5}, {"y", 0.5}}},
            {"screenName", QString()},
            {"recognitionLanguages", QVariantList()},
        };
        snapshot.insert(extra);
        return snapshot;
    }

    // Shared with the engine, so a test can still change the display and read the counters after
    // handing it over.
    std::shared_ptr<platform::FakeWindowSystem> windows =
        std::make_shared<platform::FakeWindowSystem>();
    std::shared_ptr<platform::FakeTextRecognizer> recognizer =
        std::make_shared<platform::FakeTextRecognizer>();
    std::chrono::steady_clock::time_point now{100h};
    platform::FakePasteboard* pasteboard = nullptr;
    HostCaptureRun* captureRun = nullptr;
    std::unique_ptr<engine::EventSubscription> subscription;
    QList<QVariantMap> events;
};

} // namespace

TEST_F(HostCaptureRunTest, TheEnginesSnapshotGoesOutWithPermissionAndFreshClipboard) {
    listen();
    pasteboard->copyText(QStringLiteral("copied words"));
    now += 1s;
    const QVariantMap snapshot = captureOne();
    EXPECT_EQ(snapshot.value("screenName"), QStringLiteral("Main"));
    ASSERT_EQ(snapshot.value("lines").toList().size(), 1);
    EXPECT_EQ(snapshot.value("lines").toList()[0].toMap().value("text"),
              QStringLiteral("hello there"));
    // The text was copied 1 s before the capture by the test's clock, which counts as fresh even
    // when the screen could be read.
    EXPECT_EQ(snapshot.value("screenRecordingEnabled"), true);
    EXPECT_FALSE(snapshot.contains("ocrError"));
    EXPECT_EQ(snapshot.value("clipboard"),
              (QVariantMap{{"text", QStringLiteral("copied words")}, {"fresh", true}}));
    EXPECT_TRUE(captureRun->loading().isShown());
    EXPECT_EQ(events.size(), 1);
}

TEST_F(HostCaptureRunTest, SkippedOrFailedCapturesSendTheEmptySnapshot) {
    // No copied text means that something other than text was put on the clipboard.
    struct Case {
        const char* name;
        bool permitted;
        bool recognizes; // false: the engine answers {"error": "noTextFound"}
        std::optional<QString> copied;
        std::chrono::milliseconds copiedAgo;
        QVariantMap added;
    };
    // How long a copy stays fresh depends on the permission. Without it, 7 s is still fresh and 11
    // s is not; with it, 7 s is already too old. A copy of empty text is treated like no text, and
    // the snapshot then has no clipboard entry.
    const Case cases[] = {
        {"no permission, nothing copied",
         false,
         true,
         std::nullopt,
         0ms,
         {{"screenRecordingEnabled", false}}},
        {"no permission, copied 7 s ago",
         false,
         true,
         QStringLiteral("a phrase"),
         7000ms,
         {{"screenRecordingEnabled", false},
          {"clipboard", QVariantMap{{"text", QStringLiteral("a phrase")}, {"fresh", true}}}}},
        {"no permission, copied 11 s ago",
         false,
         true,
         QStringLiteral("a phrase"),
         11000ms,
         {{"screenRecordingEnabled", false},
          {"clipboard", QVariantMap{{"text", QStringLiteral("a phrase")}, {"fresh", false}}}}},
        {"no text found, copied 7 s ago",
         true,
         false,
         QStringLiteral("a phrase"),
         7000ms,
         {{"screenRecordingEnabled", true},
          {"ocrError", QStringLiteral("noTextFound")},
          {"clipboard", QVariantMap{{"text", QStringLiteral("a phrase")}, {"fresh", false}}}}},
        {"empty text copied", false, true, QString(), 0ms, {{"screenRecordingEnabled", false}}},
    };
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screenCapture->granted = c.permitted;
        recognizer->setLines(c.recognizes
                                 ? std::vector<platform::SymbolLine>{host::testing::evenLine(
                                       QStringLiteral("hello there"), 150, 130, 10, 20, 800, 400)}
                                 : std::vector<platform::SymbolLine>{});
        // The fake clipboard lives through the whole loop, so a case without text has to replace
        // what the case before it copied.
        if (c.copied)
            pasteboard->copyText(*c.copied);
        else
            pasteboard->copyOther();
        now += 1h; // lets the last case's copy age out
        // Hidden, and the counters read, before each capture, so that the checks below measure
        // this case alone.
        captureRun->loading().hide();
        const int recognitions = recognizer->calls();
        const int grabs = windows->grabs();
        // The copy is seen by the clipboard's poll timer before the clock moves on.
        settle();
        now += c.copiedAgo;

        EXPECT_EQ(captureOne(), emptySnapshotWith(c.added));
        // Without permission the screen is not touched: no window is grabbed, nothing is
        // recognized and no indicator appears.
        EXPECT_EQ(recognizer->calls() - recognitions, c.permitted ? 1 : 0);
        EXPECT_EQ(windows->grabs() - grabs, c.permitted ? 1 : 0);
        EXPECT_EQ(captureRun->loading().isShown(), c.permitted);
    }
}

TEST_F(HostCaptureRunTest, TheEnginesErrorCodeComesAsOcrError) {
    listen();
    // With no window to grab, the engine fails before it has an image, and the indicator depends
    // on that image.
    windows->windowList = std::vector<platform::WindowDescription>{};
    EXPECT_EQ(captureOne().value("ocrError"), QStringLiteral("windowUnavailable"));
    EXPECT_FALSE(captureRun->loading().isShown()) << "no image was taken";
}

TEST_F(HostCaptureRunTest, ANewerTriggerOvertakesTheCaptureBeforeIt) {
    listen();
    // The first capture's image arrives after the second trigger, which has no permission
    // and so shows no indicator of its own.
    captureRun->triggerCapture();
    // The event loop has not turned since the first trigger, so that capture's image cannot have
    // reached the main thread yet.
    screenCapture->granted = false;
    captureRun->triggerCapture();
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    // The overtaken capture still goes through recognition once. Waiting for that, and then
    // settling, gives its late result the chance to be sent by mistake.
    ASSERT_TRUE(waitUntil([&] { return recognizer->calls() == 1; }));
    settle();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("screenRecordingEnabled"), false);
    EXPECT_FALSE(captureRun->loading().isShown());

    // Both permitted: still one snapshot, the second's. The overtaken capture skips its
    // recognition when it had not started yet.
    screenCapture->granted = true;
    events.clear();
    captureRun->triggerCapture();
    captureRun->triggerCapture();
    // One recognition is left over from the first half. This pair adds one or two, depending on
    // whether the overtaken capture had already started its own, so only the lower bound of 2 is
    // certain.
    ASSERT_TRUE(waitUntil([&] { return recognizer->calls() >= 2 && !events.isEmpty(); }));
    settle();
    EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("lines").toList().size(), 1);
}

TEST_F(HostCaptureRunTest, WithoutAListenerNothingIsSentAndLaterCapturesAreUnaffected) {
    captureRun->triggerCapture();
    // The capture runs in full even though nobody listens; only its snapshot is dropped, and it is
    // not kept for a later listener.
    ASSERT_TRUE(waitUntil([&] { return recognizer->calls() == 1; }));
    settle();

    listen();
    EXPECT_EQ(captureOne().value("lines").toList().size(), 1);
    settle();
    EXPECT_EQ(events.size(), 1) << "the capture made while nobody listened stays dropped";

    subscription->cancel();
    ASSERT_TRUE(waitUntil([&] { return !plugin->snapshots().hasListener(); }));
    captureRun->triggerCapture();
    // The third recognition: one before anyone listened, one from captureOne() and this one after
    // the subscription ended.
    ASSERT_TRUE(waitUntil([&] { return recognizer->calls() == 3; }));
    settle();
    EXPECT_EQ(events.size(), 1);
}

TEST_F(HostCaptureRunTest, ACaptureOutlivedByItsRunEndsQuietly) {
    listen();
    captureRun->triggerCapture();
    // The run is taken away while its capture may still be on the worker. Settling lets that work
    // finish and come back to the main thread, where it must find the run gone and send nothing.
    plugin->setCaptureRun(nullptr);
    captureRun = nullptr;
    settle();
    EXPECT_TRUE(events.isEmpty());
}
