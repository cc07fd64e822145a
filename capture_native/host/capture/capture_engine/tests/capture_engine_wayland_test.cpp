/*
 * Runs the real capture path on a Wayland desktop: the screencast portal supplies the pixels and
 * Tesseract reads them. The fixture shows known text full screen, and captureAt moves the pointer
 * to a word and takes a snapshot. The permission object is shared between the test and the window
 * system, so the test can put a token in before the capture and look at it afterwards. The test
 * needs TARVELO_TEST_SCREENCAST_TOKEN in the environment.
 */
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "platform/screencast/portal_window_system.h"
#include "tests/support/async_wait.h"
#include "tests/support/mutter_input.h"
#include "tests/support/text_window.h"

#include <QScreen>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::platform::ScreencastPermission;
using tarvelo::testing::awaitTask;
using tarvelo::testing::MutterInput;
using tarvelo::testing::TextWindow;
using tarvelo::testing::waitUntil;

namespace {

const QStringList& paragraph = tarvelo::testing::kSampleLines;

// Gives the first line that contains `text`, or an empty map when there is none.
QVariantMap lineWith(const QVariantMap& snapshot, const QString& text) {
    for (const QVariant& line : snapshot.value("lines").toList()) {
        if (line.toMap().value("text").toString().contains(text))
            return line.toMap();
    }
    return {};
}

// A native Wayland window of known text, full screen so that its pixels are the monitor's,
// read through the desktop's ScreenCast portal with the permission given in advance.
class CaptureEngineWayland : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("TARVELO_TEST_SCREENCAST_TOKEN"));
        // Has to come before the first capture, which relies on the permission held here.
        permission->keep(qEnvironmentVariable("TARVELO_TEST_SCREENCAST_TOKEN"));
        ASSERT_TRUE(pointer.error().isEmpty()) << pointer.error().toStdString();
        window.showFullScreen();
        // A paint alone is not enough, as the window may be painted once before it has grown to
        // the screen's size.
        ASSERT_TRUE(
            waitUntil([&] { return window.painted && window.size() == window.screen()->size(); }));
        tarvelo::testing::drainEvents();
    }

    QVariantMap captureAt(int line, const QString& word) {
        // Window coordinates go in without mapping, which holds only because the window fills the
        // screen.
        EXPECT_TRUE(pointer.moveTo(window.wordRect(line, word).center()))
            << pointer.error().toStdString();
        // As a person rests the pointer before the key: the compositor sends the move with a
        // frame of its own, a little later under load.
        QThread::msleep(400);
        // A timeout gives an empty map. It has no "error" either, so it is the later text
        // comparisons that fail.
        return awaitTask(engine.captureSnapshot([this] { ++imageCallbacks; }),
                         std::chrono::seconds(30))
            .value_or(QVariantMap());
    }

    // Declared before `engine`, whose initialiser passes it on.
    std::shared_ptr<ScreencastPermission> permission = std::make_shared<ScreencastPermission>();
    MutterInput pointer;
    TextWindow window{paragraph, 22};
    CaptureEngine engine{tarvelo::platform::createPortalWindowSystem(permission),
                         RecognizerPool::tesseract()};
    std::atomic<int> imageCallbacks{0};
};

} // namespace

// Both cases run in one test on the same engine and permission, since the second is about
// capturing again with the token kept from the first. The callback count therefore grows over the
// cases.
TEST_F(CaptureEngineWayland, TheWordAndSentenceUnderThePointerEachTime) {
    const struct Case {
        const char* name;
        int line;
        QString word;
    } cases[] = {
        {"a word late in the last line", 2, QStringLiteral("pointer")},
        {"a word early in the middle line, restored with the token kept", 1, QStringLiteral("new")},
    };
    int captures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap snapshot = captureAt(c.line, c.word);
        ASSERT_FALSE(snapshot.contains("error"))
            << snapshot.value("error").toString().toStdString();
        EXPECT_EQ(imageCallbacks, ++captures);
        // The token the portal answered is kept for the next capture.
        EXPECT_FALSE(permission->restoreToken().isEmpty());
        EXPECT_FALSE(permission->refused());

        const QVariantMap line = lineWith(snapshot, c.word);
        EXPECT_EQ(line.value("text"), paragraph[c.line]);
        const QVariantMap span = snapshot.value("cursorVisualSpan").toMap();
        EXPECT_EQ(span.value("text"), paragraph.join('\n'));
        const QVariantMap anchor = span.value("anchor").toMap();
        // The anchor's line index must point at this same line within the snapshot's own list.
        EXPECT_EQ(anchor.value("lineIndex").toLongLong(),
                  snapshot.value("lines").toList().indexOf(line));
        const qint64 start = paragraph[c.line].indexOf(c.word);
        const qint64 offset = anchor.value("utf16Offset").toLongLong();
        // Any offset within the word will do, because which letter lies under its centre depends
        // on the font.
        EXPECT_GE(offset, start);
        EXPECT_LT(offset, start + c.word.size());
    }
}
