/*
 * Drives the whole root shell along one path: start-up, the settings surface, the shortcut
 * recorder, and the call that reaches the host when the new shortcut is saved. The fixture
 * prepares the host's answers and the backend address, and the test then adjusts the fake keyboard
 * before it builds the shell. Steps that finish asynchronously are polled with waitUntil() before
 * the next one acts. The final check reads the host's recorded calls, not the screen.
 */
#include "platform/key_names/fake_key_names.h"
#include "platform/motion/fake_motion_preference.h"
#include "platform/network_reachability/fake_network_reachability.h"
#include "platform/url_opener/fake_url_opener.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "tarvelo/src/capture_flow/tests/capture_repository_fixture.h"
#include "tarvelo/src/shell/capture_dev_shell.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"
#include "tests/fake_backend/fake_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

using namespace tarvelo;
using tarvelo::testing::waitUntil;

namespace {

// The fake layout and the key event below share this code; they have to agree for the lookup to
// find the key.
constexpr quint32 kScanA = 38;

QVariantMap captureShortcut(const QString& key, const QStringList& modifiers,
                            const QString& display) {
    return {{QStringLiteral("action"), QStringLiteral("capture")},
            {QStringLiteral("title"), QStringLiteral("Capture")},
            {QStringLiteral("key"), key},
            {QStringLiteral("modifiers"), QVariant(modifiers).toList()},
            {QStringLiteral("display"), display}};
}

// The root shell over the plug-in client to a recording host end whose onboarding is done,
// the fake backend, in-memory preferences, and a keyboard and a motion preference of the
// test's own.
class CaptureDevShellTest : public tarvelo::testing::CaptureRepositoryTest {
protected:
    // The address is in the environment before makeShell() builds the shell. The setShortcut
    // answer is fixed at Ctrl+Z whatever is sent, so a test has to judge the recorded call, not
    // the reply.
    CaptureDevShellTest() {
        qputenv("TARVELO_API_BASE_URL", QByteArray::fromStdString(backend.baseUrl()));
        host->answerWith(QStringLiteral("onboardingComplete"), true);
        host->answerWith(
            QStringLiteral("shortcuts"),
            QVariantList{captureShortcut(QStringLiteral("E"), {QStringLiteral("option")},
                                         QStringLiteral("Alt+E"))});
        host->answerWith(QStringLiteral("setShortcut"),
                         captureShortcut(QStringLiteral("Z"), {QStringLiteral("control")},
                                         QStringLiteral("Ctrl+Z")));
    }
    // The shell goes first because it was given pointers to members of this fixture. The variable
    // belongs to the whole process, so it is cleared for the tests that follow.
    ~CaptureDevShellTest() override {
        shell.reset();
        qunsetenv("TARVELO_API_BASE_URL");
    }

    // Called by the test and not by the constructor, so the fakes can be changed first.
    void makeShell() {
        shell = std::make_unique<CaptureDevShell>(CaptureDevShell::Dependencies{
            .state = {
                .appearance = appearance,
                .languagePrefs = languagePrefs,
                .urlOpener = urlOpener,
                .setCaptureShortcutDisplay = [](const QString&) {},
                .systemIsDark = [] { return false; },
                .openSessionStore =
                    []() -> QCoro::Task<std::unique_ptr<app_core::auth::SessionStore>> {
                    co_return std::make_unique<app_core::auth::MemorySessionStore>();
                },
                .makeReachability =
                    [] { return std::make_unique<platform::FakeNetworkReachability>(); },
                .makeUserDefaults = [] { return std::make_unique<platform::MemoryUserDefaults>(); },
            },
            .keyNames = &keyNames,
            .motion = &motion,
        });
        shell->resize(900, 700);
        // The test waits for the recorder's isVisible(), which stays false while an ancestor is
        // hidden.
        shell->show();
    }

    fake_backend::FakeBackend backend;
    app_core::AppearanceController appearance;
    app_core::LanguagePrefsController languagePrefs;
    platform::FakeUrlOpener urlOpener;
    platform::FakeKeyNames keyNames;
    platform::FakeMotionPreference motion;
    std::unique_ptr<CaptureDevShell> shell;
};

TEST_F(CaptureDevShellTest, TheShortcutRecorderNamesKeysByTheKeyboardItIsGiven) {
    // The key that types "a" is "z" on this keyboard's first level.
    keyNames.layout = {{kScanA, 0x7a}};
    makeShell();
    ASSERT_TRUE(
        waitUntil([&] { return shell->state().phase() == CaptureDevShellState::Phase::ready; }));
    shell->state().openSurfaceRequest(QStringLiteral("settings"));
    QAbstractButton* change = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The lookup gives null until the button exists, so it is repeated inside the wait.
        change = shell->findChild<QAbstractButton*>(QStringLiteral("shortcut.capture"));
        return change != nullptr;
    }));
    change->click();
    QWidget* recorder = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        recorder = shell->findChild<QWidget*>(QStringLiteral("shortcut-recorder"));
        return recorder && recorder->isVisible();
    }));

    // Qt reports Key_A with the text of Ctrl+A, while the layout maps the scan code to 0x7a, "z".
    // Only a recorder that asks the given keyboard arrives at Z.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, kScanA, 0, 0,
                    QStringLiteral("\x01"));
    QApplication::sendEvent(recorder, &press);
    QAbstractButton* save = nullptr;
    // The label may be the accessible name or the text, so both are tried; with several matches
    // the last one wins.
    for (QAbstractButton* button : recorder->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Save") ||
            button->text() == QStringLiteral("Save"))
            save = button;
    ASSERT_TRUE(save && save->isEnabled());
    save->click();

    EXPECT_TRUE(waitUntil([&] {
        return host->calls.contains(
            QStringLiteral("setShortcut {action:\"capture\",key:\"Z\",modifiers:[\"control\"]}"));
    })) << host->calls.join(u'\n').toStdString();
}

} // namespace
