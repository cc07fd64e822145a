/*
 * Checks how JournalEntry::fromMap reads the host's loosely typed map and how it refuses a bad
 * one. validMap supplies a map that parses, and each test changes or removes a few keys, so the
 * outcome depends on those alone. Refusals are compared by their full message, which also fixes
 * the order in which fields are read. The last test calls validate on an entry altered after
 * parsing.
 */
#include "tarvelo_local_store/src/journal_entry.h"

#include <gtest/gtest.h>

namespace tarvelo::local_store {
namespace {

// A journal line's map as the host hands it over (camelCase keys).
QVariantMap validMap() {
    // The span is half-open over the context: in "Say hello." the word starts at 4 and ends before
    // 9.
    return {
        {"seq", qint64(7)},
        {"clientRowId", QStringLiteral("ROW-7")},
        {"installId", QStringLiteral("INSTALL")},
        {"surfaceUnit", QStringLiteral("hello")},
        {"targetLanguage", QStringLiteral("en")},
        {"contextText", QStringLiteral("Say hello.")},
        {"contextLanguage", QStringLiteral("en")},
        {"spanStart", qint64(4)},
        {"spanEnd", qint64(9)},
        {"source", QStringLiteral("ocr")},
        {"capturedAt", qint64(1700000000000)},
    };
}

TEST(JournalEntryFromMap, ReadsEveryField) {
    const JournalEntry entry = JournalEntry::fromMap(validMap());
    EXPECT_EQ(entry.toString(),
              QStringLiteral("JournalEntry(seq: 7, clientRowId: ROW-7, "
                             "surfaceUnit: \"hello\", targetLanguage: en, source: ocr)"));
    EXPECT_EQ(entry.installId, QStringLiteral("INSTALL"));
    EXPECT_EQ(entry.contextText, QStringLiteral("Say hello."));
    EXPECT_EQ(entry.contextLanguage, QStringLiteral("en"));
    EXPECT_EQ(entry.spanStart, 4);
    EXPECT_EQ(entry.spanEnd, 9);
    EXPECT_EQ(entry.capturedAt, 1700000000000);
}

TEST(JournalEntryFromMap, ReadsSnakeCaseKeysAndOptionalNulls) {
    // Covers the ways an optional field can be missing: an invalid variant, a variant holding
    // nullptr, and no key at all. Both span ends are missing, so they still pair. A whole number
    // held as a double is accepted, and an empty surface unit still counts as a string.
    const QVariantMap map = {
        {"seq", 3.0},
        {"client_row_id", QStringLiteral("ROW-3")},
        {"install_id", QStringLiteral("I")},
        {"surface_unit", QString()},
        {"target_language", QStringLiteral("en")},
        {"context_text", QVariant()},
        {"span_start", QVariant::fromValue(nullptr)},
        {"source", QStringLiteral("clipboard")},
        {"captured_at", qint64(5)},
    };
    const JournalEntry entry = JournalEntry::fromMap(map);
    EXPECT_EQ(entry.seq, 3);
    EXPECT_EQ(entry.clientRowId, QStringLiteral("ROW-3"));
    EXPECT_EQ(entry.surfaceUnit, QString());
    EXPECT_EQ(entry.contextText, std::nullopt);
    EXPECT_EQ(entry.contextLanguage, std::nullopt);
    EXPECT_EQ(entry.spanStart, std::nullopt);
    EXPECT_EQ(entry.capturedAt, 5);
}

TEST(JournalEntryFromMap, TruncatesNonIntegralNumbers) {
    QVariantMap map = validMap();
    // Fractions are cut towards zero, not rounded or floored: 7.9 gives 7, -2.5 gives -2 and 1.99
    // gives 1. The span stays valid because its end is still 9.
    map["seq"] = 7.9;
    map["capturedAt"] = -2.5;
    map["spanStart"] = 1.99;
    const JournalEntry entry = JournalEntry::fromMap(map);
    EXPECT_EQ(entry.seq, 7);
    EXPECT_EQ(entry.capturedAt, -2);
    EXPECT_EQ(entry.spanStart, 1);
}

TEST(JournalEntryFromMap, FirstBadFieldRaisesItsMessage) {
    // Required fields say "missing/invalid", optional ones only "invalid". Numbers are never
    // parsed out of text, and 1e19 is refused because a signed 64-bit integer ends near 9.22e18. A
    // camelCase key that is present decides even when null, so its snake_case twin is not
    // consulted. With two bad fields the one read first is reported, here installId before source.
    // The span rules compare values: equal ends would pass, 4 after 5 does not.
    struct Case {
        const char* name;
        QVariantMap changes;
        QStringList removed;
        QString message;
    } cases[] = {
        {"seq as text",
         {{"seq", QStringLiteral("7")}},
         {},
         QStringLiteral("missing/invalid int field \"seq\": 7")},
        {"seq missing", {}, {"seq"}, QStringLiteral("missing/invalid int field \"seq\": null")},
        {"seq not a number",
         {{"seq", qQNaN()}},
         {},
         QStringLiteral("missing/invalid int field \"seq\": NaN")},
        {"seq beyond 64 bits",
         {{"seq", 1e19}},
         {},
         QStringLiteral("missing/invalid int field \"seq\": 1e+19")},
        {"camelCase null hides snake_case",
         {{"clientRowId", QVariant()}, {"client_row_id", QStringLiteral("ROW")}},
         {},
         QStringLiteral("missing/invalid string field \"clientRowId\": null")},
        {"surface unit as number",
         {{"surfaceUnit", qint64(3)}},
         {},
         QStringLiteral("missing/invalid string field \"surfaceUnit\": 3")},
        {"target language as bool",
         {{"targetLanguage", true}},
         {},
         QStringLiteral("missing/invalid string field \"targetLanguage\": true")},
        {"context text as list",
         {{"contextText", QVariantList{qint64(1), QStringLiteral("a")}}},
         {},
         QStringLiteral("invalid string field \"contextText\": [1, a]")},
        {"span start as text",
         {{"spanStart", QStringLiteral("3")}},
         {},
         QStringLiteral("invalid int field \"spanStart\": 3")},
        {"captured at as double text",
         {{"capturedAt", QStringLiteral("1.5")}},
         {},
         QStringLiteral("missing/invalid int field \"capturedAt\": 1.5")},
        {"earlier field wins",
         {{"installId", qint64(1)}, {"source", qint64(2)}},
         {},
         QStringLiteral("missing/invalid string field \"installId\": 1")},
        {"unknown source",
         {{"source", QStringLiteral("manual")}},
         {},
         QStringLiteral("must be one of [ocr, clipboard, selection]")},
        {"span start alone",
         {},
         {"spanEnd"},
         QStringLiteral(
             "span must be paired: spanStart=4, spanEnd=null (both null or both non-null)")},
        {"negative start", {{"spanStart", qint64(-1)}}, {}, QStringLiteral("must be >= 0")},
        {"end before start",
         {{"spanStart", qint64(5)}, {"spanEnd", qint64(4)}},
         {},
         QStringLiteral("spanEnd (4) must be >= spanStart (5)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap map = validMap();
        // Changes go in before removals, so a key named in both would end up absent.
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            map[it.key()] = it.value();
        for (const QString& key : c.removed)
            map.remove(key);
        try {
            JournalEntry::fromMap(map);
            // Reached only when nothing was thrown; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const ArgumentError& error) {
            // message() is the bare reason; the field name and the value are added by what(), as
            // the next test shows.
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(JournalEntryValidate, NamesTheFieldAndItsValue) {
    JournalEntry entry = JournalEntry::fromMap(validMap());
    // The members can be changed freely after parsing, so validate has to repeat the check that
    // fromMap makes.
    entry.source = QStringLiteral("manual");
    try {
        entry.validate();
        ADD_FAILURE() << "valid";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.name(), QStringLiteral("source"));
        EXPECT_EQ(error.invalidValue(), QStringLiteral("manual"));
        EXPECT_STREQ(error.what(), "Invalid argument (source): must be one of [ocr, clipboard, "
                                   "selection]: manual");
    }
}

} // namespace
} // namespace tarvelo::local_store
