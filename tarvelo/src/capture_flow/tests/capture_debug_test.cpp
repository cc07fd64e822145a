/*
 * Checks the capture dump: how the marker file switches it on, what one JSON line holds, and how
 * the file grows. The fixture plays snapshots through the fake host, waits for the matching
 * results from the capture stream, then reads the dump back as lines. Tests that dump live
 * captures must place the marker before they call maybeEnable, and call that before they send
 * anything. Timestamp, clipboard handling and size limit are tested by calling CaptureDebug
 * directly, without sending snapshots.
 */
#include "tarvelo/src/capture_flow/capture_debug.h"
#include "tarvelo/src/capture_flow/tests/capture_repository_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <ctime>
#include <nlohmann/json.hpp>

using namespace tarvelo;
using capture_core::CaptureResult;
using capture_core::testing::pointMap;
using capture_core::testing::wordLine;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

class CaptureDebugTest : public tarvelo::testing::CaptureRepositoryTest {
protected:
    // The base fixture deletes the module folder, and QFile creates files but not folders, so
    // touch would fail without this.
    CaptureDebugTest() { QDir().mkpath(platform::app_paths::moduleFolder()); }

    static void touch(const QString& name, const QByteArray& content = {}) {
        QFile file(moduleFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArrayList dumpLines() {
        QFile file(moduleFile(QLatin1String(CaptureDebug::kDumpFileName)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each entry ends in a line break, so two entries split into three pieces, the last one
        // empty. That piece is checked and removed, which leaves one list item per entry.
        QByteArrayList lines = file.readAll().split('\n');
        EXPECT_TRUE(lines.last().isEmpty()) << "the last line lacks its line break";
        lines.removeLast();
        return lines;
    }

    // Sends the snapshots through the host's stream and answers the results the capture
    // stream gave, in order.
    QList<CaptureResult> capture(capture_native::CaptureNative& native,
                                 const QVariantList& snapshots,
                                 const std::function<void()>& onEach = {}) {
        const auto stream = native.captures();
        QList<CaptureResult> results;
        // Connected before anything is sent, so no result can be missed; the wait for the sink
        // below holds the snapshots back until the module listens to the host.
        QObject::connect(stream.get(), &capture_native::CaptureStream::capture,
                         [&](const CaptureResult& result) {
                             results << result;
                             if (onEach)
                                 onEach();
                         });
        EXPECT_TRUE(waitUntil([&] { return host->sink.has_value(); }));
        for (const QVariant& snapshot : snapshots)
            host->sendSnapshot(snapshot);
        EXPECT_TRUE(waitUntil([&] { return results.size() == snapshots.size(); }));
        return results;
    }

    static QVariantMap snapshotOn(const QString& text, double pointerX) {
        return {{QStringLiteral("lines"), QVariantList{wordLine(text, 0.1, 0.8, 0.01)}},
                {QStringLiteral("cursor"), pointMap(pointerX, 0.81)}};
    }
    static QVariantMap emptySnapshot() {
        return {{QStringLiteral("lines"), QVariantList{}},
                {QStringLiteral("cursor"), pointMap(0.5, 0.5)}};
    }
};

} // namespace

TEST_F(CaptureDebugTest, WithoutTheMarkerNothingIsDumped) {
    capture_native::CaptureNative native;
    const auto path = awaitTask(CaptureDebug::maybeEnable(native));
    ASSERT_TRUE(path);
    // Two optionals are nested: the outer one tells that the task finished, the inner one is the
    // dump's path, absent when dumping is off.
    EXPECT_EQ(*path, std::nullopt);

    EXPECT_EQ(capture(native, {snapshotOn(QStringLiteral("The quick brown fox."), 0.155)}).size(),
              1);
    EXPECT_FALSE(QFileInfo::exists(moduleFile(QLatin1String(CaptureDebug::kDumpFileName))));
}

TEST_F(CaptureDebugTest, EveryCaptureIsAppendedAfterEarlierRunsLines) {
    touch(QLatin1String(CaptureDebug::kMarkerFileName));
    CaptureDebug::append(moduleFile(QLatin1String(CaptureDebug::kDumpFileName)),
                         "{\"earlier\":true}");
    capture_native::CaptureNative native;
    const auto path = awaitTask(CaptureDebug::maybeEnable(native));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, moduleFile(QLatin1String(CaptureDebug::kDumpFileName)));

    const QList<CaptureResult> results = capture(
        native, {snapshotOn(QStringLiteral("The quick brown fox jumps."), 0.155), emptySnapshot()});
    ASSERT_EQ(results.size(), 2);
    const QByteArrayList lines = dumpLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "{\"earlier\":true}");

    // ordered_json keeps the keys in file order, while plain nlohmann::json would sort them and
    // hide a change in the order.
    const auto first = nlohmann::ordered_json::parse(lines[1].toStdString());
    std::vector<std::string> keys;
    for (const auto& item : first.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ts", "word", "sentence", "context", "source",
                                              "snapshot"}));
    // The real clock is used here, so the fraction may have three digits or six; the timestamp
    // test covers the exact cases.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"))
            .match(QString::fromStdString(first["ts"].get<std::string>()))
            .hasMatch());
    EXPECT_EQ(first["word"], "quick");
    EXPECT_EQ(first["sentence"], results[0].sentence->toStdString());
    EXPECT_EQ(first["context"], results[0].context.toStdString());
    EXPECT_EQ(first["source"], "ocr");
    EXPECT_EQ(first["snapshot"].begin().key(), "lines");
    EXPECT_EQ(first["snapshot"]["lines"][0]["text"], "The quick brown fox jumps.");
    EXPECT_EQ(first["snapshot"]["cursor"]["x"], 0.155);
    EXPECT_TRUE(first["snapshot"]["clipboard"].is_null());

    const auto second = nlohmann::ordered_json::parse(lines[2].toStdString());
    EXPECT_TRUE(second["word"].is_null());
    EXPECT_TRUE(second["snapshot"]["lines"].empty());

    const QFileInfo dump(*path.value());
    // Qt's permission flags use one hex digit each for owner, user, group and other, so 0x0077
    // masks the group and other bits.
    EXPECT_EQ(dump.permissions() & 0x0077, 0) << "group or others can read the dump";
}

TEST_F(CaptureDebugTest, DumpThatCannotBeWrittenLeavesCapturesAlone) {
    touch(QLatin1String(CaptureDebug::kMarkerFileName));
    // A folder with the dump's name makes opening it as a file fail, while maybeEnable must still
    // answer a path.
    QDir().mkpath(moduleFile(QLatin1String(CaptureDebug::kDumpFileName)));
    capture_native::CaptureNative native;
    ASSERT_TRUE(awaitTask(CaptureDebug::maybeEnable(native)).value_or(std::nullopt));

    const QList<CaptureResult> results =
        capture(native, {snapshotOn(QStringLiteral("The quick brown fox jumps."), 0.155)});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].word, QStringLiteral("quick"));
}

TEST(CaptureDebugTimestamp, LocalTimeWithMillisecondsAndMicrosecondsWhenThereAreAny) {
    // localTimestamp writes local time, so the zone is pinned to UTC; tzset makes the C library
    // read the changed variable.
    qputenv("TZ", "UTC");
    tzset();
    struct Case {
        std::int64_t micros;
        const char* text;
    };
    // Microseconds past the whole millisecond add three digits: 123000 gives .123, 123456 gives
    // .123456, and a lone 1 gives .000001.
    const Case cases[] = {
        {1700000000000000, "2023-11-14T22:13:20.000"},
        {1700000000123000, "2023-11-14T22:13:20.123"},
        {1700000000123456, "2023-11-14T22:13:20.123456"},
        {1700000000000001, "2023-11-14T22:13:20.000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::chrono::system_clock::time_point time{std::chrono::microseconds(c.micros)};
        EXPECT_EQ(CaptureDebug::localTimestamp(time), QString::fromLatin1(c.text));
    }
    qunsetenv("TZ");
    tzset();
}

TEST(CaptureDebugLine, ClipboardTextIsKeptOnlyWhenTheCaptureUsedIt) {
    capture_core::OcrSnapshot snapshot;
    snapshot.clipboard = capture_core::ClipboardCandidate{QStringLiteral("my private note"), true};
    struct Case {
        const char* name;
        capture_core::CaptureContextSource source;
        const char* clipboard;
    };
    // The note has 15 characters. When the capture came from recognition or a selection, that
    // length is written in place of the text.
    const Case cases[] = {
        {"recognised", capture_core::CaptureContextSource::ocr,
         R"({"fresh":true,"textLength":15})"},
        {"selection", capture_core::CaptureContextSource::selection,
         R"({"fresh":true,"textLength":15})"},
        {"from the clipboard", capture_core::CaptureContextSource::clipboard,
         R"({"text":"my private note","fresh":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureResult result;
        result.source = c.source;
        const auto line = nlohmann::ordered_json::parse(
            CaptureDebug::dumpLine(snapshot, result, std::chrono::system_clock::now())
                .toStdString());
        // Comparing the compact text also proves the key order and that no "text" key is left
        // beside the length.
        EXPECT_EQ(line["snapshot"]["clipboard"].dump(), c.clipboard);
    }
}

TEST_F(CaptureDebugTest, TheDumpStaysWithinItsLimit) {
    const QString path = moduleFile(QLatin1String(CaptureDebug::kDumpFileName));
    // 99 bytes and the line break make 100, so ten lines fill the limit exactly. Of the 25
    // written, five remain, which is what is left over after two full tens.
    const QByteArray line(99, 'x');
    for (int i = 0; i < 25; ++i)
        CaptureDebug::append(path, line, 1000);
    EXPECT_LE(QFileInfo(path).size(), 1000);
    EXPECT_EQ(dumpLines().size(), 5) << "the newest lines are kept";
    // 1000 bytes plus the line break exceed the limit by one, so this line is dropped and the five
    // already there stay.
    CaptureDebug::append(path, QByteArray(1000, 'y'), 1000);
    EXPECT_EQ(dumpLines().size(), 5) << "a line past the limit is dropped";
}
