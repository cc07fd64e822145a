/*
 * Checks the drawn parts of a Word Book row without a screen or a backend: which spans a sentence
 * accepts as its highlight, how a line clamp limits height and text, and whether a dashed outline
 * really has gaps. The sentence is asked through its own getters, while the outline is painted
 * into an image and its pixels are read.
 */
#include "tarvelo/src/word_book/row_elements.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

using namespace tarvelo::word_book;
using tarvelo::app_core::design::LivePalette;

// The end is exclusive, so 4 to 9 marks "quick" and 14 is the largest end allowed. An unusable
// span gives no highlight at all rather than a shortened one.
TEST(HighlightedSentence, HighlightsOnlyASpanInsideTheText) {
    struct Case {
        const char* name;
        std::optional<qint64> start;
        std::optional<qint64> end;
        std::optional<std::pair<int, int>> highlight;
    };
    // "The quick fox." is 14 code units long.
    const Case cases[] = {
        {"inside", 4, 9, std::pair(4, 9)},
        {"up to the end", 10, 14, std::pair(10, 14)},
        {"missing end", 4, std::nullopt, std::nullopt},
        {"missing start", std::nullopt, 9, std::nullopt},
        {"negative", -1, 3, std::nullopt},
        {"empty", 4, 4, std::nullopt},
        {"reversed", 9, 4, std::nullopt},
        {"past the end", 10, 15, std::nullopt},
    };
    const LivePalette palette;
    // One widget serves all the cases, so a highlight left over from the case before would also be
    // caught.
    HighlightedSentence sentence(palette, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sentence.setSentence(QStringLiteral("The quick fox."), c.start, c.end);
        EXPECT_EQ(sentence.highlight(), c.highlight);
    }
}

TEST(HighlightedSentence, ALineClampCutsTheTextWithAnEllipsis) {
    const QString text = QStringLiteral(
        "A long sentence about a fox that keeps running through the forest and the fields, "
        "past the river, over the hills and far away into the evening.");
    const LivePalette palette;
    HighlightedSentence clamped(palette, {.lineClamp = 2});
    HighlightedSentence free(palette, {});
    clamped.setSentence(text, 2, 6);
    free.setSentence(text, 2, 6);
    clamped.resize(200, 100);
    free.resize(200, 100);

    // A line is 14 * 1.45 = 20.3 px high, so two lines round up to 41 px and three to 61.
    const qreal lineBox = 14 * 1.45;
    EXPECT_EQ(clamped.heightForWidth(200), qCeil(2 * lineBox));
    EXPECT_GT(free.heightForWidth(200), qCeil(3 * lineBox));
    EXPECT_TRUE(clamped.shownText().endsWith(QStringLiteral("…")));
    // Dropping the ellipsis and the space before it must leave an unchanged beginning of the text.
    EXPECT_TRUE(text.startsWith(clamped.shownText().chopped(1).trimmed()));
    EXPECT_EQ(free.shownText(), text);
}

TEST(DashedOutline, AlternatesDashesAndGapsAlongTheEdge) {
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        paintDashedOutline(painter, QRectF(0, 0, 120, 60), Qt::black, 11);
    }
    // Along the straight top edge, away from the corners: dark runs and light runs both
    // appear, each a few pixels long.
    int changes = 0;
    bool dark = qGray(image.pixel(20, 0)) < 160;
    // Counts each switch between dark and light along the top pixel row, whichever of the two the
    // walk starts on.
    for (int x = 21; x < 100; ++x) {
        const bool now = qGray(image.pixel(x, 0)) < 160;
        changes += now != dark ? 1 : 0;
        dark = now;
    }
    // 9 px per dash and gap: about 17 edges over 80 px.
    EXPECT_GE(changes, 14);
    EXPECT_LE(changes, 20);
}
