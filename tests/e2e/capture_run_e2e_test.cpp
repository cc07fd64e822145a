/*
 * Captures words from a text window on the real display, with the host's plug-in and the UI
 * module's client running in one process. A capture starts as a "triggerCapture" call on the
 * engine's messenger, and its result comes back separately through the client's capture stream,
 * where the fixture collects it. SetUp() has to allow screen capture and see the host gain a
 * listener before captureAt() is used. All of this runs on the main thread's event loop, so waits
 * must keep that loop going.
 */
#include "capture_native/host/capture/journal/capture_journal.h"
#include "capture_native/host/plugin/capture_native_plugin.h"
#include "capture_native/host/plugin/host_capture_run.h"
#include "capture_native/ui/capture_native.h"
#include "capture_native/ui/method_channel_capture_native.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "platform/appearance/desktop_appearance.h"
#include "platform/file_dialog/fake_save_dialog.h"
#include "platform/file_reveal/fake_file_revealer.h"
#include "platform/hot_keys/fake_hot_key_controller.h"
#include "platform/notification_center/notification_center.h"
#include "platform/screen_capture/x11_screen_capture_access.h"
#include "platform/url_opener/fake_url_opener.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tests/support/async_wait.h"
#include "tests/support/text_window.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tarvelo;
using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;
using tarvelo::testing::TextWindow;
using tarvelo::testing::waitUntil;

namespace {

// Tests address these rows by index, as in wordCentre(2, "shortcut"). Each row is one complete
// sentence, so a row can be compared with the captured sentence directly.
const QStringList paragraph{
    QStringLiteral("Reading a page of text on the screen is easy."),
    QStringLiteral("Learning new words every day keeps the mind sharp."),
    QStringLiteral("Press the shortcut while the pointer rests on a word."),
};

// The host's capture plug-in with its capture run over the real display, Tesseract and the
// clipboard, and the UI module's plug-in client, joined by the engine's channels.
class CaptureRoad : public ::testing::Test {
protected:
    CaptureRoad() {
        host::CaptureNativePlugin::Dependencies services;
        // The screen capture access is built on a reference to these defaults. Moving the pointer
        // into `services` afterwards leaves the object at its address, so the reference stays
        // good.
        auto defaults = std::make_unique<platform::MemoryUserDefaults>();
        services.screenCapture = std::make_unique<platform::X11ScreenCaptureAccess>(*defaults);
        services.defaults = std::move(defaults);
        services.notifications = &notifications;
        // No connection was opened under this name, which gives a disconnected QDBusConnection and
        // keeps the desktop's session bus out of the test.
        services.appearance = std::make_unique<platform::DesktopAppearance>(
            QDBusConnection(QStringLiteral("no bus")));
        services.saveDialog = std::make_unique<platform::FakeSaveDialog>();
        services.fileRevealer = std::make_unique<platform::FakeFileRevealer>();
        // The test display is shared: no global grabs.
        services.hotKeys = std::make_unique<platform::FakeHotKeyController>();
        services.journal =
            std::make_unique<host::CaptureJournal>(folder.filePath(QStringLiteral("journal")));
        auto plugin = std::make_unique<host::CaptureNativePlugin>(std::move(services));
        // The engine takes ownership a few lines below, so this plain pointer is valid only while
        // the engine keeps the plug-in.
        hostPlugin = plugin.get();
        // The run needs a reference to the plug-in, so it can only be set once the plug-in exists.
        plugin->setCaptureRun(
            std::make_unique<host::HostCaptureRun>(*plugin, host::desktopCaptureRunDependencies()));
        engine.plugins().registerPlugin(std::move(plugin));

        // The instance is shared by the whole process, so each test installs one that uses its own
        // engine's messenger.
        capture_native::CaptureNativePlatform::setInstance(
            std::make_unique<capture_native::MethodChannelCaptureNative>(engine.messenger()));
        native = std::make_unique<capture_native::CaptureNative>();
    }

    void SetUp() override {
        // As onboarding would: the user allows screen capture.
        ASSERT_EQ(awaitTask(native->requestScreenRecordingPermission()), true);
        captures = native->captures();
        QObject::connect(captures.get(), &capture_native::CaptureStream::capture,
                         [this](const capture_core::CaptureResult& result) { results << result; });
        QObject::connect(captures.get(), &capture_native::CaptureStream::failed,
                         [this](const QString& error) { failures << error; });
        // Subscribing crosses the channel, so the host learns of it later. Waiting here keeps the
        // first trigger from being sent before the host has a listener for its snapshots.
        ASSERT_TRUE(waitUntil([&] { return hostPlugin->snapshots().hasListener(); }));

        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.painted; }));
        drainEvents();
    }

    // Puts the pointer at `point`, sends "triggerCapture" as the UI module would, and waits
    // for the capture result the module's client makes of the host's snapshot.
    std::optional<capture_core::CaptureResult> captureAt(QPoint point) {
        QCursor::setPos(point);
        // The engine asks for the pointer on a connection of its own: the warp must be done.
        EXPECT_TRUE(waitUntil([&] { return QCursor::pos() == point; }));
        drainEvents();
        // Counted before the trigger, so an earlier result cannot pass for this one: on a second
        // capture `before` is 1 and the wait ends at 2.
        const qsizetype before = results.size();
        engine::MethodChannel channel(QStringLiteral("capture_native"), engine.messenger());
        // The reply is checked only for success; the captured word is taken from the stream's
        // results.
        const std::optional<engine::MethodResult> reply =
            awaitTask(channel.invokeMethod(QStringLiteral("triggerCapture")));
        EXPECT_TRUE(reply && reply->isSuccess());
        // Recognising the window takes Tesseract a while.
        if (!waitUntil([&] { return results.size() > before || !failures.isEmpty(); },
                       std::chrono::seconds(30)))
            return std::nullopt;
        // `failures` is never cleared, so one failure also ends the wait of later captures in the
        // same test and fails them here.
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
        return results.size() > before ? std::optional(results.last()) : std::nullopt;
    }

    // The order of these members matters, as they are destroyed from last to first: the engine
    // with its plug-in goes before `notifications`, which the plug-in points to, and before the
    // folder that holds the journal.
    QTemporaryDir folder;
    platform::NotificationCenter notifications;
    engine::Engine engine{std::make_unique<platform::FakeUrlOpener>()};
    host::CaptureNativePlugin* hostPlugin = nullptr;
    std::unique_ptr<capture_native::CaptureNative> native;
    std::unique_ptr<capture_native::CaptureStream> captures;
    QList<capture_core::CaptureResult> results;
    QStringList failures;
    TextWindow window{paragraph};
};

} // namespace

TEST_F(CaptureRoad, TheWordUnderThePointerReachesTheModule) {
    const std::optional<capture_core::CaptureResult> first =
        captureAt(window.wordCentre(2, QStringLiteral("shortcut")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->word, QStringLiteral("shortcut")) << first->debugText().toStdString();
    EXPECT_EQ(first->source, capture_core::CaptureContextSource::ocr);
    EXPECT_EQ(first->detectedLanguage, QStringLiteral("en"));
    ASSERT_TRUE(first->sentence);
    // Part of the row is enough here; the next test asks for the whole sentence.
    EXPECT_TRUE(paragraph[2].contains(*first->sentence)) << first->debugText().toStdString();

    // Another word on another line: the next capture is its own.
    const std::optional<capture_core::CaptureResult> second =
        captureAt(window.wordCentre(1, QStringLiteral("every")));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->word, QStringLiteral("every")) << second->debugText().toStdString();
    // Two triggers must give exactly two results, so a capture reported twice fails.
    EXPECT_EQ(results.size(), 2);
}

TEST_F(CaptureRoad, TheSentenceIsTheWindowsSentence) {
    const std::optional<capture_core::CaptureResult> result =
        captureAt(window.wordCentre(2, QStringLiteral("shortcut")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->word, QStringLiteral("shortcut")) << result->debugText().toStdString();
    // `sentence` is an optional: an unset one compares unequal to the text, so it needs no check
    // of its own.
    EXPECT_EQ(result->sentence, paragraph[2]) << result->debugText().toStdString();
}

// Another application holds the clipboard and never answers for it: every capture still
// comes back, one after another, and the main thread never waits for that application.
TEST_F(CaptureRoad, AClipboardOwnerThatNeverAnswersHoldsNeitherTheCaptureNorTheMainThread) {
    QProcess owner;
    owner.start(QStringLiteral(CLIPBOARD_SILENT_OWNER), {});
    ASSERT_TRUE(owner.waitForStarted());
    // A started process is not enough: captures begin only after the owner has printed its first
    // line.
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }, std::chrono::seconds(10)));

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    // The timer fires on the main thread, so a blocked thread shows as a long gap between ticks. A
    // block of 800 ms gives a gap of at least 800 instead of about 20, well over the limit of 500
    // below.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticks.start(20);
    // Neighbouring entries differ, so the pointer moves to another row each time and a repeat of
    // the previous result would fail the word check.
    for (const QString& word :
         {QStringLiteral("shortcut"), QStringLiteral("every"), QStringLiteral("shortcut")}) {
        SCOPED_TRACE(word.toStdString());
        // "every" stands in row 1 of the paragraph and "shortcut" in row 2.
        const int line = word == QLatin1String("every") ? 1 : 2;
        const std::optional<capture_core::CaptureResult> result =
            captureAt(window.wordCentre(line, word));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->word, word);
    }
    ticks.stop();
    EXPECT_LT(longestGap, 500) << "the main thread waited for the clipboard's owner";

    // Closing its input is the owner's cue to quit, and it gets five seconds to do so.
    owner.closeWriteChannel();
    EXPECT_TRUE(owner.waitForFinished(5000));
}
