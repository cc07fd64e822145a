#include "platform/pasteboard/clipboard_pasteboard.h"
#include "platform/pasteboard/pasteboard_monitor.h"
#include "tests/support/async_wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using tarvelo::platform::ClipboardPasteboard;
using tarvelo::platform::PasteboardMonitor;
using tarvelo::platform::PasteboardText;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

TEST(ClipboardPasteboard, CountsClipboardChangesAndReadsItsPlainText) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardPasteboard pasteboard;
    PasteboardMonitor monitor(pasteboard);

    qint64 before = pasteboard.changeCount();
    clipboard->setText(QStringLiteral("serendipity"), QClipboard::Clipboard);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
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
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
    EXPECT_FALSE(pasteboard.hasPlainText());
    EXPECT_EQ(pasteboard.plainText(), std::nullopt);
}

TEST(ClipboardPasteboard, SeesWhatAnotherApplicationCopies) {
    ClipboardPasteboard pasteboard;
    PasteboardMonitor monitor(pasteboard);
    const qint64 before = pasteboard.changeCount();

    QProcess owner;
    owner.start(QStringLiteral(CLIPBOARD_OWNER), {QStringLiteral("copied elsewhere")});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
    EXPECT_EQ(monitor.currentText(), (PasteboardText{QStringLiteral("copied elsewhere"), true}));

    owner.closeWriteChannel();
    EXPECT_TRUE(owner.waitForFinished(5000));
}
