#include "platform/pasteboard/clipboard_pasteboard.h"
#include "platform/pasteboard/pasteboard_monitor.h"
#include "tests/support/async_wait.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

using tarvelo::platform::ClipboardPasteboard;
using tarvelo::platform::PasteboardMonitor;
using tarvelo::platform::PasteboardText;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

// A change after `before` was seen, and the newest change is read.
static bool settledAfter(const ClipboardPasteboard& pasteboard, qint64 before) {
    return pasteboard.contentCount() > before &&
           pasteboard.contentCount() == pasteboard.changeCount();
}

TEST(ClipboardPasteboard, CountsClipboardChangesAndReadsItsPlainText) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardPasteboard pasteboard;
    PasteboardMonitor monitor(pasteboard);

    qint64 before = pasteboard.changeCount();
    clipboard->setText(QStringLiteral("serendipity"), QClipboard::Clipboard);
    ASSERT_TRUE(waitUntil([&] { return settledAfter(pasteboard, before); }));
    EXPECT_TRUE(pasteboard.hasPlainText());
    EXPECT_EQ(monitor.currentText(), (PasteboardText{QStringLiteral("serendipity"), true}));

    // The primary selection is not the clipboard.
    if (clipboard->supportsSelection()) {
        before = pasteboard.changeCount();
        clipboard->setText(QStringLiteral("selected"), QClipboard::Selection);
        drainEvents();
        EXPECT_EQ(pasteboard.changeCount(), before);
        EXPECT_EQ(pasteboard.plainText(), QStringLiteral("serendipity"));
    }

    before = pasteboard.changeCount();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard->setImage(image, QClipboard::Clipboard);
    ASSERT_TRUE(waitUntil([&] { return settledAfter(pasteboard, before); }));
    EXPECT_FALSE(pasteboard.hasPlainText());
    EXPECT_EQ(pasteboard.plainText(), std::nullopt);
}

TEST(ClipboardPasteboard, SeesWhatAnotherApplicationCopies) {
    ClipboardPasteboard pasteboard;
    PasteboardMonitor monitor(pasteboard);

    QProcess owner;
    owner.start(QStringLiteral(CLIPBOARD_OWNER), {QStringLiteral("copied elsewhere")});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(waitUntil([&] {
        return monitor.currentText() == PasteboardText{QStringLiteral("copied elsewhere"), true};
    }));

    owner.closeWriteChannel();
    EXPECT_TRUE(owner.waitForFinished(5000));
}

// The clipboard's owner never answers: the watch and a capture's read of the clipboard go on
// without the main thread waiting, the text counts as none, and the next copy is seen again.
TEST(ClipboardPasteboard, AnOwnerThatNeverAnswersNeverHoldsTheMainThread) {
    using namespace std::chrono_literals;
    ClipboardPasteboard pasteboard;
    PasteboardMonitor monitor(pasteboard);
    monitor.start();
    const qint64 before = pasteboard.changeCount();

    QProcess owner;
    owner.start(QStringLiteral(CLIPBOARD_SILENT_OWNER), {});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));

    // A tick every 20 ms, and a capture's look at the clipboard at each: the longest gap
    // between ticks is how long the main thread was held.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const PasteboardText text = monitor.currentText();
        EXPECT_FALSE(text.fresh);
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticks.start(20);
    EXPECT_TRUE(waitUntil([&] { return pasteboard.contentCount() == pasteboard.changeCount(); },
                          ClipboardPasteboard::kReadTimeLimit + 2s));
    ticks.stop();
    EXPECT_LT(longestGap, 250) << "the main thread waited for the owner";
    EXPECT_EQ(monitor.currentText(), (PasteboardText{std::nullopt, false}));

    QProcess answering;
    answering.start(QStringLiteral(CLIPBOARD_OWNER), {QStringLiteral("copied after")});
    ASSERT_TRUE(answering.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return answering.canReadLine(); }, std::chrono::seconds(10)));
    // One copy may reach the counter as more than one change: the text counts once the
    // newest of them is read.
    EXPECT_TRUE(waitUntil([&] {
        return monitor.currentText() == PasteboardText{QStringLiteral("copied after"), true};
    }));

    answering.closeWriteChannel();
    owner.closeWriteChannel();
    EXPECT_TRUE(answering.waitForFinished(5000));
    EXPECT_TRUE(owner.waitForFinished(5000));
}
