/*
 * Runs the plug-in with a real X11 hot-key controller and drives it with simulated key presses,
 * counting how often the capture run is triggered. The one test is a sequence whose counts build
 * on each other: a held shortcut, a refused change, an accepted change, then the review shortcut.
 * Another X client holds one combination throughout, which is what makes the refusal happen.
 */
#include "capture_native/host/plugin/tests/plugin_fixture.h"
#include "platform/hot_keys/tests/x11_keyboard.h"
#include "platform/hot_keys/x11_hot_key_controller.h"

#include <QGuiApplication>

using namespace tarvelo;
using namespace tarvelo::host;
using namespace tarvelo::testing;
using PluginTest = tarvelo::host::testing::PluginFixture;

namespace {

struct CountingCaptureRun : CaptureRun {
    void triggerCapture() override { ++triggers; }
    int triggers = 0;
};

QVariantMap shortcutArgs(const QString& action, const QString& key, const QStringList& modifiers) {
    QVariantList names;
    for (const QString& name : modifiers)
        names << name;
    return {{QStringLiteral("action"), action},
            {QStringLiteral("key"), key},
            {QStringLiteral("modifiers"), names}};
}

} // namespace

TEST_F(PluginTest, OnTheDisplayTheCaptureShortcutFiresOnceAndARefusedOneKeepsThePrevious) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "this test needs an X display";
    OtherClient other;
    // The grab must be in place before setShortcut asks for the same combination below; otherwise
    // nothing would refuse it.
    ASSERT_TRUE(other.grab('k', 0x08 | 0x01));
    start([](CaptureNativePlugin::Dependencies& services) {
        services.hotKeys = std::make_unique<platform::X11HotKeyController>();
    });
    auto run = std::make_unique<CountingCaptureRun>();
    // The plug-in takes ownership of the run, so this raw pointer is kept to read the counter
    // afterwards.
    CountingCaptureRun* capture = run.get();
    plugin->setCaptureRun(std::move(run));

    ASSERT_TRUE(holdKeys(QStringLiteral("alt+e"), 1500));
    ASSERT_TRUE(waitUntil([&] { return capture->triggers == 1; }));
    // Waiting stops at the first trigger, so the remaining events are drained to let an extra
    // trigger from the long hold show up in the count.
    drainEvents();
    EXPECT_EQ(capture->triggers, 1);

    const engine::MethodResult refused =
        call(QStringLiteral("setShortcut"),
             shortcutArgs(QStringLiteral("capture"), QStringLiteral("K"),
                          {QStringLiteral("option"), QStringLiteral("shift")}));
    EXPECT_EQ(refused.error().code, QStringLiteral("hotkey_unavailable"));
    EXPECT_EQ(call(QStringLiteral("getShortcuts"))
                  .value()
                  .toList()
                  .value(0)
                  .toMap()
                  .value(QStringLiteral("display")),
              QStringLiteral("Alt+E"));
    // The refused change must leave the old combination working, not merely displayed: the count
    // goes from 1 to 2.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    ASSERT_TRUE(waitUntil([&] { return capture->triggers == 2; }));

    const engine::MethodResult moved =
        call(QStringLiteral("setShortcut"),
             shortcutArgs(QStringLiteral("capture"), QStringLiteral("1"),
                          {QStringLiteral("control"), QStringLiteral("option")}));
    ASSERT_TRUE(moved.isSuccess()) << moved.error().message.toStdString();
    // Both the old and the new combination are pressed, but the count may rise only from 2 to 3,
    // which shows that the old one was released.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+alt+1")));
    ASSERT_TRUE(waitUntil([&] { return capture->triggers == 3; }));
    drainEvents();
    EXPECT_EQ(capture->triggers, 3);

    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    ASSERT_TRUE(waitUntil([&] { return !uiCalls.isEmpty(); }));
    EXPECT_EQ(uiCalls, QStringList{QStringLiteral("showSurface review")});
}
