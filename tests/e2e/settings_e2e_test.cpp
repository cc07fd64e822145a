#include "platform/user_defaults/settings_user_defaults.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::waitUntil;

namespace {

QString appearanceFile() {
    QFile file(QDir(moduleFolder()).filePath(QStringLiteral("appearance")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The lightness (0–255) of the window's page near its bottom-left corner.
int backgroundLightness(const QString& windowId) {
    const QRect frame = windowGeometry(windowId);
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x() + 6, frame.bottom() - 12, 4, 4)
                             .toImage();
    return image.isNull() ? -1 : image.pixelColor(1, 1).lightness();
}

// Clicks `text` on the settings page, turning the wheel over the page until it shows.
bool scrollToAndClick(const QString& windowId, const QString& text) {
    movePointer(windowGeometry(windowId).center());
    // Small turns: a word read badly at one place of the page reads well at the next.
    for (int turn = 0; turn < 32; ++turn) {
        if (clickText(windowId, text, std::chrono::milliseconds(0)))
            return true;
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("5")});
    }
    return false;
}

// The real host with onboarding done, signed out, the fake backend program behind it.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
        const QString seed = folder.filePath(QStringLiteral("seed.json"));
        QFile file(seed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        ASSERT_TRUE(backend.start(seed, folder.filePath(QStringLiteral("requests.jsonl"))));
        host.setEnvironment(QStringLiteral("TARVELO_API_BASE_URL"), backend.baseUrl());
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: started;")))
            << host.log().toStdString();
        mainWindow = waitForWindow(QStringLiteral("^Tarvelo$"));
        ASSERT_FALSE(mainWindow.isEmpty()) << "no main window";
        QString seen;
        ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Capture the words you meet"), &seen))
            << seen.toStdString();
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    QString mainWindow;
};

} // namespace

TEST_F(Settings, CtrlCommaOpensSettingsAndTheThemeReachesTheFileAndTheWindow) {
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    // Pressed twice: the second press finds the settings already open and keeps them.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
        QString seen;
        ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Explanation language"), &seen))
            << seen.toStdString() << host.log().toStdString();
    }

    EXPECT_GT(backgroundLightness(mainWindow), 160) << "light before the change";
    ASSERT_TRUE(scrollToAndClick(mainWindow, QStringLiteral("Dark")))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(waitUntil([] { return appearanceFile() == QStringLiteral("dark"); },
                          std::chrono::seconds(10)))
        << appearanceFile().toStdString();

    // The window itself turned dark: the page behind the cards.
    EXPECT_TRUE(
        waitUntil([&] { return backgroundLightness(mainWindow) < 90; }, std::chrono::seconds(10)))
        << backgroundLightness(mainWindow);

    // Closing the surface returns to the home and hides the window.
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(
        waitUntil([&] { return !visibleWindows(QStringLiteral("^Tarvelo$")).contains(mainWindow); },
                  std::chrono::seconds(10)));
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

TEST_F(Settings, ARecordedReviewShortcutReplacesAltRAndGetStartedReplaysOnboarding) {
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
    QString seen;
    ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Explanation language"), &seen))
        << seen.toStdString();

    // The review shortcut's button shows its keys; the recorder takes new ones.
    ASSERT_TRUE(scrollToAndClick(mainWindow, QStringLiteral("Alt+R")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Press the new key combination."), &seen))
        << seen.toStdString();
    ASSERT_TRUE(
        recordShortcut(mainWindow, QStringLiteral("ctrl+alt+r"), QStringLiteral("Ctrl+Alt+R")));
    ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Ctrl+Alt+R"), &seen)) << seen.toStdString();
    ASSERT_TRUE(waitUntil([] {
        const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                       .value(QStringLiteral("tarvelo.shortcut.review"))
                                       .toMap();
        return stored.value(QStringLiteral("key")).toString() == QLatin1String("R");
    }));

    // Alt+R is free again; the new keys open the review.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    EXPECT_FALSE(waitForText(mainWindow, QStringLiteral("Review syncs across your devices"), &seen,
                             std::chrono::seconds(3)))
        << seen.toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+r")));
    EXPECT_TRUE(waitForText(mainWindow, QStringLiteral("Review syncs across your devices"), &seen))
        << seen.toStdString() << host.log().toStdString();

    // "Get Started" in the settings replays onboarding.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
    ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Explanation language"), &seen))
        << seen.toStdString();
    ASSERT_TRUE(scrollToAndClick(mainWindow, QStringLiteral("Get Started")))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(waitForText(mainWindow, QStringLiteral("Press one shortcut"), &seen))
        << seen.toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
