#include "platform/user_defaults/settings_user_defaults.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::waitUntil;

namespace {

// A new user on a fresh machine who goes by the keyboard alone.
class KeyboardFirstRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.start("{}", folder.path())); }
    // Launches `host` and answers its main window's X id; `tree` is that window as a screen
    // reader reads it.
    QString launch(HostProcess& host) {
        const QString window = launchAgainst(host, backend);
        EXPECT_FALSE(window.isEmpty()) << host.log().toStdString();
        tree = AccessibleApp(host.processId()).waitForWindow(QStringLiteral("Tarvelo"));
        EXPECT_FALSE(tree.isNull()) << "the main window is not in the accessibility tree";
        return window;
    }
    void expectText(const AccessibleObject& window, const QString& text) {
        QString seen;
        ASSERT_TRUE(waitForSpokenText(window, text, &seen)) << seen.toStdString();
    }
    // The object that has the keyboard focus, or null.
    AccessibleObject focused(const AccessibleObject& root) const {
        for (const AccessibleObject& object : showingDescendants(root))
            if (object.isFocused())
                return object;
        return {};
    }
    // Presses Tab until the focus is on `control`, at most `stops` times; says where the
    // focus went on the way when it never gets there.
    void tabTo(const ControlQuery& control, int stops = 12) {
        QStringList visited;
        for (int stop = 0; stop < stops; ++stop) {
            ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
            AccessibleObject now;
            waitUntil([&] { return !(now = focused(tree)).isNull(); }, std::chrono::seconds(2));
            if (now.role() == control.role && readsAs(now.name(), control.name))
                return;
            visited << QStringLiteral("%1 \"%2\"").arg(now.role(), now.name());
        }
        FAIL() << "Tab never reached " << control.name.toStdString() << ", it went to:\n"
               << visited.join(u'\n').toStdString();
    }

    QTemporaryDir folder;
    FakeBackendProcess backend;
    AccessibleObject tree;
};

} // namespace

TEST_F(KeyboardFirstRun, TheStepsGoByTabAndReturnAndTheRecorderSavesWithReturn) {
    HostProcess host;
    const QString window = launch(host);
    ASSERT_FALSE(window.isEmpty()) << "no main window";
    expectText(tree, QStringLiteral("Press one shortcut"));
    EXPECT_TRUE(windowHasIcon(window)) << "the window shows no Tarvelo icon";
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));

    // The first Tab stop is the page's own button, and Return presses it.
    ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
    AccessibleObject first;
    ASSERT_TRUE(waitUntil([&] { return !(first = focused(tree)).isNull(); }));
    EXPECT_EQ(first.role().toStdString(), "push button");
    EXPECT_EQ(first.name().toStdString(), "Get started");
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(tree, QStringLiteral("Which language"));
    // The drop-downs read as such, named by their labels.
    for (const QString& label : {QStringLiteral("I’m learning"), QStringLiteral("Explanations in")})
        EXPECT_FALSE(findControl(tree, {QStringLiteral("combo box"), label}).isNull())
            << spokenText(tree).toStdString();
    ASSERT_NO_FATAL_FAILURE(tabTo(button(QStringLiteral("Continue"))));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(tree, QStringLiteral("Allow on-device capture"));
    ASSERT_NO_FATAL_FAILURE(tabTo(button(QStringLiteral("Allow on-device capture"))));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(tree, QStringLiteral("Capture shortcut"));
    ASSERT_NO_FATAL_FAILURE(tabTo(button(QStringLiteral("Change…"))));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    // Return saves what the recorder took; a key it cannot take leaves it open.
    const AccessibleObject recorder =
        waitForControl(tree, {QStringLiteral("dialog"), QStringLiteral("Change Capture shortcut")});
    ASSERT_FALSE(recorder.isNull()) << spokenText(tree).toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+k")));
    expectText(recorder, QStringLiteral("Ctrl+Shift+K"));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([] {
        const QVariantMap stored = tarvelo::platform::SettingsUserDefaults()
                                       .value(QStringLiteral("tarvelo.shortcut.capture"))
                                       .toMap();
        return stored.value(QStringLiteral("key")).toString() == QLatin1String("K");
    })) << spokenText(tree).toStdString();
    EXPECT_TRUE(waitForSpokenTextGone(tree, QStringLiteral("Press the new key combination")));
    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
