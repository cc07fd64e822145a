#include "capture_native/host/capture/capture_engine/recognition_region.h"
#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

// A white grey image with black bars standing in for rows of text: each bar [top, bottom)
// from `left` to `right`.
struct Bar {
    int left, top, right, bottom;
};
QImage barsImage(int width, int height, const std::vector<Bar>& bars) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    for (const Bar& bar : bars)
        painter.fillRect(QRect(QPoint(bar.left, bar.top), QPoint(bar.right - 1, bar.bottom - 1)),
                         Qt::black);
    return image;
}

// Rows of `height` px every `pitch` px from `top`, `count` of them, between `left` and `right`.
std::vector<Bar> rowsOfBars(int left, int right, int top, int count, int height, int pitch) {
    std::vector<Bar> bars;
    for (int i = 0; i < count; ++i)
        bars.push_back({left, top + i * pitch, right, top + i * pitch + height});
    return bars;
}

// A page of 800 x 1200 px with thirty 14 px rows every 20 px from y = 40, as bars: row i's
// ink spans the [left, right) pairs `spans(i)` gives.
using Spans = std::vector<std::pair<int, int>>;
QImage thirtyRowsPage(const std::function<Spans(int)>& spans) {
    std::vector<Bar> bars;
    for (int i = 0; i < 30; ++i) {
        for (const auto& [left, right] : spans(i))
            bars.push_back({left, 40 + 20 * i, right, 40 + 20 * i + 14});
    }
    return barsImage(800, 1200, bars);
}

std::vector<Bar> joined(std::vector<Bar> a, const std::vector<Bar>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(TextRows, TheProfileFindsRowsAndJoinsDotsToTheirRow) {
    // Three rows of 12 px; over the second a 2 px sliver (the dots of i) 2 px above it; a light
    // grey smudge that is not ink.
    QImage image = barsImage(
        200, 100, {{10, 10, 190, 22}, {10, 30, 40, 32}, {10, 34, 190, 46}, {10, 60, 190, 72}});
    QPainter(&image).fillRect(QRect(10, 80, 100, 10), QColor(220, 220, 220));
    const int ground = groundLevel(image);
    EXPECT_EQ(ground, 255);
    EXPECT_EQ(textRows(inkPerRow(image, ground, 0, 200)),
              (std::vector<TextRow>{{10, 22}, {30, 46}, {60, 72}}));
    // Left of every bar there is no ink at all.
    EXPECT_TRUE(textRows(inkPerRow(image, ground, 0, 10)).empty());
    const RowSpacing spacing = rowSpacing({{10, 22}, {34, 46}, {58, 70}});
    EXPECT_EQ(spacing.height, 12);
    EXPECT_EQ(spacing.gap, 12);
    EXPECT_EQ(spacing.pitch, 24);
}

TEST(TextRows, LinesThatTouchAreCutBetweenTheirBodies) {
    // Set solid (a line pitch of one pixel size), a tall font's descenders meet the ascenders
    // below; the last line is short, so it has far less ink than the others.
    const QStringList lines{QStringLiteral("Bread rises because tiny living cells feed on sugar"),
                            QStringLiteral("dough grows, while a cold kitchen slows everything"),
                            QStringLiteral("Patient bakers let the dough rest quietly and get"),
                            QStringLiteral("a deeper flavour.")};
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(13);
    QImage image(420, 100, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(24, 24, 24));
    std::vector<int> baselines;
    for (int i = 0; i < lines.size(); ++i) {
        baselines.push_back(24 + 13 * i);
        painter.drawText(10, baselines.back(), lines[i]);
    }
    painter.end();
    const auto profile = inkPerRow(image, groundLevel(image), 0, image.width());
    // Without the cut they are one run of ink.
    ASSERT_EQ(
        std::count(profile.begin() + baselines.front(), profile.begin() + baselines.back(), 0), 0);
    const std::vector<TextRow> rows = textRows(profile);
    ASSERT_EQ(rows.size(), size_t(lines.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Each row holds its own line's body: the x-height band above the baseline.
        EXPECT_LE(rows[i].top, baselines[i] - 7);
        EXPECT_GE(rows[i].bottom, baselines[i]);
        EXPECT_LE(rows[i].height(), 14);
    }
}

TEST(TextRows, ABaselineIsWhereMostLettersStandNotWhereDescendersEnd) {
    // A 10 px row with a few 4 px stems below it, and one without.
    const QImage image = barsImage(
        200, 60, {{10, 10, 190, 20}, {30, 20, 34, 24}, {90, 20, 94, 24}, {10, 40, 190, 50}});
    const std::vector<int> profile = inkPerRow(image, groundLevel(image), 0, 200);
    const std::vector<TextRow> rows = textRows(profile);
    ASSERT_EQ(rows, (std::vector<TextRow>{{10, 24}, {40, 50}}));
    EXPECT_EQ(rowBaseline(profile, rows[0]), 20);
    EXPECT_EQ(rowBaseline(profile, rows[1]), 50);
}

TEST(TextRows, StripsHoldWholeRowsAndMeetInTheGaps) {
    const std::vector<TextRow> rows{{10, 20},  {30, 40},   {50, 60},  {70, 80},
                                    {90, 100}, {110, 120}, {130, 140}};
    struct Case {
        const char* name;
        int count;
        std::vector<TextRow> strips;
    };
    const Case cases[] = {
        {"one", 1, {{5, 145}}},
        {"two", 2, {{5, 65}, {65, 145}}},
        {"as many as the rows allow", 4, {{5, 65}, {65, 145}}},
        {"never none", 0, {{5, 145}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutStrips(rows, c.count, 3, 5, 145), c.strips);
    }
    EXPECT_EQ(cutStrips({{10, 20}}, 4, 3, 0, 30), (std::vector<TextRow>{{0, 30}}));
}

TEST(RecognitionRegion, KeepsToThePointersColumnAndBlock) {
    // Two columns of 14 px rows every 20 px, a 60 px gutter between them; in the left column a
    // block of 5 rows, a wide gap, a block of 6 rows; the right column rows sit 7 px lower.
    const std::vector<Bar> left =
        joined(rowsOfBars(20, 380, 20, 5, 14, 20), rowsOfBars(20, 380, 200, 6, 14, 20));
    const std::vector<Bar> right = rowsOfBars(440, 780, 27, 14, 14, 20);
    const QImage image = barsImage(800, 400, joined(left, right));

    const auto lower = regionAroundPointer(image, {100, 245});
    ASSERT_TRUE(lower);
    ASSERT_EQ(lower->rows.size(), 6u);
    EXPECT_EQ(lower->rows.front(), (TextRow{200, 214}));
    EXPECT_EQ(lower->first, 0u);
    EXPECT_EQ(lower->last, 5u);
    const QRect rect = lower->part(0, 5).rect;
    EXPECT_LT(rect.right(), 440);
    EXPECT_LE(rect.left(), 20);
    EXPECT_LE(rect.top(), 200);
    EXPECT_GT(rect.top(), 100);
    EXPECT_GE(rect.bottom(), 313);
    EXPECT_LT(rect.bottom(), 330);
    EXPECT_DOUBLE_EQ(lower->textHeight, 14);

    const auto other = regionAroundPointer(image, {600, 60});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->rows.size(), 14u);
    EXPECT_GT(other->left, 380);

    // In the gutter's height band but on no row: nothing to pick.
    EXPECT_FALSE(regionAroundPointer(image, {100, 150}));
    EXPECT_FALSE(regionAroundPointer(barsImage(800, 400, {}), {100, 100}));
}

TEST(RecognitionRegion, ThePointersParagraphWithinTheReach) {
    // 60 rows of 10 px every 15 px, 300 px wide: about 55 code points a row, so 580 code
    // points are 11 rows (12 with the one more). Paragraph gaps (10 px more) after rows 4, 9,
    // 29 and 45.
    std::vector<Bar> bars;
    int top = 10;
    for (int i = 0; i < 60; ++i) {
        bars.push_back({10, top, 310, top + 10});
        top += 15 + (i == 4 || i == 9 || i == 29 || i == 45 ? 10 : 0);
    }
    const QImage image = barsImage(400, top + 10, bars);
    struct Case {
        const char* name;
        size_t pointerRow;
        size_t first, last;
    };
    const Case cases[] = {
        {"a long paragraph", 14, 10, 26},
        {"a short one", 7, 5, 9},
        {"the first", 2, 0, 4},
        {"the last", 55, 46, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = regionAroundPointer(image, {100, bars[c.pointerRow].top + 5}, 580);
        ASSERT_TRUE(region);
        ASSERT_EQ(region->rows.size(), 60u);
        EXPECT_EQ(region->first, c.first);
        EXPECT_EQ(region->last, c.last);
    }
    const auto region = regionAroundPointer(image, {100, bars[7].top + 5}, 580);
    ASSERT_TRUE(region);
    std::vector<size_t> starts;
    for (size_t i = 0; i < region->startsParagraph.size(); ++i) {
        if (region->startsParagraph[i])
            starts.push_back(i);
    }
    EXPECT_EQ(starts, (std::vector<size_t>{0, 5, 10, 30, 46}));
    // Parts next to each other meet in the gap between them.
    EXPECT_EQ(region->part(0, 4).rect.bottom() + 1, region->part(5, 9).rect.top());
    EXPECT_EQ(region->part(5, 9).rows.front(), (TextRow{bars[5].top, bars[5].bottom}));
}

TEST(RecognitionRegion, HanParagraphsOfALineOrTwoPartWhereTheirRowsStandWider) {
    // 18 px rows, 24 px apart within a paragraph and 40 px between paragraphs of one or two
    // rows: most pitches are paragraph gaps. Latin text has no such pages and keeps one
    // paragraph; Han text parts them.
    const std::vector<int> rowsPerParagraph{1, 1, 2, 1, 1, 1, 2, 1};
    std::vector<Bar> bars;
    std::vector<size_t> paragraphStarts;
    int top = 20;
    for (const int count : rowsPerParagraph) {
        paragraphStarts.push_back(bars.size());
        for (int i = 0; i < count; ++i) {
            bars.push_back({20, top, 780, top + 18});
            top += i + 1 < count ? 24 : 40;
        }
    }
    const QImage image = barsImage(800, top + 400, bars);
    struct Case {
        const char* name;
        tarvelo::platform::LanguageScript script;
        std::vector<size_t> starts;
    };
    const Case cases[] = {
        {"Latin", tarvelo::platform::LanguageScript::latin, {0}},
        {"Han", tarvelo::platform::LanguageScript::han, paragraphStarts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = regionAroundPointer(image, {100, bars[3].top + 5}, 600, c.script);
        ASSERT_TRUE(region);
        std::vector<size_t> starts;
        for (size_t i = 0; i < region->startsParagraph.size(); ++i) {
            if (region->startsParagraph[i])
                starts.push_back(i);
        }
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(RecognitionRegion, AGutterIsABlankBandWideForTheTextNotInPixels) {
    struct Case {
        const char* name;
        int rowHeight;
        int pitch;
        int gutter;
        bool apart;
    };
    const Case cases[] = {
        {"16 px between columns of 14 px rows", 14, 20, 16, true},
        {"16 px between columns of 22 px rows", 22, 33, 16, true},
        {"6 px between columns of 14 px rows: a word space", 14, 20, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int middle = 400;
        // A tool bar row across both columns does not close the gutter.
        std::vector<Bar> bars{{20, 4, 780, 4 + c.rowHeight}};
        bars = joined(bars, rowsOfBars(20, middle - c.gutter / 2, 60, 10, c.rowHeight, c.pitch));
        bars = joined(bars,
                      rowsOfBars(middle + (c.gutter + 1) / 2, 780, 60, 10, c.rowHeight, c.pitch));
        // Blank below, so that the ground is the most common level.
        const QImage image = barsImage(800, 60 + 11 * c.pitch + 500, bars);
        // The pointer near the top: the tool bar lies in the rows the gutter is looked for in.
        const auto region = regionAroundPointer(image, {100, 60 + c.pitch + 2});
        ASSERT_TRUE(region);
        if (c.apart) {
            EXPECT_LE(region->right, middle + c.gutter / 2);
            EXPECT_GE(region->right, middle - c.gutter / 2);
            // The crop is padded where the column leaves little blank beside the text.
            EXPECT_GT(region->padRight, 0);
        } else {
            EXPECT_GE(region->right, 780);
        }
    }
}

TEST(RecognitionRegion, AGutterBesideAColumnSetRaggedIsFoundFromEitherSide) {
    // Ten 14 px rows each side of a 24 px gutter; the left column is set ragged: but for its
    // two longest, its lines end four to five and a half text heights short of them.
    const int ends[] = {66, 70, 0, 68, 4, 72, 65, 75, 69, 71};
    const int gutterLeft = 400, gutterRight = 424;
    std::vector<Bar> bars;
    for (int i = 0; i < 10; ++i) {
        bars.push_back({20, 40 + 20 * i, gutterLeft - ends[i], 54 + 20 * i});
        bars.push_back({gutterRight, 40 + 20 * i, 780, 54 + 20 * i});
    }
    const QImage image = barsImage(800, 800, bars);
    const auto right = regionAroundPointer(image, {600, 40 + 20 * 5 + 7});
    ASSERT_TRUE(right);
    EXPECT_GE(right->left, gutterLeft - 80);
    EXPECT_LE(right->left, gutterRight);
    const auto left = regionAroundPointer(image, {100, 40 + 20 * 5 + 7});
    ASSERT_TRUE(left);
    EXPECT_LE(left->right, gutterRight);
}

TEST(RecognitionRegion, AmongAFewRowsAGutterIsWiderThanAWordSpaceForTheText) {
    struct Case {
        const char* name;
        int gap;
        bool apart;
    };
    const Case cases[] = {
        {"20 px between columns of 15 px rows", 20, true},
        {"12 px: a justified line's wide space", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three rows each side in a wide window, far from other text.
        const int middle = 640;
        const auto bars = joined(rowsOfBars(40, middle - c.gap / 2, 300, 3, 15, 25),
                                 rowsOfBars(middle + (c.gap + 1) / 2, 1240, 300, 3, 15, 25));
        const auto region = regionAroundPointer(barsImage(1280, 800, bars), {300, 332});
        ASSERT_TRUE(region);
        if (c.apart)
            EXPECT_LE(region->right, middle + c.gap / 2);
        else
            EXPECT_GE(region->right, 1240);
    }
}

TEST(RecognitionRegion, WordSpacesLinedUpOverAFewRowsAreNoGutter) {
    // Thirty 14 px rows of one column; in eight of them, around the pointer, a 16 px space at
    // the same place, as stretched spaces of justified lines may line up.
    const QImage image = thirtyRowsPage([](int i) {
        return i >= 11 && i < 19 ? Spans{{20, 392}, {408, 780}} : Spans{{20, 780}};
    });
    const auto region = regionAroundPointer(image, {300, 40 + 20 * 15 + 7});
    ASSERT_TRUE(region);
    EXPECT_LE(region->left, 20);
    EXPECT_GE(region->right, 780);
}

TEST(RecognitionRegion, TheLastWordsAfterSpacesThatLineUpAreNoColumn) {
    // Paragraphs of a full line and a short last one; the full lines' last words stand 16 px
    // apart from the rest of them, at the same place, as the spaces of justified lines may.
    const QImage image = thirtyRowsPage([](int i) {
        return i % 2 == 0 ? Spans{{20, 720}, {736, 780}} : Spans{{20, 300}};
    });
    const auto region = regionAroundPointer(image, {100, 40 + 20 * 15 + 7});
    ASSERT_TRUE(region);
    EXPECT_GE(region->right, 780);
}

TEST(RecognitionRegion, SpacesLinedUpThroughEveryLineAreNoGutterWhereTheirEdgesWander) {
    struct Case {
        const char* name;
        int wander; // px the spaces' edges move from row to row
        bool apart;
    };
    const Case cases[] = {
        {"word spaces of one column, their edges wandering", 4, false},
        {"two justified columns, their edges straight", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row blank over at least [392, 408).
        const QImage image = thirtyRowsPage([&](int i) {
            return Spans{{20, 392 - c.wander * (i % 3)}, {408 + c.wander * ((i + 1) % 3), 780}};
        });
        const auto region = regionAroundPointer(image, {300, 40 + 20 * 15 + 7});
        ASSERT_TRUE(region);
        if (c.apart)
            EXPECT_LE(region->right, 408);
        else
            EXPECT_GE(region->right, 780);
    }
}

TEST(RecognitionRegion, AGutterNeverRunsThroughThePointersLine) {
    // A paragraph's lines among shorter ones (code, a last line): five 14 px rows, the pointer
    // on the third. Each column of the band beside the pointer's word space has ink in one row
    // at most, as a gutter crossed by a tool bar has.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pointerLine;
        std::vector<std::pair<int, int>> nextLine;
    };
    const Case cases[] = {
        {"its word space beside one of the next line's",
         {{20, 392}, {397, 780}},
         {{20, 396}, {401, 780}}},
        {"its letters amid the other lines' spaces",
         {{20, 394}, {398, 780}},
         {{20, 385}, {410, 780}}},
    };
    const int top = 100, pitch = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::pair<int, int>> lines[] = {
            {{20, 300}}, {{20, 380}, {420, 780}}, c.pointerLine, c.nextLine, {{20, 300}}};
        std::vector<Bar> bars;
        for (int row = 0; row < 5; ++row) {
            for (const auto& [left, right] : lines[row])
                bars.push_back({left, top + row * pitch, right, top + row * pitch + 14});
        }
        const auto region =
            regionAroundPointer(barsImage(800, 700, bars), {100, top + 2 * pitch + 7});
        ASSERT_TRUE(region);
        EXPECT_GE(region->right, 780);
    }
}

TEST(RecognitionRegion, ColumnsWhoseTouchingLinesLieAtOtherHeightsAreApart) {
    // Two columns of lines set solid, the right one half a line lower (a heading above it
    // moved it), 16 px apart: over the page's whole width no pixel row is blank.
    const QString line = QStringLiteral("Students waited on the bench in the long quiet corridor");
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(13);
    const int columnWidth = QFontMetrics(font).horizontalAdvance(line);
    const int gutterLeft = 20 + columnWidth, gutterRight = gutterLeft + 16;
    QImage image(gutterRight + columnWidth + 20, 700, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(24, 24, 24));
    for (int i = 0; i < 24; ++i) {
        painter.drawText(20, 40 + 13 * i, line);
        painter.drawText(gutterRight, 46 + 13 * i, line);
    }
    painter.end();
    const auto region = regionAroundPointer(image, {100, 40 + 13 * 12 - 4});
    ASSERT_TRUE(region);
    EXPECT_LE(region->right, gutterRight);
    EXPECT_GE(region->right, gutterLeft);
}

TEST(RecognitionRegion, LinesReachingIntoAGutterKeepTheirEnds) {
    // Two columns of 14 px rows with a 32 px gutter [380, 412); the pointer in the left one.
    struct Case {
        const char* name;
        int pointerRow;
        bool titleAcross; // the pointer's row runs across both columns
    };
    const Case cases[] = {
        // Set ragged, row 14 reaches 18 px into the gutter and row 13 ends with a stop 10 px
        // into it: 10 px of the gutter lie beside row 14 alone, 14 px clear of any ink.
        {"a line above the pointer's", 15, false},
        {"the pointer's own line", 14, false},
        {"a title across both columns", 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bar> bars;
        for (int i = 0; i < 30; ++i) {
            const int top = 40 + 20 * i;
            if (c.titleAcross && i == c.pointerRow) {
                bars.push_back({20, top, 780, top + 14});
                continue;
            }
            bars.push_back({20, top, i == 14 ? 398 : 380, top + 14});
            if (i == 13)
                bars.push_back({390, top + 10, 392, top + 14});
            bars.push_back({412, top, 780, top + 14});
        }
        const QImage image = barsImage(800, 1200, bars);
        const auto region = regionAroundPointer(image, {100, 40 + 20 * c.pointerRow + 7});
        ASSERT_TRUE(region);
        if (c.titleAcross) {
            EXPECT_GE(region->right, 780);
        } else {
            EXPECT_GE(region->right, 398);
            EXPECT_LE(region->right, 412);
        }
    }
}

TEST(RecognitionRegion, TheEdgeOfAColumnBesideIsToldByHalfItsRowsOfText) {
    // The pointer in the right column; near it, four of the seven lines of the left column
    // reach the 24 px gutter, in small letters: the others are a last line, a heading and a
    // blank. The capitals of the right column split a pixel column's ink into more runs than
    // there are rows.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QStringList words =
        QStringLiteral("EBBE BEEB the words of Every Big line that reach its edge").split(u' ');
    const auto line = [&](int i) {
        QStringList turned = words.mid(i % words.size()) + words.mid(0, i % words.size());
        return turned.join(u' ');
    };
    const QString full = QStringLiteral("the words of a line run on until a mill in rim");
    const QFontMetrics metrics(font);
    const int gutterLeft = 20 + metrics.horizontalAdvance(full), gutterRight = gutterLeft + 24;
    QImage image(gutterRight + metrics.horizontalAdvance(line(0)) + 20, 900,
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(24, 24, 24));
    const QStringList left{QStringLiteral("Short line."), full,     full, full, full,
                           QStringLiteral("A Heading"),   QString()};
    for (int i = 0; i < 20; ++i) {
        const int baseline = 60 + 34 * i;
        painter.drawText(20, baseline, i >= 7 && i < 14 ? left[i - 7] : full);
        painter.drawText(gutterRight, baseline, line(i));
    }
    painter.end();
    const auto region = regionAroundPointer(image, {gutterRight + 200, 60 + 34 * 10 - 6});
    ASSERT_TRUE(region);
    EXPECT_GE(region->left, gutterLeft);
    EXPECT_LE(region->left, gutterRight);
}

TEST(RecognitionRegion, ParagraphsStartWhereThePagesOwnMeasuresSay) {
    // Rows of 14 px, of words; `pitch` apart, with `indent` px at the rows that start paragraphs,
    // rows 3 and 6; row 3 ends `shortBy` px early (a last line).
    struct Case {
        const char* name;
        int pitch;
        int gapAfter2; // extra blank before row 3
        int indent;
        int shortBy;
        bool heading; // row 0 taller: a heading
        std::vector<size_t> starts;
        bool footer = false; // three short rows set flush right, a block's gap below
    };
    const Case cases[] = {
        {"a uniform 1.5 spacing is one paragraph", 24, 0, 0, 0, false, {0}},
        {"a wider gap", 20, 12, 0, 0, false, {0, 3}},
        {"a gap of half the letters' height", 20, 7, 0, 0, false, {0, 3}},
        {"first-line indents", 24, 0, 28, 0, false, {0, 3, 6}},
        {"a short last line of justified rows", 20, 0, 0, 120, false, {0, 3}},
        {"a heading over the text", 24, 0, 0, 0, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bar> bars;
        int top = 20;
        for (size_t i = 0; i < 9; ++i) {
            if (i == 3)
                top += c.gapAfter2;
            const int left = 20 + (i == 3 || i == 6 ? c.indent : 0);
            const int right = 600 - (i == 2 ? c.shortBy : 0);
            // The heading's letters rise higher above the same baseline.
            const int rise = c.heading && i == 0 ? 8 : 0;
            // Words of 50 px, 6 px apart, after a first word of 50 to 89 px, so that the
            // spaces of the rows do not line up as a gutter would.
            const int first = 50 + int(i * 13 % 40);
            bars.push_back({left, top - rise, left + first, top + 10});
            for (int x = left + first + 6; x < right; x += 56)
                bars.push_back({x, top - rise, std::min(right, x + 50), top + 10});
            // Descenders on some letters: the baseline stays at the bar's bottom row.
            bars.push_back({left + 40, top + 10, left + 46, top + 14});
            top += c.pitch;
        }
        const QImage image = barsImage(640, top + 20, bars);
        const auto region = regionAroundPointer(image, {200, 20 + 4 * c.pitch + 5});
        ASSERT_TRUE(region);
        std::vector<size_t> starts;
        for (size_t i = 0; i < region->startsParagraph.size(); ++i) {
            if (region->startsParagraph[i])
                starts.push_back(i);
        }
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(RecognitionRegion, JustifiedParagraphsEndAtTheirShortLinesAndRaggedLinesDoNot) {
    // Ten rows of 14 px set solid, of words 50 px long and 6 px apart, ending where `ends`
    // says (x); a row of `longWord` starts with a word that long.
    struct Case {
        const char* name;
        std::vector<int> ends;
        std::vector<size_t> starts;
        bool footer = false; // three short rows set flush right, a block's gap below
        int longWord = -1;
    };
    const Case cases[] = {
        {"justified paragraphs of a full line and a short one: half the rows end short",
         {600, 240, 600, 300, 600, 180, 600, 420, 600, 260},
         {0, 2, 4, 6, 8}},
        {"ragged lines, two as long as the longest",
         {600, 560, 590, 530, 600, 575, 545, 585, 520, 570},
         {0}},
        {"ragged lines, few near the longest, two as long as it",
         {600, 560, 600, 250, 500, 480, 300, 400, 350, 575},
         {0}},
        {"ragged lines above a footer set flush right, well past them",
         {500, 460, 525, 470, 510, 515, 485, 520, 460, 510},
         {0},
         true},
        {"a justified line short before a word too long for the room it leaves",
         {600, 240, 600, 300, 600, 450, 600, 420, 600, 260},
         {0, 2, 4, 8},
         false,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bar> bars;
        for (int i = 0; i < 10; ++i) {
            const int top = 20 + 20 * i, end = c.ends[size_t(i)];
            // The first word 50 to 89 px long, so that the rows' spaces do not line up.
            const int first = i == c.longWord ? 200 : 50 + i * 13 % 40;
            bars.push_back({20, top, 20 + first, top + 14});
            for (int x = 20 + first + 6; x < end; x += 56)
                bars.push_back({x, top, std::min(end, x + 50), top + 14});
        }
        for (int i = 0; c.footer && i < 3; ++i)
            bars.push_back({400, 260 + 20 * i, 630, 274 + 20 * i});
        const auto region = regionAroundPointer(barsImage(640, 340, bars), {100, 20 + 4 * 20 + 5});
        ASSERT_TRUE(region);
        std::vector<size_t> starts;
        for (size_t i = 0; i < region->startsParagraph.size(); ++i) {
            if (region->startsParagraph[i])
                starts.push_back(i);
        }
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(RecognitionRegion, AToolBarRowAboveTheTextIsNotPartOfIt) {
    // Short words 30 px apart in a row 16 px above the text, then rows of text.
    std::vector<Bar> bars;
    for (int x = 10; x < 500; x += 90)
        bars.push_back({x, 6, x + 60, 20});
    bars = joined(bars, rowsOfBars(20, 600, 36, 8, 14, 22));
    const QImage image = barsImage(640, 250, bars);
    const auto region = regionAroundPointer(image, {200, 36 + 22 + 5});
    ASSERT_TRUE(region);
    EXPECT_EQ(region->rows.front(), (TextRow{36, 50}));
    EXPECT_EQ(region->rows.size(), 8u);
}

TEST(RecognitionRegion, AJustifiedLineOfAFewLongWordsIsText) {
    // Justified rows of text; the third holds four long words spaced as widely as tool bar
    // items, out to the text's right edge.
    std::vector<Bar> bars = rowsOfBars(20, 600, 36, 8, 14, 22);
    bars.erase(bars.begin() + 2);
    for (const int x : {20, 173, 327, 480})
        bars.push_back({x, 36 + 2 * 22, x + 120, 50 + 2 * 22});
    const QImage image = barsImage(640, 250, bars);
    const auto region = regionAroundPointer(image, {200, 36 + 5 * 22 + 5});
    ASSERT_TRUE(region);
    EXPECT_EQ(region->rows.front(), (TextRow{36, 50}));
    EXPECT_EQ(region->rows.size(), 8u);
}

TEST(RecognitionRegion, ASideBarsShadedPanelEndsTheColumnBesideIt) {
    // A side bar on a grey panel holds three short lines beside the pointer's rows of text, a
    // 3 em blank apart; a lighter panel and one that ends above the pointer's rows end nothing.
    struct Case {
        const char* name;
        int panelLevel;
        int panelBottom;
        bool apart;
    };
    for (const Case& c :
         {Case{"shaded side bar", 238, 600, true}, Case{"no panel", 255, 600, false},
          Case{"a panel ending above", 238, 120, false}}) {
        SCOPED_TRACE(c.name);
        QImage image = barsImage(
            900, 600,
            joined(rowsOfBars(250, 880, 20, 20, 14, 24), {{30, 20 + 8 * 24, 110, 34 + 8 * 24},
                                                          {30, 20 + 9 * 24, 150, 34 + 9 * 24},
                                                          {30, 20 + 11 * 24, 90, 34 + 11 * 24}}));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Darken);
        painter.fillRect(QRect(0, 0, 210, c.panelBottom),
                         QColor(c.panelLevel, c.panelLevel, c.panelLevel));
        painter.end();
        const auto region = regionAroundPointer(image, {500, 20 + 9 * 24 + 5});
        ASSERT_TRUE(region);
        if (c.apart) {
            EXPECT_GE(region->left, 205);
            EXPECT_LE(region->left, 250);
        } else {
            EXPECT_LT(region->left, 30);
        }
    }
}

TEST(RecognitionRegion, ANarrowSideBarOfSmallerLinesIsAColumnOfItsOwn) {
    // A side bar's entries, smaller and set closer than the text, at most 7.5 of the text's
    // heights wide, a 4 em blank left of the pointer's rows.
    std::vector<Bar> bars = rowsOfBars(190, 880, 20, 20, 14, 24);
    const int ends[] = {105, 80, 98, 60, 105, 92, 74, 101, 88, 66};
    for (int i = 0; i < 26; ++i)
        bars.push_back({20, 14 + 17 * i, 20 + ends[i % 10], 24 + 17 * i});
    const auto region = regionAroundPointer(barsImage(900, 520, bars), {500, 20 + 9 * 24 + 5});
    ASSERT_TRUE(region);
    EXPECT_GE(region->left, 125);
    EXPECT_LE(region->left, 190);
}

TEST(RecognitionRegion, AHeadingAFewPixelsTallerStartsAParagraphAndARowAPixelTallerDoesNot) {
    // Rows whose letters rise 16 px above the baseline, set 1.6 apart; row 0 or row 3 rises
    // higher by `rise` px: a heading an eighth taller, or capitals found a pixel higher.
    struct Case {
        const char* name;
        size_t row;
        int rise;
        std::vector<size_t> starts;
        bool footer = false; // three short rows set flush right, a block's gap below
    };
    const Case cases[] = {
        {"a heading", 0, 2, {0, 1}},
        {"a row a pixel taller", 3, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bar> bars;
        for (size_t i = 0; i < 9; ++i) {
            const int baseline = 40 + int(i) * 30;
            bars.push_back({20, baseline - 16 - (i == c.row ? c.rise : 0), 600, baseline});
            bars.push_back({60, baseline, 66, baseline + 5});
        }
        const QImage image = barsImage(640, 340, bars);
        const auto region = regionAroundPointer(image, {200, 40 + 4 * 30 - 5});
        ASSERT_TRUE(region);
        std::vector<size_t> starts;
        for (size_t i = 0; i < region->startsParagraph.size(); ++i) {
            if (region->startsParagraph[i])
                starts.push_back(i);
        }
        EXPECT_EQ(starts, c.starts);
    }
}
