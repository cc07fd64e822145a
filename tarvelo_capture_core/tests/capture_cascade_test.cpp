/*
 * Feeds snapshot maps through OcrSnapshot::fromMap and CaptureCascade::resolve and checks the
 * whole result, so the reading of the map and the choice of source are tested together. The
 * fixtures place text on a normalised screen whose y grows upwards, and the pointer, a selection
 * rectangle, a visual span and a clipboard entry are laid over it. Expected results are mostly
 * single lines from describe(), which makes a change in any field show up in the comparison. The
 * cases cover the recognised text, the selection, the clipboard fallback, the clean-up of output
 * and malformed or extreme input.
 */
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tarvelo_capture_core/src/unicode_text.h"
#include "tarvelo_capture_core/tests/snapshot_maps.h"

#include <gtest/gtest.h>

using namespace tarvelo::capture_core;
using namespace tarvelo::capture_core::testing;

namespace {

// One result as one line, so a table row says everything.
QString describe(const CaptureResult& r) {
    // An absent value prints as "-" while a present but empty one prints as nothing, so the two
    // stay distinguishable in an expected line.
    const auto orNone = [](const std::optional<QString>& t) {
        return t ? *t : QStringLiteral("-");
    };
    // The first arg() call fills %1 to %4 in one pass, and each later call fills the lowest number
    // left, so the chained calls must stay in this order. Fixture texts must not contain a percent
    // sign followed by a digit, or a later call would replace it.
    return QStringLiteral("word=%1 | sentence=%2 | context=%3 | %4 | c=%5 | lang=%6 %7")
        .arg(orNone(r.word), orNone(r.sentence), r.context, captureContextSourceName(r.source))
        .arg(r.confidence)
        .arg(orNone(r.detectedLanguage))
        .arg(r.detectedLanguageConfidence);
}

// A SnapshotTypeError from fromMap leaves through here before the cascade runs.
CaptureResult resolve(const QVariantMap& map) {
    return CaptureCascade().resolve(OcrSnapshot::fromMap(map));
}

// Three lines of one paragraph and a far-away footer, characters 0.01 wide from x = 0.1.
QVariantList article(double confidence = 0.95) {
    // The confidences differ from line to line (the parameter, 0.5, 0.9 and 0.99), so the c= value
    // in a result shows which line it came from. The footer lies 0.64 below the third line, far
    // enough to stay out of the paragraph.
    return {
        wordLine(QStringLiteral("It rained all day. The quick brown"), 0.1, 0.80, 0.01, 0.02,
                 confidence),
        wordLine(QStringLiteral("fox jumps over the lazy dog. Then"), 0.1, 0.77, 0.01, 0.02, 0.5),
        wordLine(QStringLiteral("it slept."), 0.1, 0.74, 0.01, 0.02, 0.9),
        wordLine(QStringLiteral("Footer"), 0.1, 0.10, 0.01, 0.02, 0.99)};
}

// The lines and cursor are inserted last and so replace entries with the same keys in extra.
QVariantMap snapshot(const QVariantList& lines, double x, double y, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("lines"), lines);
    extra.insert(QStringLiteral("cursor"), pointMap(x, y));
    return extra;
}

// Returns a map with the single key "clipboard", so it can be passed as extra to snapshot() or
// merged into another map.
QVariantMap clipboard(const QString& text, bool fresh) {
    return {{QStringLiteral("clipboard"),
             QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("fresh"), fresh}}}};
}

// The snapshot the plug-in sends without lines (no permission or a failed capture).
const char* kEmptySnapshot =
    R"({"lines": [], "cursor": {"x": 0.5, "y": 0.5}, "screenName": "", "recognitionLanguages": [],
        "screenRecordingEnabled": false})";

} // namespace

// The sentence starts in the middle of the first line and ends on the second, so it can be found
// only after the lines are joined with spaces. The confidence stays 0.95, that of the line holding
// the word, although the sentence also uses a line with 0.5.
TEST(CaptureCascade, WordUnderThePointerComesWithItsSentenceAndParagraph) {
    // "quick" is characters 23–27 of the first line: x 0.33–0.38.
    const CaptureResult r = resolve(snapshot(article(), 0.35, 0.81));
    EXPECT_EQ(describe(r),
              QStringLiteral("word=quick | sentence=The quick brown fox jumps over the lazy dog. | "
                             "context=It rained all day. The quick brown fox jumps over the lazy "
                             "dog. Then it slept. | ocr | c=0.95 | lang=- 0"));
}

// The host marks a word broken at a line's end with a soft hyphen: either half under the
// pointer is the whole word, and the sentence holds it whole; a hyphen it kept stays.
TEST(CaptureCascade, AWordBrokenAtALineEndIsOneWordAndACompoundKeepsItsHyphen) {
    // The soft hyphen vanishes and "posi" and "tional" join without a space. The visible hyphen of
    // "well-" also joins without a space but stays in the text.
    const QVariantList lines = {
        wordLine(QStringLiteral("Each argument takes its posi\u00AD"), 0.1, 0.80, 0.01),
        wordLine(QStringLiteral("tional place, as a well-"), 0.1, 0.77, 0.01),
        wordLine(QStringLiteral("known rule says."), 0.1, 0.74, 0.01)};
    const QString sentence =
        QStringLiteral("Each argument takes its positional place, as a well-known rule says.");
    struct Case {
        const char* name;
        double x, y;
        const char* word;
    };
    // Each x is the line start 0.1 plus 0.01 per character. "posi" begins at character 24, so it
    // spans 0.34–0.38 and 0.375 hits its last letter; "well" begins at character 19 and spans
    // 0.29–0.33. A compound gives just the part under the pointer as the word, unlike a word
    // broken by a soft hyphen.
    const Case cases[] = {
        {"the first half", 0.125 + 0.24 + 0.01, 0.81, "positional"},
        {"the second half", 0.12, 0.78, "positional"},
        {"a compound's first part", 0.1 + 0.2, 0.78, "well"},
        {"a compound's second part", 0.12, 0.75, "known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureResult r = resolve(snapshot(lines, c.x, c.y));
        EXPECT_EQ(r.word, QString::fromLatin1(c.word));
        EXPECT_EQ(r.sentence, sentence);
    }
}

TEST(CaptureCascade, RoutesAndFallbacks) {
    // The span's text differs from the recognised lines on purpose: the word still comes from the
    // lines, while sentence and context come from the span. The anchor's offset 14 lies in the
    // second segment's range 10–31, which selects the second sentence.
    QVariantMap spanned = snapshot(article(), 0.35, 0.81);
    spanned.insert(QStringLiteral("cursorVisualSpan"), jsonMap(R"({
        "text": "Ein Satz. Der zweite Satz hier.",
        "anchor": {"lineIndex": 0, "runIndex": 1, "utf16Offset": 14},
        "segments": [
            {"lineIndex": 0, "runIndex": 0, "range": {"start": 0, "end": 9}, "text": "Ein Satz.",
             "box": {"x": 0.1, "y": 0.8, "width": 0.09, "height": 0.02}},
            {"lineIndex": 0, "runIndex": 1, "range": {"start": 10, "end": 31},
             "text": "Der zweite Satz hier.", "box": {"x": 0.2, "y": 0.8, "width": 0.2, "height": 0.02}}
        ],
        "detectedLanguage": "de", "detectedLanguageConfidence": 0.8})"));
    // Blank text and no segments make the span unusable for the sentence, yet its language must
    // still reach the result. With no confidence given, that reads as 0.
    QVariantMap unusableSpan = snapshot(article(), 0.35, 0.81);
    unusableSpan.insert(QStringLiteral("cursorVisualSpan"),
                        jsonMap(R"({"text": "  ", "segments": [], "detectedLanguage": "fr"})"));

    // A selection over "quick" on the first line, and one over the first two lines.
    QVariantMap selected = snapshot(article(), 0.35, 0.81);
    // The rectangle begins at y 0.79, where the second line (0.77–0.79) ends, so the first line
    // alone is selected. Sentence and context then become that whole line, not the sentence around
    // the word.
    selected.insert(QStringLiteral("selectionRect"), rectMap(0.33, 0.79, 0.05, 0.04));
    // This span carries a language and no text, which shows that a selection replaces the unit but
    // keeps the detected language.
    selected.insert(QStringLiteral("cursorVisualSpan"),
                    jsonMap(R"({"detectedLanguage": "en", "detectedLanguageConfidence": 0.9})"));
    QVariantMap twoLines = snapshot(article(), 0.115, 0.78);
    // The rectangle covers y 0.765–0.815: all of the second line, part of the first (0.80–0.82)
    // and nothing of the third, which ends at 0.76. The pointer at x 0.115 is on "fox", and the
    // expected 0.95 is the higher of the two confidences 0.95 and 0.5.
    twoLines.insert(QStringLiteral("selectionRect"), rectMap(0.1, 0.765, 0.3, 0.05));
    QVariantMap nothingSelected = snapshot(article(), 0.35, 0.81);
    // The rectangle lies right of the text and between the paragraph and the footer, so the result
    // must equal the one without a selection.
    nothingSelected.insert(QStringLiteral("selectionRect"), rectMap(0.8, 0.5, 0.1, 0.1));

    struct Case {
        const char* name;
        QVariantMap map;
        QString result;
    };
    // In the last two rows the pointer is off the text. At y 0.135 it is 0.015 above the footer's
    // top edge 0.12 and still gets that word; at (0.9, 0.4) it gets nothing, and stale clipboard
    // text does not fill the gap. The empty result carries confidence 1, not 0.
    const Case cases[] = {
        {"the visual span gives sentence and context, and its language", spanned,
         "word=quick | sentence=Der zweite Satz hier. | context=Ein Satz. Der zweite Satz hier. | "
         "ocr | c=0.95 | lang=de 0.8"},
        {"an unusable span falls back to the paragraph but reports its language", unusableSpan,
         "word=quick | sentence=The quick brown fox jumps over the lazy dog. | context=It rained "
         "all day. The quick brown fox jumps over the lazy dog. Then it slept. | ocr | c=0.95 | "
         "lang=fr 0"},
        {"a one-line selection of a whole word overrides the unit", selected,
         "word=quick | sentence=It rained all day. The quick brown | context=It rained all day. "
         "The quick brown | selection | c=0.95 | lang=en 0.9"},
        {"a two-line selection: joined text, best confidence, the word under the pointer", twoLines,
         "word=fox | sentence=It rained all day. The quick brown fox jumps over the lazy dog. "
         "Then | context=It rained all day. The quick brown fox jumps over the lazy dog. Then | "
         "selection | c=0.95 | lang=- 0"},
        {"a selection over no line counts as none", nothingSelected,
         "word=quick | sentence=The quick brown fox jumps over the lazy dog. | context=It rained "
         "all day. The quick brown fox jumps over the lazy dog. Then it slept. | ocr | c=0.95 | "
         "lang=- 0"},
        {"a pointer near no line: the nearest token overall, with its own line",
         snapshot(article(), 0.13, 0.135),
         "word=Footer | sentence=Footer | context=Footer | ocr | c=0.99 | lang=- 0"},
        {"a pointer far from every word: only the clipboard could help",
         snapshot(article(), 0.9, 0.4, clipboard(QStringLiteral("Hello"), false)),
         "word=- | sentence=- | context= | ocr | c=1 | lang=- 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(resolve(c.map)), c.result);
    }
}

TEST(CaptureCascade, LowConfidenceGivesWayOnlyToFreshClipboardText) {
    // Lowers the confidence of the first line alone. The other lines keep 0.5 or more, so the
    // clipboard can win only if the decision rests on the line of the word under the pointer.
    const auto lowAt = [](double confidence, QVariantMap extra) {
        return snapshot(article(confidence), 0.35, 0.81, std::move(extra));
    };
    struct Case {
        const char* name;
        QVariantMap map;
        const char* wordAndSource;
    };
    // The limit is inclusive: 0.3 keeps the recognised word and 0.29 gives way. Giving way also
    // needs text that is both fresh and not blank, where the ideographic space U+3000 counts as
    // blank; otherwise the weak recognition is still better than nothing.
    const Case cases[] = {
        {"exactly 0.3 counts as recognised", lowAt(0.3, clipboard(QStringLiteral("copied"), true)),
         "quick ocr"},
        {"0.29 with fresh clipboard text", lowAt(0.29, clipboard(QStringLiteral("copied"), true)),
         "copied clipboard"},
        {"0.29 with stale clipboard text", lowAt(0.29, clipboard(QStringLiteral("copied"), false)),
         "quick ocr"},
        {"0.29 without a candidate", lowAt(0.29, {}), "quick ocr"},
        {"0.29 with fresh white space only",
         lowAt(0.29, clipboard(QStringLiteral(" \u3000\n"), true)), "quick ocr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureResult r = resolve(c.map);
        EXPECT_EQ(r.word.value_or(QStringLiteral("-")) + QLatin1Char(' ') +
                      captureContextSourceName(r.source),
                  QLatin1String(c.wordAndSource));
    }
}

TEST(CaptureCascade, EmptySnapshotUsesFreshClipboardTextShapedAsWordOrSentence) {
    // 139 times five characters plus "word." makes 700 characters.
    const QString long700 = QStringLiteral("word ").repeated(139) + QStringLiteral("word.");
    // 120 times five is 600; without the final space 599 remain, and the ellipsis brings the
    // clipped text to exactly 600.
    const QString clipped = QStringLiteral("word ").repeated(120).chopped(1) + QChar(0x2026);
    struct Case {
        const char* name;
        QVariantMap extra;
        QString result;
    };
    // Clipboard text is trimmed and then becomes either a word, with no sentence and an empty
    // context, or a sentence that also serves as the context. A clipboard word keeps its
    // punctuation, whereas surfaceUnit() turns the same «Hello,» into Hello.
    const Case cases[] = {
        {"no clipboard", {}, "word=- | sentence=- | context= | ocr | c=1 | lang=- 0"},
        {"stale clipboard", clipboard(QStringLiteral("Hello"), false),
         "word=- | sentence=- | context= | ocr | c=1 | lang=- 0"},
        {"a word", clipboard(QStringLiteral("  Hello\n"), true),
         "word=Hello | sentence=- | context= | clipboard | c=1 | lang=- 0"},
        {"a word is not reduced to its surface form", clipboard(QStringLiteral("«Hello,»"), true),
         "word=«Hello,» | sentence=- | context= | clipboard | c=1 | lang=- 0"},
        {"a sentence", clipboard(QStringLiteral("This is a short sentence."), true),
         "word=- | sentence=This is a short sentence. | context=This is a short sentence. | "
         "clipboard | c=1 | lang=- 0"},
        {"a long text is clipped", clipboard(long700, true),
         "word=- | sentence=" + clipped + " | context=" + clipped +
             " | clipboard | c=1 | lang=- 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap map = jsonMap(kEmptySnapshot);
        // Merging adds the clipboard key and leaves the cursor of the empty snapshot in place,
        // without which fromMap would throw.
        map.insert(c.extra);
        EXPECT_EQ(describe(resolve(map)), c.result);
    }
    // The rows above expect c=1 from the cascade for the same empty snapshot, so this 0.0 must not
    // leak into a final result.
    EXPECT_EQ(
        CaptureReconstructor::reconstruct(OcrSnapshot::fromMap(jsonMap(kEmptySnapshot))).confidence,
        0.0)
        << "reconstruction alone reports no confidence for no lines";
}

TEST(CaptureCascade, OutputIsSanitisedAndTheResultHasADebugText) {
    // Between Han characters both the space and the zero-width space disappear from the sentence,
    // while the space before "is" stays. The pointer at 0.105 is on the first character, and the
    // word remains that one character although the sentence closes the gap after it.
    QVariantList lines = {wordLine(QStringLiteral("中 文\u200B字 is here."), 0.1, 0.5, 0.01)};
    const CaptureResult r = resolve(snapshot(lines, 0.105, 0.51));
    EXPECT_EQ(r.word, QStringLiteral("中"));
    EXPECT_EQ(r.sentence, QStringLiteral("中文字 is here."));
    EXPECT_EQ(r.debugText(),
              QStringLiteral("CaptureResult(word: 中, sentence: 中文字 is here., source: ocr)"));
    // A default result prints absent fields as null, not as the "-" that describe() uses.
    EXPECT_EQ(CaptureResult{}.debugText(),
              QStringLiteral("CaptureResult(word: null, sentence: null, source: ocr)"));
    EXPECT_EQ(debugText(CaptureContextSource::selection),
              QStringLiteral("CaptureContextSource.selection"));
}

TEST(CaptureCascade, MalformedSnapshotFailsBeforeTheCascade) {
    // The first map has text of the wrong kind, the second lacks the cursor, which has no default.
    // Both must fail while being read, so the cascade never receives a half-read snapshot.
    EXPECT_THROW(
        OcrSnapshot::fromMap(jsonMap(R"({"lines": [{"text": 3}], "cursor": {"x": 0, "y": 0}})")),
        SnapshotTypeError);
    EXPECT_THROW(OcrSnapshot::fromMap(jsonMap(R"({"lines": []})")), SnapshotTypeError);
}

TEST(CaptureCascade, HostileGeometryNeverThrows) {
    QVariantMap line = wordLine(QStringLiteral("odd ranges"), 0.1, 0.5, 0.01);
    // One box with a negative width stands against ten characters, so code that looks up a box by
    // character offset cannot rely on the list being long enough.
    line.insert(QStringLiteral("charBoxes"), QVariantList{rectMap(-5, 9, -1, 0)});
    // toList() gives a copy, so the extended list has to be put back into the line afterwards.
    QVariantList runs = line.value(QStringLiteral("wordRuns")).toList();
    runs.append(jsonMap(
        R"({"range": {"start": 8, "end": 2}, "box": {"x": 0, "y": 0, "width": 0, "height": 0}})"));
    runs.append(jsonMap(
        R"({"range": {"start": -4, "end": 900}, "box": {"x": 0, "y": 0, "width": 0, "height": 0}})"));
    line.insert(QStringLiteral("wordRuns"), runs);
    QVariantMap map = snapshot({line, line}, 0.12, 0.51);
    map.insert(QStringLiteral("selectionRect"), rectMap(0.1, 0.5, 0.02, 0.02));
    // Offset 2000000000 minus start -2000000000 is 4000000000, beyond the int maximum 2147483647,
    // so plain int arithmetic on these values would overflow.
    map.insert(QStringLiteral("cursorVisualSpan"), jsonMap(R"({"text": "x",
        "anchor": {"lineIndex": 0, "runIndex": 0, "utf16Offset": 2000000000},
        "segments": [{"lineIndex": 0, "runIndex": 0, "range": {"start": -2000000000, "end": 0},
                      "text": "x", "box": {"x": 0, "y": 0, "width": 0, "height": 0}}]})"));
    EXPECT_NO_THROW(resolve(map));
    // While a selection is present it supplies the sentence. Taking it away lets the span, usable
    // through its text and one segment, supply it, so the extreme offsets are really worked with.
    map.remove(QStringLiteral("selectionRect"));
    EXPECT_EQ(resolve(map).sentence, QStringLiteral("x"));
}
