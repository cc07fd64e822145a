#include "platform/text_recognition/typographic_lines.h"

#include <gtest/gtest.h>

using namespace tarvelo::platform;

TEST(TypographicLines, TheBoxHoldsTheInkUnlessTheInkHoldsTwoRows) {
    // A row of text 20 px high whose ascenders rise 15 px above a baseline at 243, in an image
    // 400 px high: where the row sits, from the baseline, is 228 to 248.
    struct Case {
        const char* name;
        double inkTop, inkBottom;
        double boxTop; // pixels
    };
    const Case cases[] = {
        {"ink where the baseline says", 229, 247, 228},
        {"a baseline set on the descenders: moved up to the ink", 222, 240, 222},
        {"a letter joined to one of the row below", 223, 267, 228},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InkLine line;
        line.text = QStringLiteral("word");
        line.ink = QRectF(QPointF(10, c.inkTop), QPointF(60, c.inkBottom));
        line.row = {243, 15, 5, 243 - c.inkTop, c.inkBottom - 243};
        for (qsizetype i = 0; i < 4; ++i)
            line.symbols.push_back(
                {i, i + 1, QRectF(QPointF(10 + 12.5 * i, c.inkTop), QSizeF(12, 10)), {}});
        const RecognizedLines lines = typographicLines({line}, {100, 400});
        ASSERT_EQ(lines.size(), 1u);
        const QRectF box = lines.front()->box();
        EXPECT_NEAR((1.0 - box.y() - box.height()) * 400, c.boxTop, 0.01);
    }
}
