#include "platform/user_defaults/settings_user_defaults.h"
#include "tarvelo_api/tests/outcome.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/email_sign_in.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

const QString kEmail = QStringLiteral("reader@example.com");
const QString kWord = QStringLiteral("lantern");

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

// The host started as scripts/run starts it, so with the backend it runs, onboarding done and
// signed out.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startHost()); }

    void startHost() {
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
        // Every case starts in the system's look, whatever the one before chose.
        QFile::remove(QDir(moduleFolder()).filePath(QStringLiteral("appearance")));
        mainWindow = launchBundled(host);
        ASSERT_FALSE(mainWindow.isEmpty()) << "no main window\n" << host.log().toStdString();
        backendUrl = host.waitForBundledBackend();
        ASSERT_FALSE(backendUrl.isEmpty()) << host.log().toStdString();
        tree = AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
        ASSERT_FALSE(tree.isNull()) << "the main window is not in the accessibility tree";
        QString seen;
        ASSERT_TRUE(waitForSpokenText(tree, QStringLiteral("Capture the words you meet"), &seen))
            << seen.toStdString();
    }

    void click(const ControlQuery& control) {
        QString why;
        ASSERT_TRUE(clickControl(tree, control, &why)) << why.toStdString();
    }

    void expectText(const QString& text) {
        QString seen;
        EXPECT_TRUE(waitForSpokenText(tree, text, &seen))
            << "wanted: " << text.toStdString() << "\nseen:\n"
            << seen.toStdString() << "\n"
            << host.log().toStdString();
    }

    void openSettings() {
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+comma")));
        QString seen;
        ASSERT_TRUE(waitForSpokenText(tree, QStringLiteral("Explanation language"), &seen))
            << seen.toStdString() << host.log().toStdString();
    }

    QTemporaryDir folder;
    HostProcess host;
    QString backendUrl;
    QString mainWindow;
    AccessibleObject tree;
};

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

// The same host with a notification server on the session bus, started before the host so
// its permission check finds one; the backend's sign-in codes arrive there too.
class AccountSettings : public Settings {
protected:
    void SetUp() override {
        ASSERT_TRUE(notifications.start(folder.filePath(QStringLiteral("notifications.jsonl"))))
            << notifications.output().toStdString();
        ASSERT_NO_FATAL_FAILURE(startHost());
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
        ASSERT_TRUE(waitForSpokenText(tree, QStringLiteral("Explanation language"), &seen))
            << seen.toStdString() << host.log().toStdString();
    }

    EXPECT_GT(backgroundLightness(mainWindow), 160) << "light before the change";
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_NO_FATAL_FAILURE(click({QStringLiteral("radio button"), QStringLiteral("Dark")}));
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
    HostProcess host;
    seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                      {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
    ASSERT_TRUE(QDir().mkpath(moduleFolder()));
    QFile stored(QDir(moduleFolder()).filePath(QStringLiteral("appearance")));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write("dark");
    stored.close();
    const QString mainWindow = launchBundled(host);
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
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Review shortcut, Alt+R"))));
    const AccessibleObject recorder =
        waitForControl(tree, {QStringLiteral("dialog"), QStringLiteral("Change Review shortcut")});
    ASSERT_FALSE(recorder.isNull()) << spokenText(tree).toStdString();
    ASSERT_TRUE(
        waitForSpokenText(recorder, QStringLiteral("Press the new key combination."), &seen))
        << seen.toStdString();
    EXPECT_ALL_CONTROLS_NAMED(recorder);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+r")));
    ASSERT_TRUE(waitForSpokenText(recorder, QStringLiteral("Ctrl+Alt+R"), &seen))
        << seen.toStdString();
    QString why;
    ASSERT_TRUE(clickControl(recorder, button(QStringLiteral("Save")), &why)) << why.toStdString();
    ASSERT_FALSE(
        waitForControl(tree, button(QStringLiteral("Review shortcut, Ctrl+Alt+R"))).isNull())
        << spokenText(tree).toStdString();
    ASSERT_TRUE(waitUntil([] {
        const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                       .value(QStringLiteral("tarvelo.shortcut.review"))
                                       .toMap();
        return stored.value(QStringLiteral("key")).toString() == QLatin1String("R");
    }));

    // Alt+R is free again; the new keys open the review.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    EXPECT_FALSE(waitForSpokenText(tree, QStringLiteral("Review syncs across your devices"), &seen,
                                   std::chrono::seconds(3)))
        << seen.toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+r")));
    EXPECT_TRUE(waitForSpokenText(tree, QStringLiteral("Review syncs across your devices"), &seen))
        << seen.toStdString() << host.log().toStdString();

    // "Get Started" in the settings replays onboarding.
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Get Started"))));
    EXPECT_TRUE(waitForSpokenText(tree, QStringLiteral("Press one shortcut"), &seen))
        << seen.toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}

TEST_F(AccountSettings, ADailyReminderAt0730IsSavedShownAndOpensTheReviewThenTheAccountIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(openSettings());

    // Signed in by e-mail from the account section, from the keyboard once the e-mail way is
    // chosen: each step takes the focus, and Return sends the address, then the code the
    // backend sent as a notification. Signed in, the page is built afresh from its top.
    ASSERT_NO_FATAL_FAILURE(signInByEmail(tree, notifications, kEmail));
    expectText(QStringLiteral("Signed in with Email"));
    const auto session = backendSession(backendUrl, notifications, kEmail);
    ASSERT_NE(session, nullptr) << host.log().toStdString();
    const auto accountHolds = [&](const std::function<bool(const tarvelo::api::Account&)>& holds) {
        return waitUntil(
            [&] {
                const auto account = awaitTask(session->me());
                return account && holds(*account);
            },
            std::chrono::seconds(20));
    };
    // The account holds a word saved on another computer, due now: a reminder has something
    // to remind of.
    const QString sentence = QStringLiteral("The old lantern glowed softly by the open window.");
    const auto claimed = awaitTask(session->claim(
        QStringLiteral("another-computer"),
        {tarvelo::api::ClaimRow{
            QStringLiteral("row-1"), kWord, QStringLiteral("en"),
            tarvelo::api::ClaimContext{sentence, QStringLiteral("en"), 8, 15, std::nullopt}}}));
    ASSERT_TRUE(claimed && claimed->size() == 1 && claimed->front().accepted())
        << host.log().toStdString();
    EXPECT_ALL_CONTROLS_NAMED(tree);

    // Reminders on, then 07:30 from the time picker: each change is its own account update.
    ASSERT_NO_FATAL_FAILURE(
        click({QStringLiteral("check box"), QStringLiteral("Daily review reminder")}));
    EXPECT_TRUE(accountHolds([](const auto& account) { return account.reminderEnabled; }));
    expectText(QStringLiteral("A nudge to clear your due cards."));
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("20:00"))));
    // The picker opens with its hours selected: the time is typed, then set.
    const AccessibleObject picker =
        waitForControl(tree, {QStringLiteral("dialog"), QStringLiteral("Reminder time")});
    ASSERT_FALSE(picker.isNull()) << spokenText(tree).toStdString();
    EXPECT_ALL_CONTROLS_NAMED(picker);
    ASSERT_TRUE(typeText(QStringLiteral("0730")));
    QString seen;
    EXPECT_TRUE(waitForSpokenText(picker, QStringLiteral("07:30"), &seen)) << seen.toStdString();
    QString why;
    ASSERT_TRUE(clickControl(picker, button(QStringLiteral("Set")), &why)) << why.toStdString();
    EXPECT_TRUE(accountHolds(
        [](const auto& account) { return account.reminderTime == QStringLiteral("07:30"); }));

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
    EXPECT_FALSE(waitForControl(tree, button(QStringLiteral("07:30"))).isNull())
        << spokenText(tree).toStdString();

    // Clicking the notification opens the review on the due card.
    ASSERT_TRUE(notifications.invokeAction(
        uint(confirmation.value(QStringLiteral("id")).toInteger()), QStringLiteral("default")))
        << notifications.output().toStdString();
    expectText(QStringLiteral("DO YOU KNOW THIS WORD"));
    expectText(kWord);

    // "Delete…", confirmed: the backend deletes the account and the app is signed out, with
    // no reminder left behind.
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(click(button(QStringLiteral("Delete…"))));
    const AccessibleObject confirm = waitForControl(
        tree, {QStringLiteral("dialog"), QStringLiteral("Delete your account & data?")});
    ASSERT_FALSE(confirm.isNull()) << spokenText(tree).toStdString();
    EXPECT_ALL_CONTROLS_NAMED(confirm);
    ASSERT_TRUE(clickControl(confirm, button(QStringLiteral("I understand — confirm")), &why))
        << why.toStdString();
    // Confirmed, the button under the prompt is enabled: only then is it clicked.
    ASSERT_TRUE(clickControl(confirm, button(QStringLiteral("Delete account & data")), &why))
        << why.toStdString();
    expectText(QStringLiteral("You're signed out."));
    // The account went with every session of it, the test's own too.
    const auto gone = tarvelo::testing::outcomeOf(session->me());
    EXPECT_TRUE(gone.apiError() && gone.apiError()->status() == 401) << gone.otherFailure();
    EXPECT_TRUE(
        waitUntil([] { return pendingDailyReminder().isEmpty(); }, std::chrono::seconds(10)))
        << pendingDailyReminder().toStdString();
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
