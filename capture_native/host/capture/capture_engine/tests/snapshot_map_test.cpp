/*
 * Checks the path from recognised lines to the map sent to the UI, first in its steps and then
 * whole. glyphMetrics gives a line's glyphs, from which charBoxes makes a box per UTF-16 unit and
 * wordRuns the boxed words. The fixture then runs recognizeText or snapshotFromLines on a fake
 * recogniser's lines and reads the result back through the message codec, so number types are
 * checked as the receiver gets them. Boxes are fractions of the image, with y counted from its
 * bottom edge.
 */
#include "capture_native/host/capture/capture_engine/glyph_metrics.h"
#include "capture_native/host/capture/capture_engine/recognition_stage.h"
#include "capture_native/host/capture/capture_engine/snapshot_map.h"
#include "engine/message_codec.h"
#include "fake_lines.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using namespace tarvelo::host::testing;
using tarvelo::engine::MessageCodec;

namespace {

// A missing key reads as 0, so an absent box and a zero box look the same here; check the size of
// the list or the presence of the key first.
QRectF boxOf(const QVariant& map) {
    const QVariantMap m = map.toMap();
    return {m.value("x").toDouble(), m.value("y").toDouble(), m.value("width").toDouble(),
            m.value("height").toDouble()};
}

// Puts text, order and half-open ranges into one string, such as "one[0,3)two[4,7)", so that a
// single comparison also catches a missing or an extra word.
std::string wordsOf(const std::vector<NativeWordRun>& words) {
    std::string out;
    for (const NativeWordRun& word : words)
        out += word.text.toStdString() + "[" + std::to_string(word.utf16Start) + "," +
               std::to_string(word.utf16End) + ")";
    return out;
}

} // namespace

TEST(CharBoxes, OneBoxPerCodeUnit) {
    const QRectF emoji(0.1, 0.5, 0.04, 0.1);
    const QRectF space(0.14, 0.5, 0.01, 0.1);
    const QRectF o(0.15, 0.5, 0.02, 0.1);
    const QRectF k(0.17, 0.5, 0.02, 0.1);
    // The emoji takes two UTF-16 units, so four glyphs cover a text of size 5 and the emoji's box
    // is expected twice. This keeps a text offset usable as an index into the boxes.
    const auto line = fakeLine(QStringLiteral("😀 ok"), {emoji, space, o, k});
    const auto boxes = charBoxes(glyphMetrics(line), line.text().size());
    ASSERT_TRUE(boxes.has_value());
    ASSERT_EQ(boxes->size(), 5);
    const QRectF expected[] = {emoji, emoji, space, o, k};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boxOf(boxes->at(i)), expected[i]) << i;

    // No glyphs and no text give no list at all, rather than an empty one.
    EXPECT_FALSE(charBoxes({}, 0).has_value());
    // A glyph list that covers fewer units than the text is padded with zero boxes.
    const auto padded = charBoxes({{0, 1, o, false, 1.0}}, 3);
    ASSERT_TRUE(padded.has_value());
    ASSERT_EQ(padded->size(), 3);
    EXPECT_EQ(boxOf(padded->at(2)), QRectF(0, 0, 0, 0));
}

TEST(WordRuns, WordsAreBoxedByTheirGlyphsElseByTheirRange) {
    constexpr int W = 1000, H = 100;
    auto line = evenLine(QStringLiteral("one two six"), 100, 40, 10, 20, W, H);
    // "two": its glyphs have no boxes, the recogniser still boxes the range.
    // "six": no box anywhere, left out.
    auto glyphs = glyphMetrics(line);
    // Starts at the "t" of "two", as glyph and text indices agree in this plain text. "one" keeps
    // its glyph boxes and needs no range box.
    for (size_t i = 4; i < glyphs.size(); ++i)
        glyphs[i].box = QRectF();
    // "two" starts at character 4, so at 100 + 4 * 10 = 140 px, and its three characters are 30 px
    // wide.
    const QRectF twoBox = normalised(140, 40, 30, 20, W, H);
    line.setRangeBox(4, 7, twoBox);
    line.setRangeBox(8, 11, std::nullopt);
    const auto words = wordRuns(line, 5, glyphs);
    EXPECT_EQ(wordsOf(words), "one[0,3)two[4,7)");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].lineIndex, 5);
    EXPECT_NEAR(words[0].box.width(), 30.0 / W, 1e-12);
    EXPECT_EQ(words[1].box, twoBox);
}

TEST(WordRuns, SharedBoxOfFourCharactersSplitsIntoTwoWords) {
    const QRectF shared(0.2, 0.5, 0.4, 0.1);
    const auto pair = fakeLine(QStringLiteral("喜欢北京"), {shared, shared, shared, shared});
    const auto glyphs = glyphMetrics(pair);
    // Words are told apart by their glyphs' boxes, so the shared box is split first: 0.4 over four
    // characters is 0.1 each, and the two words get 0.2 each, from 0.2 and from 0.4.
    const auto words = wordRuns(pair, 0, splitSharedGlyphBoxes(glyphs));
    ASSERT_EQ(wordsOf(words), "喜欢[0,2)北京[2,4)");
    EXPECT_NEAR(words[0].box.x(), 0.2, 1e-12);
    EXPECT_NEAR(words[0].box.width(), 0.2, 1e-12);
    EXPECT_NEAR(words[1].box.x(), 0.4, 1e-12);
    EXPECT_NEAR(words[1].box.width(), 0.2, 1e-12);
    // Made from the unsplit glyphs, so each character keeps the whole box the recogniser gave it.
    const auto boxes = charBoxes(glyphs, 4);
    ASSERT_TRUE(boxes.has_value());
    for (const QVariant& box : *boxes)
        EXPECT_EQ(boxOf(box), shared);
}

class RecognitionStage : public ::testing::Test {
protected:
    static constexpr int W = 800, H = 400;
    QImage image{W, H, QImage::Format_RGB32};
    tarvelo::platform::FakeTextRecognizer recognizer;

    // A QImage made from a size alone has undefined pixels, so it is filled before each test.
    void SetUp() override { image.fill(Qt::white); }

    QVariantMap recognize(double cursorX, double cursorY, double pixelScale = 2.0) {
        // Through the channel's codec, as the UI module will read it.
        return MessageCodec::decode(
                   MessageCodec::encode(recognizeText(recognizer, image, cursorX, cursorY,
                                                      pixelScale, QStringLiteral("Screen 1"))))
            .toMap();
    }
};

TEST_F(RecognitionStage, SnapshotMapKeysAndKinds) {
    recognizer.setLines({evenLine(QStringLiteral("Hello world"), 40, 100, 10, 20, W, H),
                         evenLine(QStringLiteral("far below"), 40, 300, 10, 20, W, H)});
    // The first line's bottom edge is 120 px down, which is 1 - 120 / 400 = 0.7 from the bottom,
    // right at the cursor. The second spans 0.2 to 0.25, too far away to get charBoxes.
    const QVariantMap snapshot = recognize(0.1, 0.7);

    // QVariantMap keeps its keys sorted, so the expected names must be listed in alphabetical
    // order.
    EXPECT_EQ(snapshot.keys(), (QStringList{"cursor", "cursorVisualSpan", "lines",
                                            "recognitionLanguages", "screenName"}));
    EXPECT_EQ(snapshot.value("cursor"), (QVariantMap{{"x", 0.1}, {"y", 0.7}}));
    EXPECT_EQ(snapshot.value("screenName"), QStringLiteral("Screen 1"));
    EXPECT_EQ(snapshot.value("recognitionLanguages"), QVariantList{QStringLiteral("en")});

    const QVariantList lines = snapshot.value("lines").toList();
    ASSERT_EQ(lines.size(), 2);
    const QVariantMap near = lines[0].toMap();
    EXPECT_EQ(near.keys(), (QStringList{"box", "charBoxes", "confidence", "estimatedTextHeight",
                                        "fontRuns", "text", "wordRuns"}));
    EXPECT_EQ(near.value("text"), QStringLiteral("Hello world"));
    EXPECT_EQ(near.value("confidence").typeId(), QMetaType::Double);
    // The line is 20 px high, and the pixel scale of 2 makes that 10 pt.
    EXPECT_EQ(near.value("estimatedTextHeight"), (QVariantMap{{"px", 20.0}, {"pt", 10.0}}));
    EXPECT_EQ(near.value("charBoxes").toList().size(), 11);

    const QVariantMap run = near.value("fontRuns").toList().value(0).toMap();
    // The type is checked apart from the value because QVariant compares numbers across types: an
    // int 0 would equal a 64-bit 0.
    EXPECT_EQ(run.value("lineIndex").typeId(), QMetaType::LongLong);
    EXPECT_EQ(run.value("runIndex").typeId(), QMetaType::LongLong);
    EXPECT_EQ(run.value("range"), (QVariantMap{{"start", qint64(0)}, {"end", qint64(11)}}));
    EXPECT_EQ(run.value("text"), QStringLiteral("Hello world"));
    EXPECT_NEAR(run.value("fontSize").toMap().value("px").toDouble(), 20.0, 1e-9);
    EXPECT_NEAR(run.value("fontSize").toMap().value("pt").toDouble(), 10.0, 1e-9);
    EXPECT_EQ(run.value("box").toMap().value("x").typeId(), QMetaType::Double);

    const QVariantList words = near.value("wordRuns").toList();
    ASSERT_EQ(words.size(), 2);
    const QVariantMap world = words[1].toMap();
    EXPECT_EQ(world.keys(), (QStringList{"box", "lineIndex", "range", "text"}));
    EXPECT_EQ(world.value("range"), (QVariantMap{{"start", qint64(6)}, {"end", qint64(11)}}));
    EXPECT_EQ(world.value("lineIndex"), QVariant::fromValue<qint64>(0));

    const QVariantMap far = lines[1].toMap();
    EXPECT_FALSE(far.contains("charBoxes"));
    EXPECT_EQ(far.value("fontRuns").toList().value(0).toMap().value("lineIndex"),
              QVariant::fromValue<qint64>(1));
}

TEST_F(RecognitionStage, CharBoxesReachAndLineEdgeCases) {
    const QRectF box(0.1, 0.5, 0.5, 0.05);
    // Given as lines: a recogniser never answers a line without symbols.
    std::optional<tarvelo::platform::RecognizedLines> given{std::in_place};
    for (const auto& line : {evenLine(QStringLiteral("below"), 40, 300, 10, 20, W, H),
                             fakeLine(QStringLiteral("edge"), {box, box, box, box}, box),
                             fakeLine(QString(), {}, box)})
        given->push_back(std::make_unique<tarvelo::platform::FakeRecognizedLine>(line));
    const auto linesAt = [&](double cursorY, double pixelScale) {
        return MessageCodec::decode(MessageCodec::encode(snapshotFromLines(
                                        given, {QStringLiteral("en")}, image, 0.5, cursorY,
                                        pixelScale, QStringLiteral("Screen 1"))))
            .toMap()
            .value("lines")
            .toList();
    };
    // The cursor lies 0.06 below the box, the farthest at which charBoxes are still given; the
    // last check, at 0.0601, gets none. The scale of 0 is for the height check below.
    const QVariantList lines = linesAt(box.y() - 0.06, 0.0);
    ASSERT_EQ(lines.size(), 3);
    // Order is the recogniser's, not top to bottom.
    EXPECT_EQ(lines[0].toMap().value("text"), QStringLiteral("below"));
    EXPECT_TRUE(lines[1].toMap().contains("charBoxes"));

    // This line has the same box and so is as near the cursor, but without text it has nothing to
    // box by character or word. It still gets one font run, with the range [0, 0) and the line's
    // own box.
    const QVariantMap empty = lines[2].toMap();
    EXPECT_FALSE(empty.contains("charBoxes"));
    EXPECT_FALSE(empty.contains("wordRuns"));
    const QVariantList runs = empty.value("fontRuns").toList();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].toMap().value("range"),
              (QVariantMap{{"start", qint64(0)}, {"end", qint64(0)}}));
    EXPECT_EQ(boxOf(runs[0].toMap().value("box")), box);
    const QVariantMap height = empty.value("estimatedTextHeight").toMap();
    // With a pixel scale of 0 the points equal the pixels, as if the scale were 1.
    EXPECT_EQ(height.value("px"), height.value("pt"));

    EXPECT_FALSE(linesAt(box.y() - 0.0601, 2.0)[1].toMap().contains("charBoxes"));
}

TEST_F(RecognitionStage, FailuresAnswerTheirCode) {
    // Must come before setFails: the recogniser has been given no lines yet, so it succeeds with
    // nothing found, which has its own code apart from a failed recognition.
    EXPECT_EQ(recognize(0.5, 0.5), (QVariantMap{{"error", QStringLiteral("noTextFound")}}));
    recognizer.setFails(true);
    EXPECT_EQ(recognize(0.5, 0.5), (QVariantMap{{"error", QStringLiteral("ocrFailed")}}));
}

TEST_F(RecognitionStage, LineGeometryKeepsUnsplitGlyphs) {
    const QRectF shared(0.2, 0.5, 0.4, 0.1);
    tarvelo::platform::RecognizedLines lines;
    lines.push_back(std::make_unique<tarvelo::platform::FakeRecognizedLine>(
        fakeLine(QStringLiteral("喜欢北京"), {shared, shared, shared, shared}, shared)));
    // Called directly, without the codec, to reach the glyphs and runs the map is made from. The
    // box is 0.1 of 400 px high, so 40 px, and 20 pt at scale 2.
    const SnapshotLines built = buildSnapshotLines(lines, W, H, 0.5, 2.0);
    ASSERT_EQ(built.lines.size(), 1u);
    const VisualLineInfo& info = built.lines[0];
    EXPECT_EQ(info.index, 0);
    EXPECT_NEAR(info.estimatedTextHeightPx, 40, 1e-9);
    EXPECT_NEAR(info.estimatedTextHeightPt, 20, 1e-9);
    ASSERT_EQ(info.glyphs.size(), 4u);
    // The last character still has the full shared box, so the split used for finding words has
    // not leaked into the line's geometry.
    EXPECT_EQ(info.glyphs[3].box, shared);
    ASSERT_EQ(info.runs.size(), 1u);
    EXPECT_EQ(info.runs[0].text, QStringLiteral("喜欢北京"));
}
