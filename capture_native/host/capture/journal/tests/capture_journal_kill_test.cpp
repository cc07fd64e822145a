/*
 * Starts a child process that appends to a journal without pause, kills it after at least 400
 * answered appends, then opens the same folder here and compares. The seqs the child printed are
 * its record of what was answered, so each must turn up in the reopened journal with its own word.
 * A last append checks that numbering goes on past them.
 */
#include "capture_native/host/capture/journal/capture_journal.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using tarvelo::host::CaptureJournal;

namespace {

// Complete lines of the child's output, each an answered seq.
std::vector<qint64> answeredSeqs(const QByteArray& output) {
    std::vector<qint64> seqs;
    // Cuts after the last line break, so a number the kill left half printed is not counted:
    // "12\n13\n1" gives 12 and 13. Without a line break `end` is -1 and nothing is left.
    const qsizetype end = output.lastIndexOf('\n');
    for (const QByteArray& line : output.left(end + 1).split('\n')) {
        if (!line.isEmpty())
            seqs.push_back(line.toLongLong());
    }
    return seqs;
}

} // namespace

TEST(CaptureJournalKillTest, EveryAnsweredEntrySurvivesAKillInTheMiddleOfAppends) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Tarvelo");
    QByteArray output;
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CAPTURE_JOURNAL_KILL_CHILD), {folder});
        ASSERT_TRUE(child.waitForStarted(5000));
        while (output.count('\n') < 400) {
            ASSERT_TRUE(child.waitForReadyRead(5000)) << "child stopped appending";
            output += child.readAllStandardOutput();
        }
        child.kill(); // SIGKILL, wherever the child is in its append
        ASSERT_TRUE(child.waitForFinished(5000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        // Numbers still in the pipe when the child died were answered too.
        output += child.readAllStandardOutput();
    }
    const std::vector<qint64> answered = answeredSeqs(output);
    ASSERT_GE(answered.size(), 400u);

    CaptureJournal journal(folder);
    std::map<qint64, QVariantMap> bySeq;
    for (const QVariant& entry : journal.queue().sync([&] { return journal.entriesAfter(0); })) {
        const QVariantMap map = entry.toMap();
        EXPECT_TRUE(bySeq.emplace(map.value(QStringLiteral("seq")).toLongLong(), map).second)
            << "seq used twice";
    }
    for (qint64 seq : answered) {
        SCOPED_TRACE(seq);
        const auto it = bySeq.find(seq);
        ASSERT_NE(it, bySeq.end()) << "an answered entry is missing";
        EXPECT_EQ(it->second.size(), 11);
        // The child counts words from 0 in a new journal, so seq 1 holds "word 0" and seq 400
        // "word 399".
        EXPECT_EQ(it->second.value(QStringLiteral("surfaceUnit")).toString(),
                  QStringLiteral("word %1").arg(seq - 1));
    }
    // At most the one append the kill interrupted is in the file without its answer.
    EXPECT_LE(bySeq.size(), answered.size() + 1);

    // The journal goes on after whatever the kill left behind.
    const QVariantMap next = journal.queue().sync([&] {
        return journal.append(QStringLiteral("after"), QStringLiteral("en"), QStringLiteral("ocr"),
                              0, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    });
    const qint64 nextSeq = next.value(QStringLiteral("seq")).toLongLong();
    // Only greater, not exactly one more, because the interrupted append may have left its own
    // number in the file.
    EXPECT_GT(nextSeq, answered.back());
    const QVariantList after =
        journal.queue().sync([&] { return journal.entriesAfter(nextSeq - 1); });
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].toMap().value(QStringLiteral("surfaceUnit")).toString(),
              QStringLiteral("after"));
}
