/*
 * Saves captured units along two routes, the overlay's Save and the "saveCapture" method, and
 * checks the journal entries, the messages sent to the UI and what the overlay's view records. A
 * save starts on the main thread, is written on the journal's queue and is answered back on the
 * main thread. Tests therefore wait for the queue first and drain events second, before they look
 * at results. A second fixture swaps in a journal whose writes fail, and the last test checks the
 * duration arithmetic with no plug-in at all.
 */
#include "capture_native/host/plugin/capture_lifecycle.h"
#include "overlay_bridge_fixture.h"

#include <QDateTime>
#include <cerrno>
#include <future>

using namespace tarvelo;
using namespace tarvelo::host;

namespace {

class CaptureSavingTest : public host::testing::OverlayBridgeFixture {
protected:
    QVariantList journalEntries() {
        // Reading on the journal's own queue puts this read behind the saves already handed to it.
        // Starting after 0 takes in the whole journal, which the tests that count entries rely on.
        return plugin->journal().queue().sync([&] { return plugin->journal().entriesAfter(0); });
    }
    // Until the saves handed to the journal's queue are answered on the main thread.
    void settleSaves() {
        // The empty job returns once the jobs queued before it have run, and by then their answers
        // are waiting as main-thread events. Draining first would miss those answers.
        plugin->journal().queue().sync([] {});
        tarvelo::testing::drainEvents();
    }
    // The lines sent since the last take, with the journal's new row id and sequence number
    // in place of their values.
    QStringList takeUiCallsNamed(const QVariantMap& saved) {
        QStringList lines = takeUiCalls();
        // The sequence number is replaced together with its key, so a duration that happens to
        // hold the same digits stays as it is. With seq 3, only "seq":3 is rewritten.
        for (QString& line : lines)
            line.replace(saved.value("clientRowId").toString(), "<row>")
                .replace(QStringLiteral("\"seq\":%1").arg(saved.value("seq").toLongLong()),
                         "\"seq\":<seq>");
        return lines;
    }
};

TEST_F(CaptureSavingTest, ASaveFromTheOverlayIsJournalledThenReportedCompletedThenSaved) {
    // An empty QVariant in the span stands for an entry without one. The two flags are what the
    // completed report should say: hasContext is true only when the trimmed context holds more
    // than the unit.
    struct Case {
        const char* name;
        QString unit;
        QString context;
        QString pickedLanguage;
        QVariant spanStart, spanEnd;
        bool hasContext, langOverride;
    };
    // Spans count characters in the trimmed context and exclude the end: in "A word here" the unit
    // covers 2 to 5, giving 2 and 6, and is found although it was passed as "Word". "  word " is
    // trimmed first, hence 0 and 4. With two matches neither is picked, and both ends stay empty.
    const Case cases[] = {
        {"unit among other words", "Word", "A word here", "", 2, 6, true, false},
        {"context is the unit apart from spaces", "word", "  word ", "", 0, 4, false, false},
        {"no context", "word", "", "", {}, {}, false, false},
        {"unit twice: no span", "word", "word for word", "", {}, {}, true, false},
        {"saved in another language", "Wort", "ein Wort", "de", 4, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is timed from here on the fixture's hand-moved clock: 120 ms until the
        // overlay shows, then 2500 ms until Save, so the report must give a total of 2620.
        callNil("triggerCapture");
        uptime += 120 * kMs;
        callNil("showOverlay", QVariantMap{{"unit", c.unit},
                                           {"context", c.context},
                                           {"targetLanguage", "en"},
                                           {"source", "selection"}});
        // Drops what triggering and showing sent, so the comparison below sees only what comes
        // from picking a language and saving.
        takeUiCalls();
        if (!c.pickedLanguage.isEmpty())
            bridge->overlay()->languagePicked(c.pickedLanguage);
        uptime += 2500 * kMs;
        // capturedAt comes from the wall clock, not from the hand-moved uptime, so it can only be
        // bracketed between two readings.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        bridge->overlay()->handleSave();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        settleSaves();

        // The cases share one journal, which grows by an entry each time round; the newest is this
        // case's.
        const QVariantMap entry = journalEntries().last().toMap();
        EXPECT_EQ(entry.value("surfaceUnit"), c.unit);
        EXPECT_EQ(entry.value("contextText"),
                  c.context.trimmed().isEmpty() ? QVariant() : QVariant(c.context.trimmed()));
        // A language picked in the overlay replaces the one it was shown with, for the unit and
        // its context alike.
        const QString language = c.pickedLanguage.isEmpty() ? "en" : c.pickedLanguage;
        EXPECT_EQ(entry.value("targetLanguage"), language);
        EXPECT_EQ(entry.value("contextLanguage"), language);
        EXPECT_EQ(entry.value("source"), "selection");
        EXPECT_EQ(entry.value("spanStart"), c.spanStart);
        EXPECT_EQ(entry.value("spanEnd"), c.spanEnd);
        EXPECT_GE(entry.value("capturedAt").toLongLong(), before);
        EXPECT_LE(entry.value("capturedAt").toLongLong(), after);

        // The whole list is compared, so this fixes the order as well: the completed report goes
        // out before the saved message, and nothing else is sent.
        EXPECT_EQ(
            takeUiCallsNamed(entry),
            (QStringList{
                QStringLiteral(R"(onCaptureLifecycle {"clientRowId":"<row>","hasContext":%1,)"
                               R"("langOverride":%2,"panelToSaveMs":2500,"phase":"completed",)"
                               R"("selToPanelMs":120,"source":"selection","totalMs":2620})")
                    .arg(c.hasContext ? "true" : "false", c.langOverride ? "true" : "false"),
                R"(onCaptureSaved {"clientRowId":"<row>","seq":<seq>})"}));
        EXPECT_EQ(view->lines("save").last(), "save 2") << "shown saved";

        // Gives the saved overlay time to close. The save has already ended this capture, so
        // neither the closing nor the next trigger may report it as abandoned.
        scheduler->advance(std::chrono::milliseconds(700));
        callNil("triggerCapture");
        EXPECT_EQ(takeUiCalls(), QStringList()) << "closing and a new capture abandon nothing";
    }
}

// The journal's queue may be busy for seconds (a long journal read at start-up): the
// overlay's Save and "saveCapture" do not hold the main thread meanwhile.
TEST_F(CaptureSavingTest, SavesWaitForABusyJournalOffTheMainThread) {
    using namespace std::chrono_literals;
    callNil("triggerCapture");
    callNil("showOverlay", QVariantMap{{"unit", "word"}, {"source", "ocr"}});
    takeUiCalls();
    // The job posted next holds the queue until the promise is set. Its wait is limited to 3 s, so
    // a failed assertion cannot hang the test, yet is long enough that a main thread waiting for
    // it would break the 1 s limit below. The future is shared because a plain one would make the
    // lambda impossible to copy.
    std::promise<void> release;
    plugin->journal().queue().post(
        [busy = release.get_future().share()] { busy.wait_for(std::chrono::seconds(3)); });

    const auto started = std::chrono::steady_clock::now();
    bridge->overlay()->handleSave();
    std::optional<engine::MethodResult> saved;
    ui->invokeMethod(
          "saveCapture",
          QVariantMap{{"surfaceUnit", "other"}, {"targetLanguage", "en"}, {"source", "ocr"}})
        .then([&](engine::MethodResult result) { saved = std::move(result); });
    // Draining here shows that no answer is pending: both saves are still stuck behind the busy
    // job.
    tarvelo::testing::drainEvents();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "the main thread waited";
    EXPECT_EQ(view->lines("save").last(), "save 1") << "saving until the journal answers";
    EXPECT_FALSE(saved.has_value());
    EXPECT_EQ(takeUiCalls(), QStringList());

    release.set_value();
    // The "saveCapture" call was handed over second, so once it is answered the overlay's save has
    // been answered too, and the checks below need no further wait.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(saved->isSuccess());
    EXPECT_EQ(view->lines("save").last(), "save 2");
    EXPECT_EQ(journalEntries().size(), 2);
    // Two entries were written but one message was sent: the caller of "saveCapture" learns the
    // outcome from its reply instead.
    EXPECT_EQ(takeUiCalls().filter("onCaptureSaved").size(), 1);
}

TEST_F(CaptureSavingTest, OverlaySavesThatCannotBeWrittenSayWhy) {
    // A missing message means that the save is expected to succeed.
    struct Case {
        const char* name;
        QString unit;
        QString source;
        std::optional<QString> message;
    };
    const Case cases[] = {
        // The person reads a sentence, never the internal reason.
        {"source in upper case", "word", "OCR", "Couldn’t save — try again"},
        {"punctuation only", "\u2026", "ocr", "There’s no word here to save."},
        {"digits are word content", "42", "clipboard", std::nullopt},
    };
    // Calling the saving code directly lets the test watch the callback itself. No capture has
    // been triggered, so a successful save sends the saved message alone.
    HostCaptureSaving saving(*plugin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = journalEntries().size();
        int calls = 0;
        std::optional<QString> message;
        bool saved = false;
        saving.saveFromOverlay({c.unit, std::nullopt, "en", c.source},
                               [&](bool ok, std::optional<QString> text) {
                                   ++calls;
                                   saved = ok;
                                   message = text;
                               });
        // Settling comes before counting, so that a second, late answer would be noticed as well.
        settleSaves();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(saved, !c.message);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(journalEntries().size(), before + (c.message ? 0 : 1));
        const QStringList sent = takeUiCalls();
        EXPECT_EQ(sent.size(), c.message ? 0 : 1) << "no capture timed: no completed report";
        // EXPECT_EQ does not stop the test, so the list is checked again before its first line is
        // read.
        if (!c.message && !sent.isEmpty()) {
            EXPECT_TRUE(sent[0].startsWith("onCaptureSaved "));
        }
    }
}

TEST_F(CaptureSavingTest, SaveCaptureChecksItsArguments) {
    struct Case {
        const char* name;
        QVariant arguments;
        QString message;
    };
    const QVariantMap valid{{"surfaceUnit", "word"}, {"targetLanguage", "en"}, {"source", "ocr"}};
    // Inserting a map overwrites keys that are already there, so each case built this way differs
    // from a valid call only in the values it names.
    const auto with = [&valid](const QVariantMap& extra) {
        QVariantMap arguments = valid;
        arguments.insert(extra);
        return arguments;
    };
    const QString required = "saveCapture requires surfaceUnit, targetLanguage, source";
    // A missing key, a value of the wrong type and arguments that are no map share one message. A
    // span needs both ends, a start of at least 0 and an end not before the start; 5 to 4 fails,
    // while the next test has 5 to 5 accepted.
    const Case cases[] = {
        {"not a map", QVariantList{}, required},
        {"no source", QVariantMap{{"surfaceUnit", "word"}, {"targetLanguage", "en"}}, required},
        {"unit of another kind", with({{"surfaceUnit", 5}}), required},
        {"unknown source", with({{"source", "OCR"}}), "unknown source 'OCR'"},
        {"no word content", with({{"surfaceUnit", "..."}}), "surfaceUnit has no word content"},
        {"end alone", with({{"spanEnd", 4}}), "invalid span"},
        {"start alone", with({{"spanStart", 0}}), "invalid span"},
        {"negative start", with({{"spanStart", -1}, {"spanEnd", 3}}), "invalid span"},
        {"end before start", with({{"spanStart", 5}, {"spanEnd", 4}}), "invalid span"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("saveCapture", c.arguments).error(), badArgs(c.message));
    }
    EXPECT_EQ(journalEntries().size(), 0);
}

TEST_F(CaptureSavingTest, SaveCaptureWritesWhatItGotAndReportsNothing) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // This route stores the unit with its spaces and accepts an empty span. A context of the wrong
    // type is dropped instead of failing the call, and a missing capturedAt becomes the current
    // time.
    const engine::MethodResult empty = call("saveCapture", QVariantMap{{"surfaceUnit", " word "},
                                                                       {"targetLanguage", "de"},
                                                                       {"source", "clipboard"},
                                                                       {"spanStart", 5},
                                                                       {"spanEnd", 5},
                                                                       {"contextText", 7}});
    ASSERT_TRUE(empty.isSuccess());
    const engine::MethodResult full = call("saveCapture", QVariantMap{{"surfaceUnit", "word"},
                                                                      {"targetLanguage", "en"},
                                                                      {"source", "ocr"},
                                                                      {"contextText", "a word"},
                                                                      {"contextLanguage", "fr"},
                                                                      {"capturedAt", 1234}});
    ASSERT_TRUE(full.isSuccess());

    const QVariantList entries = journalEntries();
    ASSERT_EQ(entries.size(), 2);
    const QVariantMap first = entries[0].toMap();
    EXPECT_EQ(empty.value().toMap(), (QVariantMap{{"clientRowId", first.value("clientRowId")},
                                                  {"seq", first.value("seq")}}));
    EXPECT_EQ(first.value("surfaceUnit"), " word ");
    EXPECT_EQ(first.value("spanStart"), 5);
    EXPECT_EQ(first.value("contextText"), QVariant()) << "a number is no context";
    EXPECT_EQ(first.value("contextLanguage"), QVariant()) << "not taken from the target";
    EXPECT_GE(first.value("capturedAt").toLongLong(), before);
    EXPECT_LE(first.value("capturedAt").toLongLong(), QDateTime::currentMSecsSinceEpoch());
    const QVariantMap second = entries[1].toMap();
    EXPECT_EQ(second.value("capturedAt"), 1234);
    EXPECT_EQ(second.value("contextLanguage"), "fr");
    EXPECT_EQ(full.value().toMap().value("seq"), second.value("seq"));
    EXPECT_EQ(takeUiCalls(), QStringList());
}

// A journal whose disk refuses every write.
class FullDisk : public JournalSyscalls {
public:
    // Fails the way the system call does, with -1 and the reason in errno. The journal turns this
    // into the "writeFailed" seen below.
    ssize_t write(int, const void*, size_t) override {
        errno = ENOSPC;
        return -1;
    }
};

class FailingJournalTest : public host::testing::OverlayBridgeFixture {
protected:
    // The journal is replaced among the plug-in's dependencies. The lambda uses the inherited
    // folder, so the base class may call it only once that member has been constructed.
    FailingJournalTest()
        : OverlayBridgeFixture([this](CaptureNativePlugin::Dependencies& services) {
            services.journal = std::make_unique<CaptureJournal>(
                folder.filePath(QStringLiteral("full")), std::make_unique<FullDisk>());
        }) {}
};

TEST_F(FailingJournalTest, AJournalFailureIsTheSaveErrorAndReportsNothing) {
    // The channel's caller gets the internal reason as the message, whereas the overlay further
    // down shows a sentence for the same failure.
    EXPECT_EQ(
        call("saveCapture",
             QVariantMap{{"surfaceUnit", "word"}, {"targetLanguage", "en"}, {"source", "ocr"}})
            .error(),
        (engine::PlatformError{"save_failed", "writeFailed", {}}));

    callNil("triggerCapture");
    callNil("showOverlay", QVariantMap{{"unit", "word"}});
    takeUiCalls();
    bridge->overlay()->handleSave();
    plugin->journal().queue().sync([] {});
    tarvelo::testing::drainEvents();
    EXPECT_EQ(view->lines("hint"),
              QStringList("hint Couldn’t save — the disk may be full or read-only."));
    EXPECT_EQ(view->lines("save").last(), "save 0") << "ready to try again";
    EXPECT_EQ(takeUiCalls(), QStringList());
    // A failed save leaves the capture open, so dismissing the overlay still sends one message.
    // After a successful save it would send none.
    bridge->overlay()->dismiss();
    EXPECT_EQ(takeUiCalls().size(), 1) << "still awaited: the dismissal abandons it";
}

TEST(CaptureLifecycleDuration, WholeMillisecondsUpToAnHour) {
    struct Case {
        quint64 from, to;
        qint64 ms;
    };
    const quint64 ms = 1'000'000;
    // Nanoseconds are cut down to whole milliseconds, so 1'500'000 gives 1. An end before the
    // start gives 0 where unsigned subtraction would wrap round to a huge number, and two hours
    // are capped at 3'600'000.
    const Case cases[] = {
        {0, 999'999, 0},
        {0, 1'000'000, 1},
        {0, 1'500'000, 1},
        {5 * ms, 2 * ms, 0},
        {10, 10 + 7200'000 * ms, 3'600'000},
        {0, 3'600'000 * ms, 3'600'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.from).arg(c.to).toStdString());
        EXPECT_EQ(CaptureLifecycle::durationMs(c.from, c.to), c.ms);
    }
}

} // namespace
