/*
 * Starts the built capture-replay program as a process of its own and checks its exit code,
 * standard output and standard error. One test replays a fixture that mixes good and bad lines;
 * the other writes a small input with an oversized number before a good line.
 */
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct ReplayRun {
    int exitCode = -1;
    QStringList out;
    QString errors;
};

ReplayRun replay(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(CAPTURE_REPLAY_PROGRAM), arguments);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one. After a timeout the run is still returned, and the caller's own checks go on.
    EXPECT_TRUE(process.waitForFinished(10000));
    ReplayRun run;
    run.exitCode = process.exitCode();
    // Skipping empty parts drops the piece after the last line break, so the list's size is the
    // number of lines printed.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A missing key and an explicit null both come back as null, so a check on null cannot tell them
// apart.
nlohmann::json field(const QString& line, const char* key) {
    return nlohmann::json::parse(line.toStdString()).value(key, nlohmann::json());
}

} // namespace

TEST(CaptureReplay, ReplaysEverySnapshotLineOfAFixtureAndReportsBadLines) {
    const QString fixture = QStringLiteral(CAPTURE_REPLAY_FIXTURES "/snapshots.jsonl");
    const ReplayRun run = replay({QStringLiteral("--learning"), QStringLiteral("en"), fixture});
    EXPECT_EQ(run.exitCode, 1) << "two lines are not snapshots";
    // Stops the test here on a wrong count, since the checks below index up to 6.
    ASSERT_EQ(run.out.size(), 7) << "one output line per non-blank input line";

    // Compared as text, not as parsed JSON, so the order of the keys and the written nulls are
    // checked too.
    EXPECT_EQ(
        run.out[0].toStdString(),
        R"({"word":"quick","sentence":"The quick brown fox jumps over the lazy dog.",)"
        R"("context":"It rained all day. The quick brown fox jumps over the lazy dog. Then it slept.",)"
        R"("source":"ocr","confidence":0.95,"detectedLanguage":null,"detectedLanguageConfidence":0.0,)"
        R"("targetLanguage":"en","suggestedTargetLanguage":null})");

    EXPECT_EQ(field(run.out[1], "source"), "selection");
    EXPECT_EQ(field(run.out[1], "word"), "quick");
    EXPECT_EQ(field(run.out[2], "source"), "clipboard");
    EXPECT_EQ(field(run.out[2], "word"), "Hello");
    EXPECT_EQ(field(run.out[2], "context"), "");
    EXPECT_EQ(field(run.out[3], "error"),
              "not a snapshot: snapshot.lines[0].box: required value is missing");
    // rfind from position 0 gives 0 only when the text starts with the prefix; the rest of the
    // message is the JSON library's own wording.
    EXPECT_EQ(field(run.out[4], "error").get<std::string>().rfind("not JSON", 0), 0u);
    EXPECT_EQ(field(run.out[5], "word"), "東京");
    EXPECT_EQ(field(run.out[5], "targetLanguage"), "zh-Hans");
    EXPECT_EQ(field(run.out[6], "word"), "Haus");
    EXPECT_EQ(field(run.out[6], "sentence"), "Das Haus ist alt.");
    EXPECT_EQ(field(run.out[6], "detectedLanguage"), "de");
    EXPECT_EQ(field(run.out[6], "suggestedTargetLanguage"), "de");

    EXPECT_TRUE(run.errors.contains(QStringLiteral("line 4: ")));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("line 6: ")));

    const ReplayRun japanese =
        replay({QStringLiteral("--learning"), QStringLiteral("ja"), fixture});
    // The same Han word gave zh-Hans while learning English; learning Japanese, it stays Japanese.
    EXPECT_EQ(field(japanese.out[5], "targetLanguage"), "ja");
    // An unreadable file ends with 2, apart from the 1 of failed lines.
    EXPECT_EQ(replay({QStringLiteral("/no/such/file.jsonl")}).exitCode, 2);
}

// A number beyond a double fails only its own line; the next is replayed.
TEST(CaptureReplay, NumberBeyondADoubleIsABadLineAndTheReplayGoesOn) {
    QFile fixture(QStringLiteral(CAPTURE_REPLAY_FIXTURES "/snapshots.jsonl"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // Index 2 is the clipboard snapshot that gives "Hello". Were the fixture shorter, value would
    // give an empty array, and the count of two outputs below would fail.
    const QByteArray clipboardLine = fixture.readAll().split('\n').value(2);
    QTemporaryDir folder;
    QFile input(folder.filePath(QStringLiteral("overflow.jsonl")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write(R"({"lines": [], "pointer": {"x": 1e400, "y": 0.5}})"
                "\n" +
                clipboardLine + "\n");
    // Writes out what is still buffered before the other process reads the file.
    input.close();

    const ReplayRun run = replay({input.fileName()});

    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.out.size(), 2) << run.errors.toStdString();
    EXPECT_EQ(field(run.out[0], "error").get<std::string>().rfind("not JSON", 0), 0u);
    EXPECT_EQ(field(run.out[1], "word"), "Hello");
    EXPECT_TRUE(run.errors.contains(QStringLiteral("line 1: ")));
}
