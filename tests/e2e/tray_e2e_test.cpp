/*
 * Runs the host beside a real tray panel and works it with mouse clicks alone, reading the result
 * off the screen by text recognition, window titles, the host's log and the requests a local feed
 * server received. The fixture prepares the tray, the stored defaults and the feed address before
 * a test starts the host, which finds them all at launch. Rows of the menu are clicked by their
 * distance from its bottom edge, so the constants below have to follow the menu's layout.
 */
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"
#include "tests/support/route_server.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::RouteServer;

namespace {

// The visible windows titled exactly `title`, waiting up to `deadline` for `expected` of
// them.
qsizetype awaitWindows(const QString& title, qsizetype expected,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    QDeadlineTimer timer(deadline);
    qsizetype count = 0;
    // The count is read at least once, even with a very short deadline. The anchors keep "Tarvelo"
    // from also matching "Tarvelo Menu" or "Tarvelo Updates". On a timeout the last count is
    // returned, for the caller to compare.
    do {
        count = visibleWindows(QLatin1Char('^') + title + QLatin1Char('$')).size();
        if (count == expected)
            return count;
        QThread::msleep(100);
    } while (!timer.hasExpired());
    return count;
}

// Gives an empty id when no such window is visible.
QString visibleWindow(const QString& title) {
    return visibleWindows(QLatin1Char('^') + title + QLatin1Char('$')).value(0);
}

// What a person reads in `area` of the screen.
QString readScreen(const QRect& area) {
    // Window 0 stands for the whole screen, so `area` is in screen coordinates.
    QImage image = QGuiApplication::primaryScreen()
                       ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                       .toImage();
    // Tesseract wants taller letters than the panel's 11-13 px text.
    image = image.scaled(image.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    tarvelo::platform::TesseractTextRecognizer recognizer;
    QStringList lines;
    // A failed recognition adds no lines, so the caller gets an empty string and its text check
    // fails.
    if (auto recognized = recognizer.recognize(image)) {
        for (const auto& line : *recognized)
            lines << line->text();
    }
    return lines.join(u'\n');
}

// The text in `area` once it holds `wanted`: a window that just showed may not be painted yet.
// The last read after the deadline.
QString readScreenOnceShowing(const QRect& area, const QString& wanted) {
    QString text;
    tarvelo::testing::waitUntil([&] {
        text = readScreen(area);
        return text.contains(wanted);
    });
    return text;
}

// The tray on the test display: Debian's trayer, docked at the top right.
class TrayHost {
public:
    TrayHost() {
        _process.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"),
                        QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                        QStringLiteral("--transparent"), QStringLiteral("false")});
    }
    // The tray gets three seconds to leave by itself before it is killed, so that it does not
    // linger into the next test.
    ~TrayHost() {
        _process.terminate();
        if (!_process.waitForFinished(3000))
            _process.kill();
    }
    // A running process is not enough: clicks need the panel's window, which shows up later.
    bool started() { return _process.waitForStarted(5000) && !panel().isEmpty(); }
    // trayer's panel, which holds the docked icons.
    QString panel() const {
        // Up to 50 tries with 100 ms between them, about five seconds in all.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const QStringList windows = findWindows(QStringLiteral("^panel$"));
            if (!windows.isEmpty())
                return windows.first();
            QThread::msleep(100);
        }
        return {};
    }

    // Whether an icon of Tarvelo's is docked in the panel, waiting up to ten seconds.
    bool holdsOurIcon() const {
        for (int attempt = 0; attempt < 100; ++attempt) {
            QProcess xwininfo;
            // The icon is a window inside the panel, so it is looked for in the panel's window
            // tree, which is read again in each round.
            xwininfo.start(QStringLiteral("xwininfo"),
                           {QStringLiteral("-tree"), QStringLiteral("-id"), panel()});
            xwininfo.waitForFinished(5000);
            if (QString::fromUtf8(xwininfo.readAllStandardOutput())
                    .contains(QStringLiteral("tarvelo"), Qt::CaseInsensitive))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

private:
    QProcess _process;
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tray.started()) << "trayer did not start";
        // As a user who finished onboarding and allowed screen capture.
        QSettings defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/Tarvelo/UserDefaults.conf"),
                           QSettings::IniFormat);
        defaults.setValue(QStringLiteral("tarvelo.onboardingComplete"), true);
        defaults.setValue(QStringLiteral("tarvelo.screenCaptureAllowed"), true);
        // Today's automatic update check already ran.
        defaults.setValue(QStringLiteral("tarvelo.lastAutomaticUpdateCheck"),
                          QDateTime::currentMSecsSinceEpoch());
        // QSettings may hold writes back. The host is another process and reads the file, so the
        // values must be on disk before it starts.
        defaults.sync();
        // The environment variable below is inherited by the host, so the feed has to be set up
        // before a test launches it.
        feed.set("/latest.json", 200,
                 R"({"version": "99.0", "page": "https://tarvelo.org/releases/99.0"})");
        qputenv("TARVELO_UPDATE_FEED_URL",
                QByteArray::fromStdString(feed.baseUrl() + "/latest.json"));
    }

    // The tray icon: trayer's panel holds only ours.
    QPoint trayIcon() const { return windowGeometry(tray.panel()).center(); }
    // An empty rectangle means that there was not exactly one menu after the click. The click
    // toggles, so call this only while the menu is closed.
    QRect openPanel() {
        clickAt(trayIcon());
        if (awaitWindows(QStringLiteral("Tarvelo Menu"), 1) != 1)
            return {};
        return windowGeometry(visibleWindow(QStringLiteral("Tarvelo Menu")));
    }

    TrayHost tray;
    RouteServer feed;
};

// Row centres from the panel's bottom edge: 6 inset, 30 per row, 11 per separator.
constexpr int kQuitFromBottom = 6 + 15;
// From the bottom: the inset, the whole Quit row, a separator and half of this row, 62 in all.
constexpr int kCheckForUpdatesFromBottom = 6 + 30 + 11 + 15;
// Three more rows and another separator lie between, which makes 163.
constexpr int kWordBookFromBottom = 6 + 30 + 11 + 30 + 30 + 30 + 11 + 15;

// For a panel at y = 28 with a height of 400, the Quit row, 21 from the bottom, is clicked at y =
// 407.
QPoint row(const QRect& panel, int fromBottom) {
    return {panel.center().x(), panel.y() + panel.height() - fromBottom};
}

} // namespace

TEST_F(TrayTest, TheAppLivesInTheTrayAndEveryRowWorks) {
    HostProcess host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: started; onboarding complete")))
        << host.log().toStdString();
    EXPECT_EQ(awaitWindows(QStringLiteral("Tarvelo"), 0, std::chrono::seconds(1)), 0)
        << "a window opened at launch";
    ASSERT_TRUE(tray.holdsOurIcon()) << "no icon docked in the tray";

    const QRect panel = openPanel();
    ASSERT_FALSE(panel.isEmpty()) << "the tray icon did not open the panel\n"
                                  << host.log().toStdString();
    EXPECT_EQ(panel.width(), 248);
    // The tray was started with a height of 24, so the menu's top may be at 29 at the lowest.
    EXPECT_LE(panel.top(), 24 + 4 + 1) << "not under the tray icon";
    const QString text = readScreenOnceShowing(panel, QStringLiteral("Word Book"));
    EXPECT_TRUE(text.contains(QStringLiteral("OCR capture armed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Word Book"))) << text.toStdString();

    // The click on the icon that closes the panel does not open it again, however often.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        clickAt(trayIcon());
        EXPECT_EQ(awaitWindows(QStringLiteral("Tarvelo Menu"), 0), 0) << "still open";
        // awaitWindows returns at the first count of zero, so this pause gives a menu that wrongly
        // reopens the time to show itself.
        QThread::msleep(400);
        EXPECT_EQ(awaitWindows(QStringLiteral("Tarvelo Menu"), 0, std::chrono::milliseconds(200)),
                  0)
            << "opened again";
        // Each round ends with the menu open, as the next round's closing click and the row click
        // after the loop both need.
        ASSERT_FALSE(openPanel().isEmpty()) << "the icon no longer opens the panel";
    }

    // The geometry is read anew because the menu has been reopened since `panel` was measured.
    clickAt(
        row(windowGeometry(visibleWindow(QStringLiteral("Tarvelo Menu"))), kWordBookFromBottom));
    EXPECT_EQ(awaitWindows(QStringLiteral("Tarvelo Menu"), 0), 0) << "the row left the panel open";
    ASSERT_EQ(awaitWindows(QStringLiteral("Tarvelo"), 1), 1) << "Word Book opened no window";
    const QString shown =
        readScreenOnceShowing(windowGeometry(visibleWindow(QStringLiteral("Tarvelo"))),
                              QStringLiteral("words and phrases"));
    EXPECT_TRUE(shown.contains(QStringLiteral("words and phrases"))) << shown.toStdString();

    const QRect again = openPanel();
    ASSERT_FALSE(again.isEmpty());
    clickAt(row(again, kCheckForUpdatesFromBottom));
    // The log line marks the end of the check, so the window is looked for only after it.
    EXPECT_TRUE(
        host.waitForLog(QStringLiteral("Tarvelo: update check: Tarvelo 99.0 is available.")))
        << host.log().toStdString();
    ASSERT_EQ(awaitWindows(QStringLiteral("Tarvelo Updates"), 1), 1) << "no update window";
    const QRect updates = windowGeometry(visibleWindow(QStringLiteral("Tarvelo Updates")));
    const QString said = readScreen(updates);
    EXPECT_TRUE(said.contains(QStringLiteral("99.0 is available"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Open release page"))) << said.toStdString();
    // The stored time of the last automatic check keeps the host from asking on its own, so the
    // single request is the row's.
    EXPECT_EQ(feed.requestCount("/latest.json"), 1) << "one check, the one asked for";

    const QRect last = openPanel();
    ASSERT_FALSE(last.isEmpty());
    clickAt(row(last, kQuitFromBottom));
    // Quit has to end the process by itself: no terminate() is sent here, and the exit code must
    // be 0.
    EXPECT_EQ(host.waitForExit(std::chrono::seconds(10)), 0) << host.log().toStdString();
}
