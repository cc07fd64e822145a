#include "capture_native/host/capture/journal/capture_journal.h"
#include "platform/app_paths/app_paths.h"
#include "tarvelo_text_rules/src/json_nesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using tarvelo::host::CaptureJournal;
using tarvelo::host::JournalSyscalls;

namespace {

// A version 4 UUID in upper case: the third group starts with 4, and the fourth with 8, 9, A or B,
// which carry the variant bits.
const QRegularExpression kUpperUuid(
    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));

// The marker text keeps a missing file from passing for an empty one in the tests that compare
// contents.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns void because ASSERT_TRUE leaves the function it stands in with a plain return. A failed
// open is recorded as a failure, but the calling test itself runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Uses lstat, so a symbolic link is judged by itself and not by its target. The mask keeps only
// the nine permission bits; 0 means the path could not be examined.
mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Saves a word without context and waits for the answer, which holds either `seq` and
// `clientRowId` or `error`. After a failure, `seq` therefore reads as 0, a number no successful
// save in these tests gets.
QVariantMap saveWord(CaptureJournal& journal, const QString& unit = QStringLiteral("word")) {
    return journal.queue().sync([&] {
        return journal.append(unit, QStringLiteral("en"), QStringLiteral("ocr"), 1000, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt);
    });
}

std::vector<qint64> seqsOf(const QVariantList& entries) {
    std::vector<qint64> seqs;
    for (const QVariant& entry : entries)
        seqs.push_back(entry.toMap().value(QStringLiteral("seq")).toLongLong());
    return seqs;
}

// The bound is exclusive: with entries 1 and 2 in the file, 1 gives {2} and 2 gives nothing.
std::vector<qint64> seqsAfter(CaptureJournal& journal, qint64 afterSeq) {
    return seqsOf(journal.queue().sync([&] { return journal.entriesAfter(afterSeq); }));
}

// The system's own calls, except that the disk fills up or refuses to sync when told to.
class FailingSyscalls : public JournalSyscalls {
public:
    std::optional<size_t> spaceLeft; // bytes the disk still takes; nothing means unlimited
    bool failFsync = false;
    bool failTruncate = false;
    bool failRead = false;
    // Bytes handed out by reads of the journal so far.
    std::size_t bytesRead = 0;

    ssize_t pread(int fd, void* data, size_t size, off_t offset) override {
        // Fails before the real call, so a refused read leaves `bytesRead` as it was.
        if (failRead) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = JournalSyscalls::pread(fd, data, size, offset);
        // A result of -1 must stay out of the sum, where it would wrap round to a huge unsigned
        // value.
        if (n > 0)
            bytesRead += size_t(n);
        return n;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (spaceLeft && *spaceLeft == 0) {
            errno = ENOSPC;
            return -1;
        }
        // Shortens the write as a disk that is filling up does. With 20 bytes left, a longer line
        // gets its first 20 bytes in and the call answers 20; the next call finds 0 left and fails
        // with ENOSPC.
        const ssize_t n =
            JournalSyscalls::write(fd, data, spaceLeft ? std::min(size, *spaceLeft) : size);
        if (spaceLeft && n > 0)
            *spaceLeft -= size_t(n);
        return n;
    }
    int fsync(int fd) override {
        // Only the sync is refused. Bytes written before it are already in the file, so the
        // journal has something to take back.
        if (failFsync) {
            errno = EIO;
            return -1;
        }
        return JournalSyscalls::fsync(fd);
    }
    int ftruncate(int fd, off_t length) override {
        if (failTruncate) {
            errno = EIO;
            return -1;
        }
        return JournalSyscalls::ftruncate(fd, length);
    }
};

// GoogleTest builds a new fixture for each test, so each has its own temporary directory. The
// `Tarvelo` folder inside it does not exist until `seedJournal` or the journal creates it.
class CaptureJournalTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path() + QStringLiteral("/Tarvelo"); }
    QString journalFile() const { return folder() + QStringLiteral("/capture-journal.jsonl"); }
    // Creates the folder first, since opening a file does not create its parents. An existing
    // journal is emptied and rewritten in place, which the test of a replaced journal relies on.
    void seedJournal(const QByteArray& bytes) {
        QDir().mkpath(folder());
        writeBytes(journalFile(), bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CaptureJournalTest, FirstAppendWritesSeqOneAsACompactSortedLineWithEveryKey) {
    struct Case {
        const char* name;
        std::optional<QString> contextText;
        std::optional<QString> contextLanguage;
        std::optional<qint64> spanStart, spanEnd;
        const char* expectedLine;
    };
    // The expected lines keep the slash and the accented letters as they are and escape only the
    // quotation marks. Values that were not given appear as null instead of being dropped.
    const Case cases[] = {
        {"with context", QStringLiteral("Un \"café\" / crème"), QStringLiteral("fr"), 4, 10,
         R"({"capturedAt":1700000000123,"clientRowId":"ROW","contextLanguage":"fr",)"
         R"("contextText":"Un \"café\" / crème","installId":"INSTALL","seq":1,"source":"ocr",)"
         R"("spanEnd":10,"spanStart":4,"surfaceUnit":"café","targetLanguage":"en"})"
         "\n"},
        {"without context", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         R"({"capturedAt":1700000000123,"clientRowId":"ROW","contextLanguage":null,)"
         R"("contextText":null,"installId":"INSTALL","seq":1,"source":"ocr",)"
         R"("spanEnd":null,"spanStart":null,"surfaceUnit":"café","targetLanguage":"en"})"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own lets each case start at seq 1.
        QTemporaryDir caseDir;
        CaptureJournal journal(caseDir.path());
        const QVariantMap answer = journal.queue().sync([&] {
            return journal.append(QStringLiteral("café"), QStringLiteral("en"),
                                  QStringLiteral("ocr"), 1700000000123, c.contextText,
                                  c.contextLanguage, c.spanStart, c.spanEnd);
        });
        ASSERT_EQ(answer.keys(),
                  QStringList({QStringLiteral("clientRowId"), QStringLiteral("seq")}));
        // The type is checked apart from the value, because `toLongLong` would also convert an
        // int, a double or a numeric string and hide the difference.
        EXPECT_EQ(answer.value(QStringLiteral("seq")).typeId(), QMetaType::LongLong);
        EXPECT_EQ(answer.value(QStringLiteral("seq")).toLongLong(), 1);
        const QString row = answer.value(QStringLiteral("clientRowId")).toString();
        EXPECT_TRUE(kUpperUuid.match(row).hasMatch()) << row.toStdString();

        QByteArray line = readBytes(journal.journalPath());
        // The two identifiers are the only parts that are not fixed by the case, so with them
        // replaced by fixed words the whole line can be compared.
        line.replace(row.toUtf8(), "ROW").replace(journal.installIDValue().toUtf8(), "INSTALL");
        EXPECT_EQ(QString::fromUtf8(line), QString::fromUtf8(c.expectedLine));
    }
}

TEST_F(CaptureJournalTest, EntriesComeBackWithTheirValuesAndNullsAfterTheGivenSeq) {
    CaptureJournal journal(folder());
    const QVariantMap first = journal.queue().sync([&] {
        return journal.append(QStringLiteral("ice cream"), QStringLiteral("en"),
                              QStringLiteral("selection"), 42, QStringLiteral("I like ice cream."),
                              QStringLiteral("en"), 7, 16);
    });
    saveWord(journal, QStringLiteral("second"));

    const QVariantList all = journal.queue().sync([&] { return journal.entriesAfter(0); });
    ASSERT_EQ(all.size(), 2);
    const QVariantMap entry = all[0].toMap();
    EXPECT_EQ(entry.size(), 11);
    EXPECT_EQ(entry.value(QStringLiteral("clientRowId")),
              first.value(QStringLiteral("clientRowId")));
    EXPECT_EQ(entry.value(QStringLiteral("installId")).toString(), journal.installIDValue());
    EXPECT_EQ(entry.value(QStringLiteral("surfaceUnit")).toString(), QStringLiteral("ice cream"));
    EXPECT_EQ(entry.value(QStringLiteral("contextText")).toString(),
              QStringLiteral("I like ice cream."));
    EXPECT_EQ(entry.value(QStringLiteral("source")).toString(), QStringLiteral("selection"));
    // A number that passed through a double would still compare equal at these sizes, so the
    // stored type is what has to be checked.
    for (const char* key : {"seq", "capturedAt", "spanStart", "spanEnd"})
        EXPECT_EQ(entry.value(QLatin1String(key)).typeId(), QMetaType::LongLong) << key;
    EXPECT_EQ(entry.value(QStringLiteral("spanEnd")).toLongLong(), 16);

    const QVariantMap bare = all[1].toMap();
    EXPECT_EQ(bare.size(), 11);
    for (const char* key : {"contextText", "contextLanguage", "spanStart", "spanEnd"}) {
        // The key must be looked for first: `value` answers an invalid QVariant for a missing key
        // as well, so the next check alone could not tell a null from a key that was dropped.
        ASSERT_TRUE(bare.contains(QLatin1String(key))) << key;
        EXPECT_FALSE(bare.value(QLatin1String(key)).isValid()) << key;
    }

    EXPECT_EQ(seqsAfter(journal, 1), std::vector<qint64>{2});
    EXPECT_TRUE(seqsAfter(journal, 2).empty());
}

namespace {

// A line nested past the depth every outside document is held to.
std::string deeplyNestedLine(int seq) {
    // The object around the arrays adds one level, which puts the line one past the limit. Apart
    // from its depth it is well-formed and has an integer seq, so depth is the only reason to skip
    // it.
    const int depth = tarvelo::text_rules::kJsonNestingLimit;
    return R"({"seq":)" + std::to_string(seq) + R"(,"extra":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}";
}

} // namespace

// The largest seq that counts is 9, so the next save gets 10. Each larger one is unusable for its
// own reason: 50.0 is written as a fraction, "70" is a string, 18446744073709551615 does not fit a
// qint64, 90 sits inside an array and 95 is nested too deeply. Accepting one of them would show in
// the new number.
TEST_F(CaptureJournalTest, ARestartContinuesAfterTheLargestIntegerSeqWhateverTheOrder) {
    seedJournal(R"({"seq":3,"surfaceUnit":"c"})"
                "\n"
                R"({"seq":9,"surfaceUnit":"i"})"
                "\n\n"
                R"({"seq":5,"surfaceUnit":"e"})"
                "\n"
                R"({"seq":50.0})"
                "\n"
                R"({"seq":"70"})"
                "\n"
                R"({"seq":-80})"
                "\n"
                R"({"seq":18446744073709551615})"
                "\n"
                R"([{"seq":90}])"
                "\n"
                "not json at all\n"
                R"({"surfaceUnit":"no seq"})"
                "\n" +
                QByteArray::fromStdString(deeplyNestedLine(95)) + "\n");
    CaptureJournal journal(folder());
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 10);

    // Only objects with an integer seq come back, ascending; the rest are skipped.
    EXPECT_EQ(seqsAfter(journal, 0), (std::vector<qint64>{3, 5, 9, 10}));
    // -80 is an integer and so a real entry; the call above left it out only because it is not
    // greater than 0.
    EXPECT_EQ(seqsAfter(journal, -100), (std::vector<qint64>{-80, 3, 5, 9, 10}));
}

// Seq 2 stands first in the file and must come last, while the two entries with seq 1 must not
// change places. Ordering by seq alone is not enough; ties have to keep their order too.
TEST_F(CaptureJournalTest, EqualSeqsKeepTheirFileOrder) {
    seedJournal(R"({"seq":2,"surfaceUnit":"later"})"
                "\n"
                R"({"seq":1,"surfaceUnit":"first"})"
                "\n"
                R"({"seq":1,"surfaceUnit":"second"})"
                "\n");
    CaptureJournal journal(folder());
    QStringList units;
    for (const QVariant& entry : journal.queue().sync([&] { return journal.entriesAfter(0); }))
        units << entry.toMap().value(QStringLiteral("surfaceUnit")).toString();
    EXPECT_EQ(units.join(u','), QStringLiteral("first,second,later"));
}

TEST_F(CaptureJournalTest, TornLastLineGetsItsLineBreakBeforeTheNextLineAndIsSkipped) {
    const QByteArray torn = R"({"seq":1,"surfaceUnit":"a"})"
                            "\n"
                            R"({"seq":2,"surfaceUn)";
    seedJournal(torn);
    CaptureJournal journal(folder());
    // The torn line does not parse, so its 2 does not count as used: the largest readable seq is 1
    // and the new line gets 2.
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 2);

    const QByteArray content = readBytes(journalFile());
    // The torn bytes stay where they are and a line break closes them off. Without it the new
    // object would be joined to the fragment and be lost along with it.
    ASSERT_TRUE(content.startsWith(torn + "\n{")) << content.toStdString();
    EXPECT_TRUE(content.endsWith("}\n"));
    // One break ends the first entry, one closes the torn line and one ends the new entry.
    EXPECT_EQ(content.count('\n'), 3);
    EXPECT_EQ(seqsAfter(journal, 0), (std::vector<qint64>{1, 2}));
}

TEST_F(CaptureJournalTest, AFailedWriteLeavesNothingInTheFileAndNeverReusesANumber) {
    struct Case {
        const char* name;
        std::optional<size_t> spaceLeft;
        bool failFsync;
        bool failTruncate;
        qint64 nextSeq;                   // what the append after the failure gets
        std::vector<qint64> afterFailure; // seqs readable right after the failure
    };
    // The first save takes 1 and the failing one tries 2. If none of its bytes were written, 2 is
    // still free for the next save. Once part or all of the line was written, the next save gets
    // 3, even when the line was cut off again.
    const Case cases[] = {
        {"disk full before any byte", 0, false, false, 2, {1}},
        {"disk full in the middle of the line", 20, false, false, 3, {1}},
        {"sync refused after the whole line was written", std::nullopt, true, false, 3, {1}},
        // The failed line stays; its number must still not come back for the next save.
        {"sync refused and the line cannot be taken back", std::nullopt, true, true, 3, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        auto syscalls = std::make_unique<FailingSyscalls>();
        // The pointer is taken before ownership moves into the journal and stays good as long as
        // the journal lives. Assigning a fresh object through it later resets all switches at
        // once.
        FailingSyscalls* disk = syscalls.get();
        CaptureJournal journal(caseDir.path(), std::move(syscalls));
        ASSERT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 1);
        const QByteArray before = readBytes(journal.journalPath());

        // `saveWord` has waited for its append to finish, so the switches change between saves and
        // not during one.
        disk->spaceLeft = c.spaceLeft;
        disk->failFsync = c.failFsync;
        disk->failTruncate = c.failTruncate;
        EXPECT_EQ(saveWord(journal, QStringLiteral("failed")),
                  QVariantMap({{QStringLiteral("error"), QStringLiteral("writeFailed")}}));
        EXPECT_EQ(seqsAfter(journal, 0), c.afterFailure);
        // When the truncation fails too, the line stays in the file, so the bytes can match the
        // earlier copy only in the other cases.
        if (!c.failTruncate) {
            EXPECT_EQ(readBytes(journal.journalPath()), before);
        }

        *disk = FailingSyscalls();
        EXPECT_EQ(saveWord(journal, QStringLiteral("confirmed"))
                      .value(QStringLiteral("seq"))
                      .toLongLong(),
                  c.nextSeq);
        std::vector<qint64> seqs = seqsAfter(journal, 0);
        // A set drops duplicates, so equal sizes mean that no number occurs twice.
        EXPECT_EQ(std::set<qint64>(seqs.begin(), seqs.end()).size(), seqs.size());
    }
}

TEST_F(CaptureJournalTest, AFirstLineWhoseFolderCannotBeSyncedFailsAndIsTakenBack) {
    auto syscalls = std::make_unique<FailingSyscalls>();
    FailingSyscalls* disk = syscalls.get();
    CaptureJournal journal(folder(), std::move(syscalls));
    disk->failFsync = true;
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("error")).toString(),
              QStringLiteral("writeFailed"));
    // An empty result also shows that the file exists, since a missing one would read as the
    // marker text.
    EXPECT_TRUE(readBytes(journalFile()).isEmpty());
    disk->failFsync = false;
    // The line taken back had used 1, so the next save gets 2 although the file is empty.
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 2);
}

TEST_F(CaptureJournalTest, InstallIdIsTrimmedOnReadAndReplacedWhenBlank) {
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        std::optional<QString> expected; // nothing: a new identifier
    };
    const Case cases[] = {
        {"missing", std::nullopt, std::nullopt},
        {"with a trailing line break", QByteArray("0B3C5D7E-1111-4222-8333-444455556666\n"),
         QStringLiteral("0B3C5D7E-1111-4222-8333-444455556666")},
        {"any other text is taken as it is", QByteArray("  my-install \r\n"),
         QStringLiteral("my-install")},
        {"empty", QByteArray(""), std::nullopt},
        {"white space only", QByteArray(" \n\t\n"), std::nullopt},
        {"not UTF-8", QByteArray("\xff\xfe\x41"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString path = caseDir.path() + QStringLiteral("/install-id");
        if (c.file)
            writeBytes(path, *c.file);
        // The temporary journal is gone at the end of this statement. The one opened at the end of
        // the loop must therefore find the same identifier on disk, which shows that a new one was
        // stored.
        const QString id = CaptureJournal(caseDir.path()).installIDValue();
        if (c.expected) {
            EXPECT_EQ(id, *c.expected);
            // Trimming applies to the answer only; the file keeps its white space and is not
            // rewritten.
            EXPECT_EQ(readBytes(path), *c.file);
        } else {
            EXPECT_TRUE(kUpperUuid.match(id).hasMatch()) << id.toStdString();
            EXPECT_EQ(readBytes(path), id.toUtf8());
            // The mode is checked only here because in the other branch the file was made by the
            // test, not by the journal.
            EXPECT_EQ(modeOf(path), 0600u);
        }
        EXPECT_EQ(CaptureJournal(caseDir.path()).installIDValue(), id);
    }
}

// Uses the folder that `hostFolder` names instead of the fixture's own, and seeding replaces the
// journal found there.
TEST_F(CaptureJournalTest, LivesInThePrivateHostFolderByDefault) {
    const QString host = tarvelo::platform::app_paths::hostFolder();
    ASSERT_FALSE(host.startsWith(QDir::tempPath() + QStringLiteral("/Tarvelo")));
    QDir().mkpath(host);
    // Qt's flags use one hex digit each for owner, current user, group and others, so 0x7755 is
    // mode 0755. Folder and journal both start out readable by others, so the 0700 and 0600
    // expected below show that opening or saving narrows what already exists.
    QFile::setPermissions(host, QFileDevice::Permissions(0x7755));
    writeBytes(host + QStringLiteral("/capture-journal.jsonl"), R"({"seq":4})"
                                                                "\n");
    QFile::setPermissions(host + QStringLiteral("/capture-journal.jsonl"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadOther);

    CaptureJournal journal;
    EXPECT_EQ(journal.journalPath(), host + QStringLiteral("/capture-journal.jsonl"));
    EXPECT_EQ(journal.installIDPath(), host + QStringLiteral("/install-id"));
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 5);
    EXPECT_EQ(modeOf(host), 0700u);
    EXPECT_EQ(modeOf(journal.journalPath()), 0600u);
    EXPECT_EQ(modeOf(journal.installIDPath()), 0600u);
}

TEST_F(CaptureJournalTest, SymbolicLinksAreNeverFollowed) {
    struct Case {
        const char* name;
        bool folderIsLink; // else the journal file is
    };
    for (const Case c : {Case{"folder", true}, Case{"journal file", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString elsewhere = caseDir.path() + QStringLiteral("/elsewhere");
        QDir().mkpath(elsewhere);
        const QString outside = elsewhere + QStringLiteral("/capture-journal.jsonl");
        // This entry can be reached only through the link, so reading seq 1 back, or a change to
        // these bytes, would mean the link was followed.
        const QByteArray planted = R"({"seq":1,"surfaceUnit":"planted"})"
                                   "\n";
        writeBytes(outside, planted);
        const QString folder = caseDir.path() + QStringLiteral("/Tarvelo");
        if (c.folderIsLink) {
            ASSERT_TRUE(QFile::link(elsewhere, folder));
        } else {
            QDir().mkpath(folder);
            ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/capture-journal.jsonl")));
        }

        CaptureJournal journal(folder);
        EXPECT_TRUE(journal.queue().sync([&] { return journal.entriesAfter(0); }).isEmpty());
        EXPECT_EQ(saveWord(journal).value(QStringLiteral("error")).toString(),
                  QStringLiteral("writeFailed"));
        EXPECT_EQ(readBytes(outside), planted);
        EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/install-id")));
        // An identifier is still answered. In the folder case the check above shows that it was
        // not written through the link.
        EXPECT_TRUE(kUpperUuid.match(journal.installIDValue()).hasMatch());
    }
}

TEST_F(CaptureJournalTest, AppendsFromSeveralThreadsGetDistinctNumbersAndWholeLines) {
    CaptureJournal journal(folder());
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    // Sized before the threads start, so the outer vector does not move, and each thread appends
    // only to its own inner one. That is why no lock is needed here.
    std::vector<std::vector<qint64>> answered(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Half go through the queue as the plug-in does; the rest call in directly.
                const QVariantMap answer =
                    t % 2 == 0 ? saveWord(journal, QStringLiteral("t%1").arg(t))
                               : journal.append(QStringLiteral("t%1").arg(t), QStringLiteral("en"),
                                                QStringLiteral("ocr"), i, std::nullopt,
                                                std::nullopt, std::nullopt, std::nullopt);
                answered[t].push_back(answer.value(QStringLiteral("seq")).toLongLong());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<qint64> all;
    for (const auto& seqs : answered) {
        // Within one thread an append has answered before the next begins, so its numbers must
        // rise, though other threads take numbers in between.
        EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
        all.insert(all.end(), seqs.begin(), seqs.end());
    }
    std::sort(all.begin(), all.end());
    std::vector<qint64> expected(kThreads * kEach);
    std::iota(expected.begin(), expected.end(), 1);
    // 8 threads with 25 saves each must give exactly 1 to 200. A duplicate, a gap or a failed
    // save, which reads as 0, would break the match.
    EXPECT_EQ(all, expected);
    EXPECT_EQ(seqsAfter(journal, 0), expected);
    // 200 line breaks for 200 entries, so no line was joined to another or split.
    EXPECT_EQ(readBytes(journalFile()).count('\n'), kThreads * kEach);
}

// Numbering on from a journal it cannot read would hand out numbers the file already holds.
TEST_F(CaptureJournalTest, AJournalThatCannotBeReadRefusesSavesAndNeverNumbersFromOne) {
    seedJournal(R"({"seq":1,"surfaceUnit":"a"})"
                "\n"
                R"({"seq":2,"surfaceUnit":"b"})"
                "\n");
    auto syscalls = std::make_unique<FailingSyscalls>();
    FailingSyscalls* disk = syscalls.get();
    // Set before the journal is built, so that a read made while opening fails as well.
    disk->failRead = true;
    CaptureJournal journal(folder(), std::move(syscalls));

    EXPECT_EQ(saveWord(journal).value(QStringLiteral("error")), QStringLiteral("writeFailed"));
    EXPECT_TRUE(seqsAfter(journal, 0).empty());
    // Still the two seeded lines: the refused save added nothing.
    EXPECT_EQ(readBytes(journalFile()).count('\n'), 2);

    disk->failRead = false;
    // The refusal does not last. Once reads work again the same journal finds 2 as the largest seq
    // and goes on with 3.
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 3);
    EXPECT_EQ(seqsAfter(journal, 0), (std::vector<qint64>{1, 2, 3}));
}

TEST_F(CaptureJournalTest, EntriesAfterANumberReadOnlyTheFileFromThatEntryOn) {
    QByteArray lines;
    for (int seq = 1; seq <= 2000; ++seq)
        lines += QStringLiteral(R"({"seq":%1,"surfaceUnit":"word number %1"})"
                                "\n")
                     .arg(seq)
                     .toUtf8();
    seedJournal(lines);
    auto syscalls = std::make_unique<FailingSyscalls>();
    FailingSyscalls* disk = syscalls.get();
    CaptureJournal journal(folder(), std::move(syscalls));
    // Left out of the measurement, because this first call may have to go through the whole file
    // to learn where the entries stand.
    EXPECT_EQ(seqsAfter(journal, 1997), (std::vector<qint64>{1998, 1999, 2000}));

    // The order matters: the second pass adds seq 2001, so asking for what follows 1999 gives one
    // entry at first and then two.
    for (const bool withSave : {false, true}) {
        SCOPED_TRACE(withSave ? "after a save" : "as opened");
        if (withSave) {
            ASSERT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 2001);
        }
        // The counter runs on from the journal's first read, so only the difference belongs to the
        // next call.
        const std::size_t before = disk->bytesRead;
        EXPECT_EQ(seqsAfter(journal, 1999).size(), withSave ? 2u : 1u);
        // The file is about 90 kB; the lines asked for are a few hundred bytes.
        EXPECT_LT(disk->bytesRead - before, 1024u) << "read more than the last lines";
    }
}

TEST_F(CaptureJournalTest, AJournalReplacedWhileOpenIsReadAnewAndNumbersGoOn) {
    CaptureJournal journal(folder());
    for (int i = 0; i < 3; ++i)
        saveWord(journal);
    seedJournal(R"({"seq":1,"surfaceUnit":"restored"})"
                "\n");
    // The file is now shorter than what the journal wrote, so positions remembered from the three
    // saves no longer fit and it has to be read from the start.
    EXPECT_EQ(seqsAfter(journal, 0), (std::vector<qint64>{1}));
    // The file's largest seq is 1, but this journal has already given out 3, so the next is 4 and
    // not 2.
    EXPECT_EQ(saveWord(journal).value(QStringLiteral("seq")).toLongLong(), 4);
    EXPECT_EQ(seqsAfter(journal, 0), (std::vector<qint64>{1, 4}));
}
