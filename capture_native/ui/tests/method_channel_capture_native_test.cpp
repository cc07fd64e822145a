/*
 * Tests MethodChannelCaptureNative in both directions against a FakeHost. For calls to the host,
 * run() awaits the task through outcome(), which folds a value, a host error or a parse failure
 * into one line of text, so a test compares strings whatever the return type. For calls from the
 * host, a test connects to the client's signals and sends messages with callModule(), checking
 * both the signals and the replies. The last test covers the snapshot stream and its shared
 * subscriptions.
 */
#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/platform_call_error.h"
#include "capture_native/ui/tests/fake_host.h"
#include "tests/support/async_wait.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_native;
using namespace tarvelo::capture_native::protocol;
using tarvelo::capture_native::testing::FakeHost;
using tarvelo::engine::InProcessMessenger;
using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// The describe() overloads give outcome() its text for each result type. A new one has to stand
// above outcome(): the template finds these by ordinary lookup where it is defined, not where it
// is used. A plain char literal would pick this overload, since pointer to bool is a built-in
// conversion and the one to QString is not.
QString describe(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString describe(const QString& value) {
    return QLatin1Char('"') + value + QLatin1Char('"');
}
QString describe(const SavedExport& value) {
    // A saved file reads as its quoted path and then "shown", with that word left out when the
    // file was not revealed.
    return describe(value.path) + (value.revealed ? QStringLiteral(" shown") : QString());
}
QString describe(const std::optional<SavedExport>& value) {
    return value ? describe(*value) : QStringLiteral("none");
}
QString describe(const QList<QVariantMap>& value) {
    return QStringLiteral("%1 maps").arg(value.size());
}
QString describe(const QList<TarveloShortcut>& value) {
    QStringList parts;
    for (const TarveloShortcut& s : value)
        parts << s.action + QLatin1Char('=') + s.display;
    return QLatin1Char('[') + parts.join(u',') + QLatin1Char(']');
}
QString describe(ShortcutRoute value) {
    return shortcutRouteName(value);
}
QString describe(const TarveloShortcut& value) {
    return value.action + QLatin1Char('=') + value.display;
}

// "ok <value>", "error <code>: <message>" or "parse <what>".
template <typename T> QCoro::Task<QString> outcome(QCoro::Task<T> task) {
    // An exception from the awaited task is thrown again at co_await, so both awaits stay inside
    // the try. Types other than the two caught here pass on to the caller.
    try {
        // A void task has no value to store or describe, so it needs its own branch.
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return QStringLiteral("ok");
        } else {
            const T value = co_await std::move(task);
            co_return QStringLiteral("ok ") + describe(value);
        }
    } catch (const PlatformCallError& e) {
        co_return QStringLiteral("error ") + e.code() + QStringLiteral(": ") + e.message();
    } catch (const ChannelParseError& e) {
        co_return QStringLiteral("parse ") + QString::fromStdString(e.what());
    }
}

// Title, key and modifiers are fillers: describe() shows action and display, which is what the
// tests tell shortcuts apart by. The display text is not worked out from the key, so "Ctrl+E" can
// stand beside the modifier "option".
QVariantMap shortcutMap(const QString& action, const QString& display) {
    return {{QStringLiteral("action"), action},
            {QStringLiteral("title"), action},
            {QStringLiteral("key"), QStringLiteral("E")},
            {QStringLiteral("modifiers"), QVariantList{QStringLiteral("option")}},
            {QStringLiteral("display"), display}};
}

class PluginClientTest : public ::testing::Test {
protected:
    PluginClientTest() {
        std::tie(hostEnd, moduleEnd) = InProcessMessenger::createPair();
        host = std::make_shared<FakeHost>(*hostEnd);
        client = std::make_unique<MethodChannelCaptureNative>(*moduleEnd);
    }

    template <typename T> QString run(QCoro::Task<T> task) {
        // An empty result from awaitTask() becomes the text "timed out", which fails the
        // comparison instead of reading a missing value.
        return awaitTask(outcome(std::move(task))).value_or(QStringLiteral("timed out"));
    }

    // Order matters: members are destroyed from the last to the first, so the client goes before
    // the messenger end it was built on.
    std::unique_ptr<InProcessMessenger> hostEnd;
    std::unique_ptr<InProcessMessenger> moduleEnd;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<MethodChannelCaptureNative> client;
};

} // namespace

// The host has no answers set, so each call succeeds with no value. That reads as false, empty
// text, an empty list or no file; setShortcut has no such neutral value, so it fails as a parse
// error.
TEST_F(PluginClientTest, EmptyAnswersReadAsFalseEmptyOrNothing) {
    EXPECT_EQ(run(client->installId()), QStringLiteral("ok \"\""));
    EXPECT_EQ(run(client->onboardingComplete()), QStringLiteral("ok false"));
    EXPECT_EQ(run(client->hasScreenRecordingPermission()), QStringLiteral("ok false"));
    EXPECT_EQ(run(client->requestNotificationPermission()), QStringLiteral("ok false"));
    EXPECT_EQ(run(client->shortcuts()), QStringLiteral("ok []"));
    EXPECT_EQ(run(client->journalEntries(0, 500)), QStringLiteral("ok 0 maps"));
    EXPECT_EQ(run(client->saveExportFile(QStringLiteral("deck.apkg"), "x")),
              QStringLiteral("ok none"));
    EXPECT_EQ(run(client->setShortcut(QStringLiteral("capture"), QStringLiteral("E"),
                                      {QStringLiteral("option")})),
              QStringLiteral("parse setShortcut returned no shortcut"));
}

// Covers good and malformed answers side by side. An answer stays in place until replaced, so
// saveExportFile and shortcutRoute are called twice, with a new answer set in between.
TEST_F(PluginClientTest, AnswersAreConvertedAndMalformedOnesFailTheCall) {
    host->answerWith(QStringLiteral("installId"), QStringLiteral("9F2C-INSTALL"));
    host->answerWith(QStringLiteral("getShortcuts"),
                     QVariantList{shortcutMap(QStringLiteral("capture"), QStringLiteral("Alt+E")),
                                  shortcutMap(QStringLiteral("review"), QStringLiteral("Alt+R"))});
    // The first item is a map and the 3 is not: one bad item fails the whole list, with no partial
    // result.
    host->answerWith(QStringLiteral("journalEntries"),
                     QVariantList{QVariantMap{{QStringLiteral("seq"), 1}}, 3});
    host->answerWith(QStringLiteral("setShortcut"),
                     shortcutMap(QStringLiteral("capture"), QStringLiteral("Ctrl+E")));
    host->answerWith(QStringLiteral("saveExportFile"),
                     QVariantMap{{QStringLiteral("path"), QStringLiteral("/home/me/words.csv")},
                                 {QStringLiteral("revealed"), true}});
    host->answerWith(QStringLiteral("onboardingComplete"), QStringLiteral("yes"));
    host->answerWith(QStringLiteral("shortcutRoute"), QStringLiteral("commands"));

    EXPECT_EQ(run(client->installId()), QStringLiteral("ok \"9F2C-INSTALL\""));
    EXPECT_EQ(run(client->shortcuts()), QStringLiteral("ok [capture=Alt+E,review=Alt+R]"));
    EXPECT_EQ(run(client->journalEntries(0, 500)),
              QStringLiteral("parse journalEntries answered something other than a list of maps"));
    // The result is the shortcut the host answers with, not one built from the arguments.
    EXPECT_EQ(run(client->setShortcut(QStringLiteral("capture"), QStringLiteral("E"),
                                      {QStringLiteral("control")})),
              QStringLiteral("ok capture=Ctrl+E"));
    EXPECT_EQ(run(client->saveExportFile(QStringLiteral("words.csv"), "a,b")),
              QStringLiteral("ok \"/home/me/words.csv\" shown"));
    // A bare path is refused although it holds the file's location; the answer has to be a map.
    host->answerWith(QStringLiteral("saveExportFile"), QStringLiteral("/home/me/words.csv"));
    EXPECT_EQ(run(client->saveExportFile(QStringLiteral("words.csv"), "a,b")),
              QStringLiteral("parse saveExportFile answered something other than a saved file"));
    EXPECT_EQ(run(client->onboardingComplete()),
              QStringLiteral("parse onboardingComplete answered something other than a boolean"));
    EXPECT_EQ(run(client->shortcutRoute()), QStringLiteral("ok commands"));
    host->answerWith(QStringLiteral("shortcutRoute"), QStringLiteral("wayland"));
    EXPECT_EQ(run(client->shortcutRoute()),
              QStringLiteral("parse shortcutRoute answered no known route"));
}

TEST_F(PluginClientTest, HostErrorsAndUnknownMethodsFailWithTheirCode) {
    host->failWith(QStringLiteral("setShortcut"), QStringLiteral("shortcut_conflict"),
                   QStringLiteral("That shortcut is already used by Review."));
    // answerWith() and failWith() cover values and errors, so this reply is put into the table
    // directly.
    host->answers[QStringLiteral("completeOnboarding")] = [](const auto&, const auto& reply) {
        reply.notImplemented();
    };
    EXPECT_EQ(run(client->setShortcut(QStringLiteral("capture"), QStringLiteral("R"),
                                      {QStringLiteral("option")})),
              QStringLiteral("error shortcut_conflict: That shortcut is already used by Review."));
    // The host gives no text with notImplemented(), so the error carries a standard message naming
    // the method and the channel.
    EXPECT_EQ(run(client->completeOnboarding()),
              QStringLiteral("error not_implemented: No implementation found for method "
                             "completeOnboarding on channel capture_native"));
}

// Looks at what the host received and ignores the outcomes: with no answers set, setShortcut ends
// in a parse error here, yet its call is logged. The daily reminder's title and body and the title
// "Reminders on" are not arguments, so they come from the client.
TEST_F(PluginClientTest, CallsCarryTheirArgumentsAndTheFixedReminderTexts) {
    run(client->journalEntries(41, 500));
    run(client->setShortcut(QStringLiteral("review"), QStringLiteral("R"),
                            {QStringLiteral("control"), QStringLiteral("shift")}));
    run(client->scheduleDailyReminder(8, 30));
    run(client->showImmediateNotification(QStringLiteral("We'll remind you at 08:30.")));
    run(client->setAppearanceMode(QStringLiteral("dark")));
    run(client->saveExportFile(QStringLiteral("deck.apkg"), QByteArray(12, 'x')));
    EXPECT_EQ(
        host->calls.join(u'\n').toStdString(),
        QStringLiteral(
            "journalEntries {afterSeq:41,limit:500}\n"
            "setShortcut {action:\"review\",key:\"R\",modifiers:[\"control\",\"shift\"]}\n"
            "scheduleDailyReminder {body:\"A few of your words are ready for a quick review.\","
            "hour:8,minute:30,title:\"Time to review\"}\n"
            "showImmediateNotification {body:\"We'll remind you at 08:30.\",title:\"Reminders "
            "on\"}\n"
            "setAppearanceMode {mode:\"dark\"}\n"
            "saveExportFile {bytes:<12 bytes>,suggestedName:\"deck.apkg\"}")
            .toStdString());
}

// Sends host calls from a table, checking the reply to each one and, at the end, the signals they
// raised together.
TEST_F(PluginClientTest, HostCallsBecomeSignalsOrAreIgnoredOrRefused) {
    QStringList seen;
    QObject::connect(client.get(), &CaptureNativePlatform::showSurfaceRequested,
                     [&](const QString& surface) { seen << QStringLiteral("surface ") + surface; });
    QObject::connect(client.get(), &CaptureNativePlatform::showOnboardingRequested,
                     [&] { seen << QStringLiteral("onboarding"); });
    QObject::connect(
        client.get(), &CaptureNativePlatform::captureLifecycle,
        [&](const CaptureLifecycleEvent& e) {
            seen << QStringLiteral("lifecycle %1 %2").arg(e.phase).arg(e.totalMs.value_or(-1));
        });
    QObject::connect(client.get(), &CaptureNativePlatform::overlayExplainRequested,
                     [&](const OverlayExplainRequest& r) {
                         seen << QStringLiteral("explain %1|%2|%3")
                                     .arg(r.unit, r.targetLanguage, r.explanationLanguage);
                     });
    QObject::connect(client.get(), &CaptureNativePlatform::captureSaved, [&](const SavedRef& s) {
        seen << QStringLiteral("saved ") + s.clientRowId();
    });

    struct Case {
        const char* method;
        QVariant arguments;
        const char* reply;
    };
    // Three outcomes are mixed here. Usable arguments raise a signal; an empty or non-text
    // surface, a missing or non-text phase, a bare string in place of a map and an unknown method
    // are answered ok and ignored; a non-text source or a missing seq is answered with an error.
    const Case cases[] = {
        {"showSurface", QString(""), "ok"},
        {"showSurface", 5, "ok"},
        {"showSurface", QStringLiteral("review"), "ok"},
        {"showOnboarding", QVariant(), "ok"},
        {"onCaptureLifecycle", QVariantMap{{QStringLiteral("totalMs"), 12}}, "ok"},
        {"onCaptureLifecycle", QVariantMap{{QStringLiteral("phase"), 3}}, "ok"},
        {"onCaptureLifecycle",
         QVariantMap{{QStringLiteral("phase"), QStringLiteral("completed")},
                     {QStringLiteral("totalMs"), 812.9}},
         "ok"},
        {"onCaptureLifecycle",
         QVariantMap{{QStringLiteral("phase"), QStringLiteral("presented")},
                     {QStringLiteral("source"), 7}},
         "error"},
        {"onOverlayExplainRequest",
         QVariantMap{{QStringLiteral("unit"), QStringLiteral("serendipity")}}, "ok"},
        {"onOverlayExplainRequest", QStringLiteral("serendipity"), "ok"},
        {"onCaptureSaved", QVariantMap{{QStringLiteral("clientRowId"), QStringLiteral("A1")}},
         "error"},
        {"onCaptureSaved",
         QVariantMap{{QStringLiteral("clientRowId"), QStringLiteral("A1")},
                     {QStringLiteral("seq"), 4}},
         "ok"},
        {"somethingNew", QVariant(), "ok"},
    };
    QStringList replies;
    for (const Case& c : cases) {
        const auto result = awaitTask(host->callModule(QLatin1String(c.method), c.arguments));
        replies << QLatin1String(result && result->isSuccess() ? "ok" : "error");
        EXPECT_EQ(replies.last(), QLatin1String(c.reply))
            << c.method << " " << FakeHost::render(c.arguments).toStdString();
    }
    // Five of the thirteen calls raise a signal, in the order sent. The duration 812.9 arrives as
    // 812, cut and not rounded, and the two languages missing from the explain request come out
    // empty.
    EXPECT_EQ(
        seen.join(u'\n').toStdString(),
        "surface review\nonboarding\nlifecycle completed 812\nexplain serendipity||\nsaved A1");
}

TEST_F(PluginClientTest, SnapshotsFlowWhileSubscribedAndABadOneDoesNotStopThem) {
    host->openSnapshotStream(host);
    SnapshotStream& snapshots = client->snapshots();
    // The client hands out one stream, so subscribers share a single count.
    EXPECT_EQ(&snapshots, &client->snapshots());
    QStringList seen;
    QObject::connect(&snapshots, &SnapshotStream::snapshot,
                     [&](const tarvelo::capture_core::OcrSnapshot& s) {
                         seen << QStringLiteral("snapshot %1 lines").arg(s.lines.size());
                     });
    QObject::connect(&snapshots, &SnapshotStream::failed,
                     [&](const QString&) { seen << QStringLiteral("failed"); });

    auto first = snapshots.subscribe();
    auto second = snapshots.subscribe();
    // Listening reaches the host asynchronously; sent earlier, the snapshots would be dropped.
    waitUntil([&] { return host->sink.has_value(); });
    host->sendSnapshot(QStringLiteral("not a map"));
    // This is a map, but its cursor is text, so it fails in parsing and not in the map check.
    host->sendSnapshot(QVariantMap{{QStringLiteral("cursor"), QStringLiteral("middle")}});
    host->sendSnapshot(
        QVariantMap{{QStringLiteral("cursor"),
                     QVariantMap{{QStringLiteral("x"), 0.5}, {QStringLiteral("y"), 0.5}}},
                    {QStringLiteral("lines"), QVariantList{}}});
    waitUntil([&] { return seen.size() == 3; });

    first.reset();
    // Gives a cancel that was sent too early time to arrive, so that the next check would see it.
    drainEvents();
    EXPECT_EQ(host->streamLog.join(u','), QStringLiteral("listen"));
    second.reset();
    waitUntil([&] { return host->streamLog.size() == 2; });
    EXPECT_EQ(host->streamLog.join(u','), QStringLiteral("listen,cancel"));
    EXPECT_EQ(seen.join(u','), QStringLiteral("failed,failed,snapshot 0 lines"));
}
