/*
 * Runs the plug-in against a capture journal and checks what its `journalEntries` and `installId`
 * calls answer. Entries get there either through `append` on the running plug-in's journal, or as
 * a hand-written `capture-journal.jsonl` that is complete and closed before `start()`. The lists
 * that come back are boiled down to sequence numbers or short strings, so that one comparison
 * covers both content and order.
 */
#include "capture_native/host/plugin/tests/plugin_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace tarvelo;
using PluginTest = tarvelo::host::testing::PluginFixture;

TEST_F(PluginTest, JournalEntriesAfterASequenceNumberReadLeniently) {
    start();
    host::CaptureJournal& journal = plugin->journal();
    // `sync` waits for each append on the journal's queue, so the three entries hold the numbers 1
    // to 3, in this order, before the first query.
    for (const char* unit : {"ephemeral", "serendipity", "petrichor"}) {
        journal.queue().sync([&] {
            return journal.append(QString::fromLatin1(unit), QStringLiteral("en"),
                                  QStringLiteral("ocr"), 1700000000000, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt);
        });
    }
    struct Case {
        const char* name;
        QVariant arguments;
        QList<qint64> seqs;
    };
    // Only a whole number counts as `afterSeq`: 1.0 passes as 1, while 2.5 and the text "3" fall
    // back to 0 and answer the whole journal instead of an error. Were 2.5 cut to 2 the answer
    // would be {3}, and were "3" converted it would be empty, so each case tells the two readings
    // apart.
    const Case cases[] = {
        {"no arguments", QVariant(), {1, 2, 3}},
        {"after 1", QVariantMap{{QStringLiteral("afterSeq"), 1}}, {2, 3}},
        {"after 1.0", QVariantMap{{QStringLiteral("afterSeq"), 1.0}}, {2, 3}},
        {"after 2.5 reads as 0", QVariantMap{{QStringLiteral("afterSeq"), 2.5}}, {1, 2, 3}},
        {"after \"3\" reads as 0",
         QVariantMap{{QStringLiteral("afterSeq"), QStringLiteral("3")}},
         {1, 2, 3}},
        {"after the largest", QVariantMap{{QStringLiteral("afterSeq"), 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::MethodResult result = call(QStringLiteral("journalEntries"), c.arguments);
        ASSERT_TRUE(result.isSuccess());
        QList<qint64> seqs;
        for (const QVariant& entry : result.value().toList())
            seqs << entry.toMap().value(QStringLiteral("seq")).toLongLong();
        EXPECT_EQ(seqs, c.seqs);
    }

    const QVariantMap first =
        call(QStringLiteral("journalEntries")).value().toList().value(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("surfaceUnit")), QStringLiteral("ephemeral"));
    // The entry was saved with no context, yet the key crosses with a null value. `value()` gives
    // an invalid QVariant for a missing key too, so `contains` is what tells null from absent.
    EXPECT_TRUE(first.contains(QStringLiteral("contextText")));
    EXPECT_FALSE(first.value(QStringLiteral("contextText")).isValid());
}

TEST_F(PluginTest, InstallIdIsTheJournalsIdentifier) {
    start();
    const engine::MethodResult result = call(QStringLiteral("installId"));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().toString(), plugin->journal().installIDValue());
    // The identifier is an upper-case UUID in groups of 8-4-4-4-12. Without `^` and `$` a longer
    // string that merely contains one would match as well.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(result.value().toString())
            .hasMatch());
}

// A line nested deeper than any outside document may be, up to deep enough to exhaust a
// recursive reader, is skipped like any line of another shape; its neighbours still cross.
TEST_F(PluginTest, DeeplyNestedJournalLinesAreSkippedAndTheRestCrosses) {
    const QString folderPath = folder.filePath(QStringLiteral("journal"));
    // QFile does not create missing folders, so the open below relies on this.
    QDir().mkpath(folderPath);
    QFile file(folderPath + QStringLiteral("/capture-journal.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Builds valid JSON of a chosen depth: `nested(2)` is `[[]]`. Depth 10 is within the limit and
    // its line is kept; depth 100000 is beyond it.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    file.write(R"({"seq":1,"surfaceUnit":"kept","extra":)" + nested(10) + "}\n");
    file.write(R"({"seq":2,"surfaceUnit":"deep","extra":)" + nested(100000) + "}\n");
    // This line and the next parse well, but their `surfaceUnit` is not a string, which drops the
    // whole line rather than the one value.
    file.write(R"({"seq":3,"surfaceUnit":["not","a","value"]})"
               "\n");
    file.write(R"({"seq":4,"surfaceUnit":{"nested":true}})"
               "\n");
    file.write(R"({"seq":5,"surfaceUnit":"last","contextText":null})"
               "\n");
    file.close();
    start();

    const engine::MethodResult result = call(QStringLiteral("journalEntries"));
    ASSERT_TRUE(result.isSuccess());
    QStringList seen;
    for (const QVariant& entry : result.value().toList()) {
        const QVariantMap map = entry.toMap();
        seen << QStringLiteral("%1 %2 [%3]")
                    .arg(map.value(QStringLiteral("seq")).toLongLong())
                    .arg(map.value(QStringLiteral("surfaceUnit")).toString())
                    .arg(QStringList(map.keys()).join(u','));
    }
    EXPECT_EQ(seen,
              (QStringList{"1 kept [seq,surfaceUnit]", "5 last [contextText,seq,surfaceUnit]"}));

    // The next save numbers on after the largest line that counts.
    host::CaptureJournal& journal = plugin->journal();
    const QVariantMap saved =
        journal.append(QStringLiteral("next"), QStringLiteral("en"), QStringLiteral("ocr"), 1,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(saved.value(QStringLiteral("seq")).toLongLong(), 6);
}

// A long journal crosses in pages; equal numbers are never split between two of them.
TEST_F(PluginTest, JournalEntriesAnswerOnePageAtATime) {
    const QString folderPath = folder.filePath(QStringLiteral("journal"));
    QDir().mkpath(folderPath);
    QFile file(folderPath + QStringLiteral("/capture-journal.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int seq = 1; seq <= 1200; ++seq)
        file.write(QStringLiteral(R"({"seq":%1,"surfaceUnit":"w%1"})"
                                  "\n")
                       .arg(seq)
                       .toUtf8());
    // Two saves that once got one number, and a line the file holds out of order.
    file.write(R"({"seq":2,"surfaceUnit":"again"})"
               "\n");
    file.close();
    start();

    struct Case {
        const char* name;
        QVariantMap arguments;
        QString seqs;
    };
    // The second 2 stands last in the file but is answered right after `w2`: entries go by number,
    // and equal numbers keep their file order. With `limit` 1 after 1 the page grows to two
    // entries. A caller goes on from the last number it got, so if the page stopped at `w2` it
    // would ask for entries after 2 and never see `again`.
    const Case cases[] = {
        {"limit 3", {{"afterSeq", 0}, {"limit", 3}}, "1 w1,2 w2,2 again"},
        {"limit 1 keeps the equal number", {{"afterSeq", 1}, {"limit", 1}}, "2 w2,2 again"},
        {"after the equal number", {{"afterSeq", 2}, {"limit", 2}}, "3 w3,4 w4"},
        {"the last page", {{"afterSeq", 1198}, {"limit", 5}}, "1199 w1199,1200 w1200"},
        {"a limit below 1 answers one", {{"afterSeq", 9}, {"limit", 0}}, "10 w10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::MethodResult result = call(QStringLiteral("journalEntries"), c.arguments);
        ASSERT_TRUE(result.isSuccess());
        QStringList seen;
        for (const QVariant& entry : result.value().toList())
            seen << QStringLiteral("%1 %2")
                        .arg(entry.toMap().value(QStringLiteral("seq")).toLongLong())
                        .arg(entry.toMap().value(QStringLiteral("surfaceUnit")).toString());
        EXPECT_EQ(seen.join(u','), c.seqs);
    }
    // With no limit, or one far above the cap, a page holds 500 entries: after 600 these are 601
    // to 1100.
    for (const QVariantMap& arguments :
         {QVariantMap{{"afterSeq", 600}}, QVariantMap{{"afterSeq", 600}, {"limit", 100000}}}) {
        const QVariantList page =
            call(QStringLiteral("journalEntries"), arguments).value().toList();
        // `last()` must not be called on an empty list, so a wrong size has to end the test here.
        ASSERT_EQ(page.size(), 500) << "not held to a page";
        EXPECT_EQ(page.last().toMap().value(QStringLiteral("seq")).toLongLong(), 1100);
    }
}
