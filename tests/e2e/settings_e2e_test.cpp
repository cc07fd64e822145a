#include "platform/user_defaults/settings_user_defaults.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/reader_account.h"
#include "tests/support/async_wait.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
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

// Clicks the control at the end of the settings row titled `title` whose description
// begins `description` (a switch, or a button whose small label reads badly): the first
// shape right of the row's two lines that stands out from the card, wider than a border
// and taller than a line of text.
bool clickControlOf(const QString& windowId, const QString& title, const QString& description) {
    const QList<ScreenLine> lines = readWindowText(windowId);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].text.startsWith(title))
            continue;
        // The control's own label may read as a line between the two.
        qsizetype below = i + 1;
        while (below < lines.size() && below <= i + 2 && !lines[below].text.startsWith(description))
            ++below;
        if (below >= lines.size() || !lines[below].text.startsWith(description))
            continue;
        const QRect text = lines[i].rect.united(lines[below].rect);
        const QRect window = windowGeometry(windowId);
        const QRect row(text.right() + 4, text.top(), window.right() - text.right() - 4,
                        text.height());
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, row.x(), row.y(), row.width(), row.height())
                                 .toImage();
        const QColor card = image.pixelColor(0, image.height() / 2);
        const auto stands = [&](int x, int y) {
            const QColor pixel = image.pixelColor(x, y);
            return qMax(qMax(qAbs(pixel.red() - card.red()), qAbs(pixel.green() - card.green())),
                        qAbs(pixel.blue() - card.blue())) > 10;
        };
        // Taller than a line of the row's text, which the recogniser may have cut short.
        constexpr int kNarrowest = 16;
        const int lowest = lines[below].rect.height() + 6;
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                if (stands(x, y)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
            run = top < 0 || bottom - top < lowest ? 0 : run + 1;
            if (run == kNarrowest)
                return clickAt(row.topLeft() + QPoint(x, (top + bottom) / 2));
        }
    }
    return false;
}

// Turns the wheel over the settings page until it shows `text`.
bool scrollUntilShown(const QString& windowId, const QString& text) {
    movePointer(windowGeometry(windowId).center());
    for (int turn = 0; turn < 32; ++turn) {
        if (windowText(windowId).contains(text))
            return true;
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("5")});
    }
    return false;
}

// The real host with onboarding done, signed out, the fake backend program behind it.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startHost("{}")); }

    void startHost(const QByteArray& seed) {
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
        // Every case starts in the system's look, whatever the one before chose.
        QFile::remove(QDir(moduleFolder()).filePath(QStringLiteral("appearance")));
        ASSERT_TRUE(backend.start(seed, folder.path()));
        mainWindow = launchAgainst(host, backend);
        ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();
        QString seen;
        ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Capture the words you meet"), &seen))
            << seen.toStdString();
    }

    void expectText(const QString& text) {
        QString seen;
        EXPECT_TRUE(waitForText(mainWindow, text, &seen))
            << "wanted: " << text.toStdString() << "\nseen:\n"
            << seen.toStdString() << "\n"
            << host.log().toStdString();
    }

    void openSettings() {
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
        QString seen;
        ASSERT_TRUE(waitForText(mainWindow, QStringLiteral("Explanation language"), &seen))
            << seen.toStdString() << host.log().toStdString();
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    QString mainWindow;
};

// The reader's account, reminders off, holding one word whose card is due since yesterday.
QByteArray accountSeed() {
    return QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{readerAccount()}}})
        .toJson(QJsonDocument::Compact);
}

// The host's pending daily reminder as "HH:mm", or "" when none is stored.
QString pendingDailyReminder() {
    const QVariant stored =
        tarvelo::platform::SettingsUserDefaults().value(QStringLiteral("tarvelo.dailyReview"));
    if (!stored.isValid())
        return {};
    const QVariantMap daily = stored.toMap();
    return QTime(daily.value(QStringLiteral("hour")).toInt(),
                 daily.value(QStringLiteral("minute")).toInt())
        .toString(QStringLiteral("HH:mm"));
}

// The same host with the reader's account in the backend and a notification server on the
// session bus, started before the host so its permission check finds one.
class AccountSettings : public Settings {
protected:
    void SetUp() override {
        ASSERT_TRUE(notifications.start(folder.filePath(QStringLiteral("notifications.jsonl"))))
            << notifications.output().toStdString();
        ASSERT_NO_FATAL_FAILURE(startHost(accountSeed()));
    }

    // The first notification received whose body contains `text`; an empty object when none
    // arrived before the deadline.
    QJsonObject waitForNotification(const QString& text) {
        QJsonObject found;
        waitUntil(
            [&] {
                for (const QJsonObject& notification : notifications.notifications()) {
                    if (notification.value(QStringLiteral("body")).toString().contains(text)) {
                        found = notification;
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(10));
        return found;
    }

    FakeNotificationServerProcess notifications;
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

// The home's own ground colour near the window's bottom-left corner.
static QColor homeGround(const QString& windowId) {
    const QRect frame = windowGeometry(windowId);
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x() + 6, frame.bottom() - 12, 4, 4)
                             .toImage();
    return image.isNull() ? QColor() : image.pixelColor(1, 1);
}

static bool nearColour(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 4 && qAbs(a.green() - b.green()) <= 4 &&
           qAbs(a.blue() - b.blue()) <= 4;
}

TEST(StoredAppearance, ALaunchWithDarkStoredShowsTheHomeOnItsDarkGround) {
    QTemporaryDir folder;
    FakeBackendProcess backend;
    HostProcess host;
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    ASSERT_TRUE(QDir().mkpath(moduleFolder()));
    QFile stored(QDir(moduleFolder()).filePath(QStringLiteral("appearance")));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write("dark");
    stored.close();
    ASSERT_TRUE(backend.start("{}", folder.path()));
    const QString mainWindow = launchAgainst(host, backend);
    ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();

    // The home's dark ground (#221b17), not the light one nor the toolkit's plain grey.
    const QColor ground(0x22, 0x1b, 0x17);
    EXPECT_TRUE(waitUntil([&] { return nearColour(homeGround(mainWindow), ground); },
                          std::chrono::seconds(20)))
        << homeGround(mainWindow).name().toStdString() << "\n"
        << host.log().toStdString();
    // And it stays so once the start-up has settled.
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(nearColour(homeGround(mainWindow), ground))
        << homeGround(mainWindow).name().toStdString();
    QFile::remove(stored.fileName());
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

TEST_F(Settings, ARecordedReviewShortcutReplacesAltRAndGetStartedReplaysOnboarding) {
    ASSERT_NO_FATAL_FAILURE(openSettings());
    QString seen;

    // The review shortcut's button shows its keys; the recorder takes new ones.
    ASSERT_TRUE(scrollUntilShown(mainWindow, QStringLiteral("Open Word Book from any app.")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(
        clickControlOf(mainWindow, QStringLiteral("Review"), QStringLiteral("Open Review from")))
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
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_TRUE(scrollToAndClick(mainWindow, QStringLiteral("Get Started")))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(waitForText(mainWindow, QStringLiteral("Press one shortcut"), &seen))
        << seen.toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

TEST_F(AccountSettings, ADailyReminderAt0730IsSavedShownAndOpensTheReviewThenTheAccountIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(openSettings());

    // Signed in by e-mail from the account section, from the keyboard once the e-mail way is
    // chosen: each step takes the focus, and Return sends the address, then the code.
    ASSERT_TRUE(scrollToAndClick(mainWindow, QStringLiteral("Continue with email")))
        << windowText(mainWindow).toStdString();
    // The address step: its field's light placeholder reads badly, its "Back" well; the step
    // may reach below the window's edge.
    ASSERT_TRUE(scrollUntilShown(mainWindow, QStringLiteral("Back")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(typeText(readerEmail));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(QStringLiteral("Enter the 6-digit code"));
    ASSERT_TRUE(typeText(QStringLiteral("123456")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    // Signed in, the page is built afresh from its top.
    ASSERT_TRUE(backend.waitForRequest(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    ASSERT_TRUE(scrollUntilShown(mainWindow, QStringLiteral("Signed in with Email")))
        << windowText(mainWindow).toStdString();

    // Reminders on, then 07:30 from the time picker: each change is its own account update.
    // The theme row under the reminders: both reminder rows are on screen.
    ASSERT_TRUE(scrollUntilShown(mainWindow, QStringLiteral("Match your system appearance")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(
        clickControlOf(mainWindow, QStringLiteral("Daily review reminder"), QStringLiteral("Off")))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("PATCH"), QStringLiteral("/account"),
                                       [](const QJsonObject& body) {
                                           return body.value(QStringLiteral("reminder_enabled")) ==
                                                  true;
                                       }))
        << backend.requestsText().toStdString();
    expectText(QStringLiteral("A nudge to clear your due cards."));
    ASSERT_TRUE(clickControlOf(mainWindow, QStringLiteral("Reminder time"),
                               QStringLiteral("Default 20:00")))
        << windowText(mainWindow).toStdString();
    // The picker opens with its hours selected: the time is typed, then set. The recogniser
    // reads the large digits' last one loosely.
    ASSERT_TRUE(typeText(QStringLiteral("0730")));
    expectText(QStringLiteral("07:3"));
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("Set")))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("PATCH"), QStringLiteral("/account"),
                                       [](const QJsonObject& body) {
                                           return body.value(QStringLiteral("reminder_time")) ==
                                                  QStringLiteral("07:30");
                                       }))
        << backend.requestsText().toStdString();

    // The confirmation reaches the desktop and the host keeps the daily reminder at 07:30.
    const QJsonObject confirmation = waitForNotification(QStringLiteral("07:30"));
    ASSERT_FALSE(confirmation.isEmpty()) << notifications.output().toStdString();
    EXPECT_EQ(confirmation.value(QStringLiteral("app_name")).toString(), QStringLiteral("Tarvelo"));
    EXPECT_TRUE(confirmation.value(QStringLiteral("actions"))
                    .toArray()
                    .contains(QJsonValue(QStringLiteral("default"))));
    EXPECT_TRUE(waitUntil([] { return pendingDailyReminder() == QStringLiteral("07:30"); },
                          std::chrono::seconds(10)))
        << pendingDailyReminder().toStdString();

    // Clicking the notification opens the review on the due card.
    ASSERT_TRUE(notifications.invokeAction(
        uint(confirmation.value(QStringLiteral("id")).toInteger()), QStringLiteral("default")))
        << notifications.output().toStdString();
    expectText(QStringLiteral("DO YOU KNOW THIS WORD"));
    expectText(readerWord);

    // "Delete…", confirmed: the backend deletes the account and the app is signed out, with
    // no reminder left behind.
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_TRUE(scrollUntilShown(mainWindow, QStringLiteral("Permanently erases")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(clickControlOf(mainWindow, QStringLiteral("Delete account & data"),
                               QStringLiteral("Permanently erases")))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("Delete your account & data?"));
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("I understand")))
        << windowText(mainWindow).toStdString();
    // Confirmed, the red button under the prompt fills in: only then is it clicked.
    ASSERT_TRUE(waitUntil(
        [&] {
            return clickButtonBelow(mainWindow, QStringLiteral("Confirm to permanently delete"),
                                    QStringLiteral("Delete account"));
        },
        std::chrono::seconds(10)))
        << windowText(mainWindow).toStdString();
    EXPECT_TRUE(backend.waitForRequest(QStringLiteral("DELETE"), QStringLiteral("/account"),
                                       [](const QJsonObject&) { return true; }))
        << backend.requestsText().toStdString();
    expectText(QStringLiteral("You're signed out."));
    EXPECT_TRUE(
        waitUntil([] { return pendingDailyReminder().isEmpty(); }, std::chrono::seconds(10)))
        << pendingDailyReminder().toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
