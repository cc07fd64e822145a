/*
 * Checks how recognised lines are cut when covers hide parts of a window, and how covers are
 * painted out of its image. The cutting tests lay out rows of equal glyphs, take the pointer's
 * position from one row, and pass both to cutAtCoveredAreas with the covers in pixels. What comes
 * back is compared by text and order, and in one test by its boxes too. linesOf and pointerOn
 * repeat the same layout formula, so a change to one must be made in the other.
 */
#include "capture_native/host/capture/capture_engine/covered_areas.h"
#include "fake_lines.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::host::testing::evenLine;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 400;
constexpr double kGlyph = 10;
constexpr double kLineHeight = 20;
constexpr double kPitch = 30;

struct Row {
    const char* text;
    double left = 100;
    int row = 0; // from the top, kPitch apart
};

// Lines of glyphs kGlyph wide: what the recogniser reads of a window with its covers painted
// over.
tarvelo::platform::RecognizedLines linesOf(const std::vector<Row>& rows) {
    tarvelo::platform::RecognizedLines lines;
    for (const Row& row : rows)
        lines.push_back(std::make_unique<tarvelo::platform::FakeRecognizedLine>(
            evenLine(QString::fromLatin1(row.text), row.left, 40 + kPitch * row.row, kGlyph,
                     kLineHeight, kWidth, kHeight)));
    return lines;
}

QStringList textsOf(const tarvelo::platform::RecognizedLines& lines) {
    QStringList texts;
    for (const auto& line : lines)
        texts << line->text();
    return texts;
}

// The pointer on the third glyph of `row`, as fractions with the origin bottom-left.
std::pair<double, double> pointerOn(const Row& row) {
    // The vertical term is flipped because rows count down from the top. For left 100 and row 1, x
    // is 125 / 1000 = 0.125 and y is 1 - 80 / 400 = 0.8.
    return {(row.left + kGlyph * 2.5) / kWidth,
            1.0 - (40 + kPitch * row.row + kLineHeight / 2) / kHeight};
}

} // namespace

TEST(CoveredAreas, TheSentenceEndsWhereItsTextRunsIntoACover) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<QRect> areas;
        size_t pointer; // of rows
        QStringList kept;
    };
    // In the first case the pointer's row has 30 glyphs from 100 to 400, just where the cover
    // starts, so "th" may be half a word and goes. In the second the third glyph is the space
    // after "ry", so the cut word is dropped; in the third it is the "r" of "for", and the word
    // stays. The fourth cover spans y 95 to 125, the place of the unused row 2, between rows that
    // end at 90 and start at 130.
    const Case cases[] = {
        {"a cover right of every row keeps the pointer's row alone",
         {{"One autumn evening a strangers", 100, 0},
          {"She asked about a shipwreck th", 100, 1},
          {"hesitated, then invited her in", 100, 2}},
         {QRect(400, 0, 500, kHeight)},
         1,
         {"She asked about a shipwreck"}},
        {"a cover left of the rows: the text after it starts the kept part, without what is "
         "left of the word the cover cuts",
         {{"the harbour at dawn and stayed", 400, 0}, {"ry tree stood still.", 400, 1}},
         {QRect(0, 0, 390, kHeight)},
         1,
         {"tree stood still."}},
        {"the word under the pointer stays, though a cover cuts it",
         {{"the harbour at dawn and stayed", 400, 0}, {"for a week before leaving.", 400, 1}},
         {QRect(0, 0, 390, kHeight)},
         1,
         {"for a week before leaving."}},
        {"a cover over a row keeps the rows above it, not those after it",
         {{"The keeper climbed the stairs", 100, 0},
          {"every night to light the lamp", 100, 1},
          {"and watch the dark water below.", 100, 3}},
         {QRect(60, 95, 600, 30)},
         0,
         {"The keeper climbed the stairs", "every night to light the lamp"}},
        {"without a cover every line stays",
         {{"Nothing covers this line", 100, 0}, {"nor this one.", 100, 1}},
         {},
         0,
         {"Nothing covers this line", "nor this one."}},
        {"a cover away from the text changes nothing",
         {{"A short line", 100, 0}, {"and another.", 100, 1}},
         {QRect(800, 300, 100, 50)},
         1,
         {"A short line", "and another."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [x, y] = pointerOn(c.rows[c.pointer]);
        const auto kept = cutAtCoveredAreas(linesOf(c.rows), c.areas, QSize(kWidth, kHeight), x, y);
        EXPECT_EQ(textsOf(kept), c.kept);
    }
}

TEST(CoveredAreas, ALineReadAcrossACoverBecomesItsPiecesOnEitherSide) {
    // The recogniser joined the text on either side of a cover over glyphs 24..32 of each row.
    const QRect cover(100 + int(24 * kGlyph), 0, int(9 * kGlyph), kHeight);
    const std::vector<Row> rows{{"Walking home one night, ######### Every tree", 100, 0},
                                {"she heard the bells ring######### and the town", 100, 1}};
    const auto [x, y] = pointerOn(rows[1]);
    const auto whole = linesOf(rows);
    const auto kept = cutAtCoveredAreas(linesOf(rows), {cover}, QSize(kWidth, kHeight), x, y);
    // The pointer's row up to the cover, and before it what comes out of the cover above.
    // The words next to the cover may go on under it: they are left out.
    EXPECT_EQ(textsOf(kept),
              (QStringList{QStringLiteral("tree"), QStringLiteral("she heard the bells")}));
    ASSERT_EQ(kept.size(), 2u);
    const QRectF piece = kept[1]->box();
    // The piece is 19 glyphs long and ends at 290 px, short of the cover at 340. It starts at the
    // row's first character, so offsets 0 to 3 mean "she" in both lines and the boxes can be
    // compared exactly.
    EXPECT_LE((piece.x() + piece.width()) * kWidth, cover.left());
    EXPECT_EQ(piece.y(), whole[1]->box().y());
    EXPECT_EQ(kept[1]->boxForRange(0, 3), whole[1]->boxForRange(0, 3));
}

TEST(CoveredAreas, CoversArePaintedInTheWindowsGround) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(30, 32, 36));
    QPainter painter(&image);
    painter.fillRect(QRect(120, 10, 60, 60), QColor(250, 250, 250));
    painter.end();
    // The point (150, 40) lies both in the light rectangle and in the masked area, so it must turn
    // dark; (20, 40) is outside the area and keeps its colour.
    const QImage masked = withAreasMasked(image, {QRect(110, 0, 90, 100)});
    EXPECT_EQ(masked.pixel(150, 40), QColor(30, 32, 36).rgb());
    EXPECT_EQ(masked.pixel(20, 40), QColor(30, 32, 36).rgb());
    EXPECT_EQ(withAreasMasked(image, {}).pixel(150, 40), QColor(250, 250, 250).rgb());
}
