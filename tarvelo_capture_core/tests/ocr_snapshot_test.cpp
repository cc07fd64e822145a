/*
 * Pins down how a snapshot map is read and written back. Reading is strict about kinds and lenient
 * about absence: a missing or null optional key takes its default, while a value of the wrong
 * kind, a number that does not fit or a missing required key rejects the snapshot with the path of
 * the offending value. Writing gives a CBOR map with a fixed key order that reads back to the same
 * content. The debug texts and the test for a usable visual span are checked on values built by
 * hand.
 */
#include "tarvelo_capture_core/src/ocr_snapshot.h"
#include "tarvelo_capture_core/tests/snapshot_maps.h"

#include <QCborArray>
#include <gtest/gtest.h>

using namespace tarvelo::capture_core;
using namespace tarvelo::capture_core::testing;

namespace {

// The cursor is the one top-level key without a default, so this makes the smallest map that can
// be read.
QVariantMap withCursor(QVariantMap map) {
    map.insert(QStringLiteral("cursor"), pointMap(0.5, 0.5));
    return map;
}

// Text and box are the two keys a line cannot do without.
QVariantMap lineMap(const QString& text) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("box"), rectMap(0.1, 0.5, 0.4, 0.02)}};
}

} // namespace

TEST(OcrSnapshot, MapWithOnlyCursorTakesEveryDefault) {
    const OcrSnapshot s = OcrSnapshot::fromMap(withCursor({}));
    EXPECT_TRUE(s.lines.isEmpty());
    EXPECT_EQ(s.cursor, (NormPoint{0.5, 0.5}));
    EXPECT_FALSE(s.selectionRect);
    EXPECT_EQ(s.screenName, QString());
    EXPECT_TRUE(s.recognitionLanguages.isEmpty());
    EXPECT_FALSE(s.cursorVisualSpan);
    EXPECT_FALSE(s.clipboard);
    // Recording counts as enabled unless the map says otherwise, so a host that leaves the key out
    // is not taken for one without permission.
    EXPECT_TRUE(s.screenRecordingEnabled);
}

TEST(OcrSnapshot, AbsentAndNullKeysTakeTheirDefaults) {
    // A C++ null pointer in a QVariant stands for a null that did not come from JSON; it is used
    // below for the span and must be treated like an absent key.
    const QVariant null = QVariant::fromValue(nullptr);
    // The cursor's whole numbers 1 and 0 must be accepted as coordinates. The fractions in
    // paragraphId and lineIndices are there to show how doubles become integers.
    const OcrSnapshot s = OcrSnapshot::fromMap(jsonMap(R"({
        "cursor": {"x": 1, "y": 0},
        "screenName": null, "screenRecordingEnabled": null, "selectionRect": null,
        "lines": [
            {"text": "no confidence", "box": {"x": 0, "y": 0, "width": 1, "height": 1}},
            {"text": "zero", "box": {"x": 0, "y": 0, "width": 1, "height": 1}, "confidence": 0,
             "charBoxes": [], "paragraphId": 4.7,
             "wordRuns": [{"box": {"x": 0, "y": 0, "width": 1, "height": 1}}],
             "fontRuns": [{"box": {"x": 0, "y": 0, "width": 1, "height": 1}, "range": {}}]}
        ],
        "cursorVisualSpan": {"lineIndices": [2.9, -1.7, 3], "detectedLanguage": null},
        "clipboard": {"text": "copied"}
    })"));
    EXPECT_EQ(s.cursor, (NormPoint{1.0, 0.0}));
    EXPECT_EQ(s.screenName, QString());
    EXPECT_TRUE(s.screenRecordingEnabled);
    EXPECT_FALSE(s.selectionRect);
    ASSERT_EQ(s.lines.size(), 2);
    // Without a confidence the line is fully trusted, while an explicit 0 on the second line has
    // to survive and not be mistaken for a missing value.
    EXPECT_EQ(s.lines[0].confidence, 1.0);
    EXPECT_FALSE(s.lines[0].charBoxes);
    EXPECT_FALSE(s.lines[0].paragraphId);
    EXPECT_EQ(s.lines[1].confidence, 0.0);
    // An empty list of character boxes is kept apart from no list at all, and toMap depends on
    // that difference when it decides whether to write the key.
    ASSERT_TRUE(s.lines[1].charBoxes);
    EXPECT_TRUE(s.lines[1].charBoxes->isEmpty());
    // Fractions are cut towards zero: 4.7 becomes 4, and in lineIndices 2.9 becomes 2 and -1.7
    // becomes -1, not -2.
    EXPECT_EQ(s.lines[1].paragraphId, 4);

    const OcrWordRun& word = s.lines[1].wordRuns.at(0);
    // A missing index reads as -1, which cannot be confused with the valid first index 0. A
    // missing range and an empty range map both give the empty range 0–0.
    EXPECT_EQ(word.lineIndex, -1);
    EXPECT_EQ(word.range, (TextRange{0, 0}));
    EXPECT_EQ(word.text, QString());
    const OcrVisualRun& font = s.lines[1].fontRuns.at(0);
    EXPECT_EQ(font.lineIndex, -1);
    EXPECT_EQ(font.runIndex, -1);
    EXPECT_EQ(font.range, (TextRange{0, 0}));
    EXPECT_EQ(font.fontSize, (FontSize{0, 0}));

    ASSERT_TRUE(s.cursorVisualSpan);
    const CursorVisualSpan& span = *s.cursorVisualSpan;
    EXPECT_EQ(span.schemaVersion, 1);
    EXPECT_EQ(span.lineIndices, (QList<int>{2, -1, 3}));
    EXPECT_EQ(span.anchor.lineIndex, -1);
    EXPECT_EQ(span.anchor.runIndex, -1);
    EXPECT_EQ(span.anchor.utf16Offset, -1);
    EXPECT_EQ(span.anchor.position, QStringLiteral("unknown"));
    EXPECT_FALSE(span.detectedLanguage);
    EXPECT_EQ(span.detectedLanguageConfidence, 0.0);

    ASSERT_TRUE(s.clipboard);
    EXPECT_EQ(s.clipboard->text, QStringLiteral("copied"));
    // Without the flag the text counts as stale, so the cascade will not use it in place of a
    // recognised word.
    EXPECT_FALSE(s.clipboard->fresh);

    // An explicit false has to win over the default true, which the null in the map above could
    // not show.
    QVariantMap off = withCursor({});
    off.insert(QStringLiteral("screenRecordingEnabled"), false);
    off.insert(QStringLiteral("cursorVisualSpan"), null);
    EXPECT_FALSE(OcrSnapshot::fromMap(off).screenRecordingEnabled);
    EXPECT_FALSE(OcrSnapshot::fromMap(off).cursorVisualSpan);
}

TEST(OcrSnapshot, WrongKindsAndMissingRequiredKeysFailTheWholeSnapshot) {
    struct Case {
        const char* name;
        const char* json;
        const char* path;
    };
    // Nothing is converted between kinds: the text "0.5" is no number, true is no coordinate and 1
    // is no flag. A null inside a list fails although a null optional key is accepted. 30000000000
    // exceeds the int maximum 2147483647, and it must be reported instead of wrapping round.
    const Case cases[] = {
        {"no cursor", R"({"lines": []})", "snapshot.cursor"},
        {"null cursor", R"({"cursor": null})", "snapshot.cursor"},
        {"cursor without y", R"({"cursor": {"x": 0.5}})", "snapshot.cursor.y"},
        {"cursor coordinate as text", R"({"cursor": {"x": "0.5", "y": 0.5}})", "snapshot.cursor.x"},
        {"cursor coordinate as bool", R"({"cursor": {"x": true, "y": 0.5}})", "snapshot.cursor.x"},
        {"cursor as list", R"({"cursor": [0.5, 0.5]})", "snapshot.cursor"},
        {"number for screenName", R"({"cursor": {"x": 0, "y": 0}, "screenName": 3})",
         "snapshot.screenName"},
        {"number for screenRecordingEnabled",
         R"({"cursor": {"x": 0, "y": 0}, "screenRecordingEnabled": 1})",
         "snapshot.screenRecordingEnabled"},
        {"lines as a map", R"({"cursor": {"x": 0, "y": 0}, "lines": {}})", "snapshot.lines"},
        {"line element not a map", R"({"cursor": {"x": 0, "y": 0}, "lines": [null]})",
         "snapshot.lines[0]"},
        {"line without text",
         R"({"cursor": {"x": 0, "y": 0}, "lines": [{"box": {"x": 0, "y": 0, "width": 1, "height": 1}}]})",
         "snapshot.lines[0].text"},
        {"line without box", R"({"cursor": {"x": 0, "y": 0}, "lines": [{"text": "a"}]})",
         "snapshot.lines[0].box"},
        {"bool confidence",
         R"({"cursor": {"x": 0, "y": 0}, "lines": [{"text": "a", "confidence": false,
            "box": {"x": 0, "y": 0, "width": 1, "height": 1}}]})",
         "snapshot.lines[0].confidence"},
        {"character box not a map",
         R"({"cursor": {"x": 0, "y": 0}, "lines": [{"text": "a", "charBoxes": [1],
            "box": {"x": 0, "y": 0, "width": 1, "height": 1}}]})",
         "snapshot.lines[0].charBoxes[0]"},
        {"word run without box",
         R"({"cursor": {"x": 0, "y": 0}, "lines": [{"text": "a", "wordRuns": [{"text": "a"}],
            "box": {"x": 0, "y": 0, "width": 1, "height": 1}}]})",
         "snapshot.lines[0].wordRuns[0].box"},
        {"list for range",
         R"({"cursor": {"x": 0, "y": 0}, "lines": [{"text": "a", "wordRuns": [{"range": [0, 1],
            "box": {"x": 0, "y": 0, "width": 1, "height": 1}}],
            "box": {"x": 0, "y": 0, "width": 1, "height": 1}}]})",
         "snapshot.lines[0].wordRuns[0].range"},
        {"integer field beyond int",
         R"({"cursor": {"x": 0, "y": 0}, "cursorVisualSpan": {"schemaVersion": 30000000000}})",
         "snapshot.cursorVisualSpan.schemaVersion"},
        {"integer field as huge double",
         R"({"cursor": {"x": 0, "y": 0}, "cursorVisualSpan": {"anchor": {"utf16Offset": 1e300}}})",
         "snapshot.cursorVisualSpan.anchor.utf16Offset"},
        {"integer field as bool",
         R"({"cursor": {"x": 0, "y": 0}, "cursorVisualSpan": {"anchor": {"lineIndex": true}}})",
         "snapshot.cursorVisualSpan.anchor.lineIndex"},
        {"text in lineIndices",
         R"({"cursor": {"x": 0, "y": 0}, "cursorVisualSpan": {"lineIndices": [1, "2"]}})",
         "snapshot.cursorVisualSpan.lineIndices[1]"},
        {"number in recognitionLanguages",
         R"({"cursor": {"x": 0, "y": 0}, "recognitionLanguages": ["en", 7]})",
         "snapshot.recognitionLanguages[1]"},
        {"text for fresh", R"({"cursor": {"x": 0, "y": 0}, "clipboard": {"fresh": "yes"}})",
         "snapshot.clipboard.fresh"},
        {"selection as list", R"({"cursor": {"x": 0, "y": 0}, "selectionRect": []})",
         "snapshot.selectionRect"},
        {"number for detectedLanguage",
         R"({"cursor": {"x": 0, "y": 0}, "cursorVisualSpan": {"detectedLanguage": 1}})",
         "snapshot.cursorVisualSpan.detectedLanguage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A try block is used instead of EXPECT_THROW because the message has to be checked too.
        // An exception of another type is not caught here and fails the test.
        try {
            OcrSnapshot::fromMap(jsonMap(c.json));
            // Reached only when nothing was thrown; without it a snapshot read by mistake would
            // pass silently.
            ADD_FAILURE() << "a malformed snapshot was read";
        } catch (const SnapshotTypeError& e) {
            // rfind with position 0 tests for a prefix. The added colon makes the path match in
            // full, so "snapshot.cursor" does not pass for an error at "snapshot.cursor.y".
            EXPECT_EQ(std::string(e.what()).rfind(std::string(c.path) + ":", 0), 0u) << e.what();
        }
    }
}

TEST(OcrSnapshot, NonFiniteNumbersInIntegerFieldsAreTypeErrors) {
    // JSON has no notation for NaN or infinity, so the values go straight into the variant map.
    // Converting them, or -3e9, which is below the int minimum -2147483648, to int is undefined in
    // C++, so the range has to be checked before the conversion.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -3e9}) {
        SCOPED_TRACE(bad);
        QVariantMap line = lineMap(QStringLiteral("a"));
        line.insert(QStringLiteral("paragraphId"), bad);
        EXPECT_THROW(
            OcrSnapshot::fromMap(withCursor({{QStringLiteral("lines"), QVariantList{line}}})),
            SnapshotTypeError);
    }
    QVariantMap line = lineMap(QStringLiteral("a"));
    // An unsigned 64-bit value is a different QVariant type from a double and needs its own range
    // check. 2 to the power of 40 is 1099511627776, far above what an int holds.
    line.insert(QStringLiteral("paragraphId"), QVariant::fromValue<quint64>(1ULL << 40));
    EXPECT_THROW(OcrSnapshot::fromMap(withCursor({{QStringLiteral("lines"), QVariantList{line}}})),
                 SnapshotTypeError);
}

TEST(OcrSnapshot, ToMapWritesTheKeysBackInOrderAndRoundTrips) {
    // Keys the snapshot does not know, such as "ocrError" and "estimatedTextHeight", must neither
    // fail the reading nor turn up in what is written.
    const QVariantMap original = jsonMap(R"({
        "lines": [
            {"text": "Hello world", "box": {"x": 0.1, "y": 0.8, "width": 0.5, "height": 0.03},
             "confidence": 0.75, "charBoxes": [], "paragraphId": 2, "estimatedTextHeight": 9,
             "wordRuns": [{"lineIndex": 0, "range": {"start": 0, "end": 5}, "text": "Hello",
                           "box": {"x": 0.1, "y": 0.8, "width": 0.2, "height": 0.03}}]},
            {"text": "plain", "box": {"x": 0, "y": 0, "width": 1, "height": 1}}
        ],
        "cursor": {"x": 0, "y": 1},
        "screenName": "Screen 1",
        "recognitionLanguages": ["en-US", "de"],
        "cursorVisualSpan": {
            "text": "Hello world", "lineIndices": [0], "tuning": {"a": 1},
            "anchor": {"lineIndex": 0, "runIndex": 1, "utf16Offset": 3, "position": "inside",
                       "fontSizePx": 14, "lineHeightPt": 9.5},
            "segments": [{"lineIndex": 0, "runIndex": 1, "range": {"start": 0, "end": 11},
                          "text": "Hello world",
                          "box": {"x": 0.1, "y": 0.8, "width": 0.5, "height": 0.03},
                          "fontSize": {"px": 14, "pt": 7}}],
            "detectedLanguageConfidence": 0.5
        },
        "clipboard": {"text": "copied", "fresh": true},
        "screenRecordingEnabled": false,
        "ocrError": "ignored"
    })");
    // QCborMap keeps the order of insertion while QVariantMap sorts by key, so the key order can
    // be checked on the written map but not on the original.
    const QCborMap written = OcrSnapshot::fromMap(original).toMap();

    QStringList keys;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        keys.append(it.key().toString());
    // selectionRect is listed although the original lacks it: at the top level an absent rectangle
    // is written as null, so the key is there for the receiver.
    EXPECT_EQ(keys,
              (QStringList{"lines", "cursor", "selectionRect", "screenName", "recognitionLanguages",
                           "cursorVisualSpan", "clipboard", "screenRecordingEnabled"}));
    EXPECT_TRUE(written.value(QStringLiteral("selectionRect")).isNull());

    const QCborMap first = written.value(QStringLiteral("lines")).toArray().at(0).toMap();
    keys.clear();
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        keys.append(it.key().toString());
    EXPECT_EQ(keys,
              (QStringList{"text", "box", "confidence", "charBoxes", "paragraphId", "wordRuns"}));
    const QCborMap second = written.value(QStringLiteral("lines")).toArray().at(1).toMap();
    // The three keys are text, box and confidence; the last is written with its default 1 even
    // though the original line had none.
    EXPECT_EQ(second.keys().size(), 3) << "no charBoxes, paragraphId or runs when absent";
    // The original has the whole number 0 here. Writing it as a CBOR double keeps the number type
    // the same whatever the coordinate's value is.
    EXPECT_TRUE(
        written.value(QStringLiteral("cursor")).toMap().value(QStringLiteral("x")).isDouble())
        << "coordinates are written as doubles";
    // Unlike selectionRect, an absent language is left out and not written as null.
    EXPECT_FALSE(written.value(QStringLiteral("cursorVisualSpan"))
                     .toMap()
                     .contains(QStringLiteral("detectedLanguage")));

    // The comparison is with the first written map and not with the original, which still holds
    // the ignored keys and lacks the defaults filled in. toVariantMap() sorts the keys, so the
    // second writing has to restore the order by itself.
    const QCborMap again = OcrSnapshot::fromMap(written.toVariantMap()).toMap();
    EXPECT_EQ(again, written);
}

TEST(OcrSnapshot, DebugTextsNameTheMainFieldsAndHideClipboardText) {
    EXPECT_EQ((NormPoint{0.5, 0.25}).debugText(), QStringLiteral("NormPoint(x: 0.5, y: 0.25)"));
    EXPECT_EQ((NormRect{0.1, 0.2, 0.3, 0.04}).debugText(),
              QStringLiteral("NormRect(x: 0.1, y: 0.2, w: 0.3, h: 0.04)"));
    OcrLine line;
    line.text = QStringLiteral("Hi there");
    line.box = {0, 0.5, 1, 0.1};
    line.confidence = 0.9;
    EXPECT_EQ(line.debugText(),
              QStringLiteral("OcrLine(NormRect(x: 0, y: 0.5, w: 1, h: 0.1), \"Hi there\", c=0.9)"));
    const ClipboardCandidate secret{QStringLiteral("password123"), true};
    // The length 11 is that of "password123". The text itself must stay out, since a clipboard can
    // hold secrets, whereas the debug text of a line quotes its content.
    EXPECT_EQ(secret.debugText(), QStringLiteral("ClipboardCandidate(fresh: true, len: 11)"));
}

TEST(OcrSnapshot, SpanIsUsableOnlyWithTextAndASegment) {
    OcrVisualRun segment;
    segment.text = QStringLiteral("word");
    struct Case {
        const char* name;
        QString text;
        bool withSegment;
        bool usable;
    };
    // Each failing row lacks just one condition, so each condition is tested alone. The blank text
    // includes U+FEFF, which QChar::isSpace does not count as white space, so trimmed() alone
    // would leave it and make the span look usable.
    const Case cases[] = {
        {"text and segment", QStringLiteral("word"), true, true},
        {"white space only", QStringLiteral(" \u3000\uFEFF\n"), true, false},
        {"no segments", QStringLiteral("word"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorVisualSpan span;
        span.text = c.text;
        if (c.withSegment)
            span.segments = {segment};
        EXPECT_EQ(span.isUsable(), c.usable);
    }
}
