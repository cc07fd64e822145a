/*
 * Checks the shortcut methods from end to end: requests enter through the channel, and their
 * effects are read from the fake hot-key controller, the defaults, the change notification and the
 * calls made to the UI module. Hot-key ids 1, 2 and 3 stand for capture, review and the word book.
 * A new shortcut has to pass validation and then be taken by the controller before it is kept; a
 * refusal at either step leaves the previous one in force. Tests that need a refusal at start-up
 * or another route adjust the services passed to start().
 */
#include "capture_native/host/plugin/host_notifications.h"
#include "capture_native/host/plugin/shortcut_preferences.h"
#include "capture_native/host/plugin/tests/plugin_fixture.h"

using namespace tarvelo;
using namespace tarvelo::host;
using PluginTest = tarvelo::host::testing::PluginFixture;
using Combination = platform::FakeHotKeyController::Combination;
namespace protocol = tarvelo::capture_native::protocol;

namespace {

// The X11 mask bit for Alt, the modifier that the protocol calls "option".
constexpr quint32 kAlt = 0x08;

// An invalid QVariant leaves its entry out, which is how the "key missing" case is made. Other
// values go in whatever their type, so malformed requests can be built too.
QVariantMap shortcutArgs(const QVariant& action, const QVariant& key, const QVariant& modifiers) {
    QVariantMap args;
    for (const auto& [name, value] :
         {std::pair{QStringLiteral("action"), action}, std::pair{QStringLiteral("key"), key},
          std::pair{QStringLiteral("modifiers"), modifiers}}) {
        if (value.isValid())
            args.insert(name, value);
    }
    return args;
}

// Gives a QVariantList, the form modifiers have in requests and replies, and not the QStringList
// form found in the stored record.
QVariantList names(std::initializer_list<const char*> list) {
    QVariantList result;
    for (const char* name : list)
        result << QString::fromLatin1(name);
    return result;
}

struct CountingCaptureRun : CaptureRun {
    void triggerCapture() override { ++triggers; }
    int triggers = 0;
};

// Collects the host's log lines for one test.
class LogLines {
public:
    // A Qt message handler is a plain function pointer, so the lambda cannot capture `this` and
    // writes to a static list instead. That list outlives the object and is emptied here. Because
    // it is shared, only one LogLines may exist at a time.
    LogLines() {
        _lines = {};
        _previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                              const QString& message) { _lines << message; });
    }
    // Puts back the handler that was active before, so later tests log as usual.
    ~LogLines() { qInstallMessageHandler(_previous); }
    const QStringList& lines() const { return _lines; }

private:
    static inline QStringList _lines;
    QtMessageHandler _previous;
};

} // namespace

TEST_F(PluginTest, StartUpRegistersTheStoredShortcutsAndPressesDoTheirActions) {
    start();
    auto run = std::make_unique<CountingCaptureRun>();
    // The plug-in takes ownership of the run, so a raw pointer is kept for reading the counter.
    CountingCaptureRun* capture = run.get();
    plugin->setCaptureRun(std::move(run));

    // The controller is given the lower-case character, although the shortcut's key is stored and
    // shown as "E".
    EXPECT_EQ(hotKeys->combination(1), (Combination{'e', kAlt}));
    EXPECT_EQ(hotKeys->combination(2), (Combination{'r', kAlt}));
    EXPECT_EQ(hotKeys->combination(3), (Combination{'b', kAlt}));
    // A desktop that lists the apps' shortcuts tells them apart by these.
    EXPECT_EQ(hotKeys->description(1), QStringLiteral("Capture the word under the pointer"));
    EXPECT_EQ(hotKeys->description(2), QStringLiteral("Open Review"));
    EXPECT_EQ(hotKeys->description(3), QStringLiteral("Open the Word Book"));

    hotKeys->press(1);
    EXPECT_EQ(capture->triggers, 1);
    hotKeys->press(2);
    hotKeys->press(3);
    // The capture trigger is counted as soon as press() returns, but the two surface calls cross
    // the messenger and have to be waited for.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return uiCalls.size() == 2; }));
    EXPECT_EQ(uiCalls, (QStringList{QStringLiteral("showSurface review"),
                                    QStringLiteral("showSurface wordBook")}));
}

TEST_F(PluginTest, AStoredShortcutTheSystemRefusesAtStartUpIsLoggedAndTheOthersWork) {
    // Has to be in place before start(), because the refusal is logged while the plug-in registers
    // its shortcuts.
    LogLines log;
    start([](CaptureNativePlugin::Dependencies& services) {
        // The combination must be marked as taken before the plug-in exists, so the test brings
        // its own controller. The fixture's `hotKeys` is null from then on, and the checks use the
        // log and the channel.
        auto keys = std::make_unique<platform::FakeHotKeyController>();
        keys->taken.insert({'r', kAlt});
        services.hotKeys = std::move(keys);
    });
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("Tarvelo: shortcut Alt+R for review is inactive")});
    // The list still has all three shortcuts, so one that could not be registered remains visible
    // to the UI module.
    const engine::MethodResult shortcuts = call(QStringLiteral("getShortcuts"));
    EXPECT_EQ(shortcuts.value().toList().size(), 3);
}

TEST_F(PluginTest, SetShortcutNormalisesRegistersStoresAndAnnounces) {
    start();
    QObject owner;
    int changes = 0;
    notifications.observe(kShortcutsChangedNotification, &owner,
                          [&](const platform::Notification&) { ++changes; });

    // " e " is trimmed and upper-cased, "Option" and "option" merge into one, and the unknown
    // "hyper" is dropped. The result is Alt+E, capture's own default, which is no conflict with
    // itself and is still stored and announced.
    const engine::MethodResult result =
        call(QStringLiteral("setShortcut"),
             shortcutArgs(QStringLiteral("capture"), QStringLiteral(" e "),
                          names({"Option", "option", "hyper"})));

    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    EXPECT_EQ(result.value().toMap(),
              (QVariantMap{{QStringLiteral("action"), QStringLiteral("capture")},
                           {QStringLiteral("title"), QStringLiteral("Capture")},
                           {QStringLiteral("key"), QStringLiteral("E")},
                           {QStringLiteral("modifiers"), names({"option"})},
                           {QStringLiteral("display"), QStringLiteral("Alt+E")}}));
    // Only the normalised key and modifiers are stored; title and display appear in the reply but
    // not in the record.
    EXPECT_EQ(plugin->defaults().value(QStringLiteral("tarvelo.shortcut.capture")).toMap(),
              (QVariantMap{{QStringLiteral("key"), QStringLiteral("E")},
                           {QStringLiteral("modifiers"), QStringList{QStringLiteral("option")}}}));
    EXPECT_EQ(changes, 1);

    const engine::MethodResult review = call(
        QStringLiteral("setShortcut"),
        shortcutArgs(QStringLiteral("review"), QStringLiteral("k"), names({"command", "shift"})));
    ASSERT_TRUE(review.isSuccess());
    EXPECT_EQ(review.value().toMap().value(QStringLiteral("display")),
              QStringLiteral("Shift+Super+K"));
    // Shift is 0x01 and Super is 0x40, together 0x41. The request named them in the other order,
    // which changes neither the mask nor the display.
    EXPECT_EQ(hotKeys->combination(2), (Combination{'k', 0x41}));
    // Index 1 is review, since the list runs capture, review, word book.
    EXPECT_EQ(call(QStringLiteral("getShortcuts"))
                  .value()
                  .toList()
                  .value(1)
                  .toMap()
                  .value(QStringLiteral("key")),
              QStringLiteral("K"));
    EXPECT_EQ(changes, 2);
}

TEST_F(PluginTest, SetShortcutRefusesBadArgumentsAndInvalidShortcutsWithoutChangingAnything) {
    start();
    // Used for the cases whose `message` is null, as every malformed request gets the same text.
    const QString badArgsMessage =
        QStringLiteral("setShortcut requires action, key, and modifiers");
    struct Case {
        const char* name;
        QVariant arguments;
        const char* code;
        const char* message;
    };
    // The malformed requests come first, then well-formed ones that break a shortcut rule. F5 is
    // sent without modifiers and is still reported for its key. "fn" is not a known modifier, so
    // it counts as none. Nothing is stored for capture, so the conflict is with its default,
    // Alt+E.
    const Case cases[] = {
        {"no arguments", QVariant(), "bad_args", nullptr},
        {"action with a capital",
         shortcutArgs(QStringLiteral("Capture"), QStringLiteral("K"), names({"option"})),
         "bad_args", nullptr},
        {"unknown action",
         shortcutArgs(QStringLiteral("settings"), QStringLiteral("K"), names({"option"})),
         "bad_args", nullptr},
        {"key missing", shortcutArgs(QStringLiteral("capture"), QVariant(), names({"option"})),
         "bad_args", nullptr},
        {"modifiers not a list",
         shortcutArgs(QStringLiteral("capture"), QStringLiteral("K"), QStringLiteral("option")),
         "bad_args", nullptr},
        {"a modifier not text",
         shortcutArgs(QStringLiteral("capture"), QStringLiteral("K"),
                      QVariantList{QStringLiteral("option"), 1}),
         "bad_args", nullptr},
        {"F5", shortcutArgs(QStringLiteral("capture"), QStringLiteral("F5"), QVariantList()),
         "unsupported_key", "The key 'F5' is not supported for a global shortcut."},
        {"no modifier", shortcutArgs(QStringLiteral("capture"), QStringLiteral("K"), names({"fn"})),
         "missing_modifier", "Use at least one modifier key."},
        {"capture's combination",
         shortcutArgs(QStringLiteral("review"), QStringLiteral("E"), names({"option"})),
         "shortcut_conflict", "That shortcut is already used by Capture."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::MethodResult result = call(QStringLiteral("setShortcut"), c.arguments);
        ASSERT_TRUE(result.isError());
        EXPECT_EQ(result.error(), (engine::PlatformError{QString::fromLatin1(c.code),
                                                         c.message ? QString::fromLatin1(c.message)
                                                                   : badArgsMessage,
                                                         {}}));
    }
    // A refused request must leave no trace: nothing is stored, and review is still registered as
    // Alt+R.
    EXPECT_FALSE(plugin->defaults().value(QStringLiteral("tarvelo.shortcut.capture")).isValid());
    EXPECT_FALSE(plugin->defaults().value(QStringLiteral("tarvelo.shortcut.review")).isValid());
    EXPECT_EQ(hotKeys->combination(2), (Combination{'r', kAlt}));
}

TEST_F(PluginTest, AShortcutTheSystemRefusesKeepsThePreviousOne) {
    start();
    // Review first gets a shortcut other than its default. After the refusal, Ctrl+Alt+1 then
    // shows that the previous shortcut was kept, where Alt+R would mean a fall back to the
    // default.
    ASSERT_TRUE(call(QStringLiteral("setShortcut"),
                     shortcutArgs(QStringLiteral("review"), QStringLiteral("1"),
                                  names({"control", "option"})))
                    .isSuccess());
    // Shift+Super+K is marked as taken only now. It passes validation, since no other action uses
    // it, and is then refused by the controller.
    hotKeys->taken.insert({'k', 0x41});
    QObject owner;
    int changes = 0;
    // Observing starts after the first, successful change, so the count covers the refused one
    // alone.
    notifications.observe(kShortcutsChangedNotification, &owner,
                          [&](const platform::Notification&) { ++changes; });

    const engine::MethodResult result = call(
        QStringLiteral("setShortcut"),
        shortcutArgs(QStringLiteral("review"), QStringLiteral("K"), names({"shift", "command"})));

    EXPECT_EQ(result.error(),
              (engine::PlatformError{
                  QStringLiteral("hotkey_unavailable"),
                  QStringLiteral("That shortcut is already used by the system or another app."),
                  {}}));
    // Ctrl is 0x04 and Alt is 0x08, together 0x0c: the earlier combination is still registered, or
    // registered again.
    EXPECT_EQ(hotKeys->combination(2), (Combination{'1', 0x0c}));
    EXPECT_EQ(call(QStringLiteral("getShortcuts"))
                  .value()
                  .toList()
                  .value(1)
                  .toMap()
                  .value(QStringLiteral("display")),
              QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(changes, 0);
    hotKeys->press(2);
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return !uiCalls.isEmpty(); }));
    EXPECT_EQ(uiCalls, QStringList{QStringLiteral("showSurface review")});
}

TEST_F(PluginTest, ShortcutRouteAnswersHowTheShortcutsReachTheHost) {
    const struct Case {
        protocol::ShortcutRoute route;
        const char* wire;
    } cases[] = {
        {protocol::ShortcutRoute::X11Keys, "x11"},
        {protocol::ShortcutRoute::Portal, "portal"},
        {protocol::ShortcutRoute::Commands, "commands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        start(
            [&](CaptureNativePlugin::Dependencies& services) { services.shortcutRoute = c.route; });
        const engine::MethodResult route = call(QStringLiteral("shortcutRoute"));
        ASSERT_TRUE(route.isSuccess());
        EXPECT_EQ(route.value(), QString::fromLatin1(c.wire));
        // start() builds the next plug-in before its assignment releases the old one, so without
        // this reset two would briefly exist on the same notification center.
        plugin.reset();
    }
}
