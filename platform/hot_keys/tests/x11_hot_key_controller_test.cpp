/*
 * Runs the X11 controller against a real X display, with xdotool as the keyboard and a second X
 * connection as the rival application. Handlers append their names to the fixture's `fired` list,
 * which thus shows which hot keys ran, how often and in what order. Since handlers run on a later
 * turn of the event loop, the tests wait for the expected count and then drain events, so that a
 * press too many shows up as well.
 */
#include "platform/hot_keys/tests/x11_keyboard.h"
#include "platform/hot_keys/x11_hot_key_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tarvelo::platform;
using namespace tarvelo::testing;

namespace {

constexpr quint32 kAlt = 0x8;
constexpr quint32 kCtrl = 0x4;
constexpr quint32 kShift = 0x1;

class X11HotKeyTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so without X there is one clear
    // message.
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests need an X display";
    }
    // The handler holds `this`, so the fixture has to outlive the controller; each controller here
    // is local to a test body and does.
    HotKeyController::Handler count(const QString& name) {
        return [this, name] { fired << name; };
    }
    QStringList fired;
};

} // namespace

TEST_F(X11HotKeyTest, APressFiresItsHandlerOnceAlsoWhenHeldOrWithCapsLock) {
    X11HotKeyController hotKeys;
    ASSERT_TRUE(hotKeys.registerHotKey('e', kAlt, 1, {}, count(QStringLiteral("capture"))));
    ASSERT_TRUE(hotKeys.registerHotKey('r', kAlt | kShift, 2, {}, count(QStringLiteral("review"))));
    EXPECT_TRUE(hotKeys.isRegistered());

    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    ASSERT_TRUE(waitUntil([&] { return fired.size() == 1; }));
    EXPECT_EQ(fired, QStringList{QStringLiteral("capture")});

    // Held well past the auto-repeat delay: still one press.
    ASSERT_TRUE(holdKeys(QStringLiteral("alt+shift+r"), 1500));
    ASSERT_TRUE(waitUntil([&] { return fired.size() == 2; }));
    drainEvents();

    // The wrong modifiers, or none, are not the hot key.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+e")));
    // Neither of these two presses may add to `fired`. The count stays at 2, and the wait for 3
    // below is met by the press under Caps Lock.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));

    ASSERT_TRUE(pressKeys(QStringLiteral("Caps_Lock")));
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    // Caps Lock is a toggle on the shared display, so it is pressed a second time to leave the
    // keyboard as it was for the next test.
    ASSERT_TRUE(pressKeys(QStringLiteral("Caps_Lock")));
    ASSERT_TRUE(waitUntil([&] { return fired.size() == 3; }));
    drainEvents();
    EXPECT_EQ(fired, (QStringList{QStringLiteral("capture"), QStringLiteral("review"),
                                  QStringLiteral("capture")}));
}

TEST_F(X11HotKeyTest, RegisteringAnIdAgainReplacesItsKeyAndUnregisteringFreesIt) {
    X11HotKeyController hotKeys;
    ASSERT_TRUE(hotKeys.registerHotKey('e', kAlt, 1, {}, count(QStringLiteral("first"))));
    ASSERT_TRUE(
        hotKeys.registerHotKey('k', kCtrl | kShift, 1, {}, count(QStringLiteral("second"))));

    // The replaced combination is pressed first: were its grab still held, "first" would stand
    // ahead of "second" in the list.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+shift+k")));
    ASSERT_TRUE(waitUntil([&] { return !fired.isEmpty(); }));
    drainEvents();
    EXPECT_EQ(fired, QStringList{QStringLiteral("second")});

    hotKeys.unregisterHotKey(1);
    EXPECT_FALSE(hotKeys.isRegistered());
    // Id 7 was never registered, and removing it must do nothing.
    hotKeys.unregisterHotKey(7);
    EXPECT_FALSE(hotKeys.isRegistered());
    // The combination is free again for any client.
    EXPECT_TRUE(OtherClient().grab('k', kCtrl | kShift));
}

TEST_F(X11HotKeyTest, ACombinationAnotherClientHoldsIsRefusedAndTheIdStaysEmpty) {
    OtherClient other;
    ASSERT_TRUE(other.grab('b', kAlt));
    X11HotKeyController hotKeys;
    ASSERT_TRUE(hotKeys.registerHotKey('b', kAlt | kCtrl, 3, {}, count(QStringLiteral("allowed"))));

    // Id 3 held Ctrl+Alt+B until here. The refusal must also leave that one removed, which the
    // next check shows. The other client grabbed the combination without any lock modifier, and
    // that single conflict is enough to refuse it.
    EXPECT_FALSE(hotKeys.registerHotKey('b', kAlt, 3, {}, count(QStringLiteral("word book"))));
    EXPECT_FALSE(hotKeys.isRegistered());
    // No key of the layout produces this keysym, so it is refused before any grab is tried.
    EXPECT_FALSE(
        hotKeys.registerHotKey(0x1008ff99, kAlt, 4, {}, count(QStringLiteral("no such key"))));
}

TEST_F(X11HotKeyTest, AKeyboardLayoutChangeKeepsTheHotKeyOnItsLetter) {
    X11HotKeyController hotKeys;
    ASSERT_TRUE(hotKeys.registerHotKey('z', kAlt, 1, {}, count(QStringLiteral("z"))));

    // The German layout puts Z where the US layout has Y.
    ASSERT_TRUE(xdotool({QStringLiteral("exec"), QStringLiteral("--sync"),
                         QStringLiteral("setxkbmap"), QStringLiteral("de")}));
    QThread::msleep(200);
    drainEvents();
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+z")));
    // The result is kept and checked only after the US layout is back, so a failure does not leave
    // the German one to later tests.
    const bool fires = waitUntil([&] { return fired.size() == 1; });
    QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    drainEvents();
    EXPECT_TRUE(fires);
}

TEST_F(X11HotKeyTest, EveryPressFiresWhileOneOfOurOwnWindowsHasTheFocus) {
    X11HotKeyController hotKeys;
    ASSERT_TRUE(hotKeys.registerHotKey('e', kAlt, 1, {}, count(QStringLiteral("capture"))));
    QLineEdit field;
    field.setGeometry(100, 100, 300, 40);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &field; }));

    // Several presses, because each release has to end the held state: if it did not, the second
    // press would pass for auto-repeat and the wait would fail.
    for (int press = 1; press <= 3; ++press) {
        ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
        ASSERT_TRUE(waitUntil([&] { return fired.size() == press; })) << "press " << press;
    }
    // The hot key never reaches the field; the same letter typed alone still does.
    ASSERT_TRUE(pressKeys(QStringLiteral("e")));
    ASSERT_TRUE(waitUntil([&] { return field.text() == QStringLiteral("e"); }));
    drainEvents();
    EXPECT_EQ(fired.size(), 3);
}
