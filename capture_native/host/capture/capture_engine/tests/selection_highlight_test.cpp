#include "capture_native/host/capture/capture_engine/selection_highlight.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

// A white window with a band of `band` colour over columns and rows [left, right] x [top, bottom].
QImage window(int width, int height, QRect band, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(band, color);
    return image;
}

std::optional<QRectF> detectAt(const QImage& image, int column, int row) {
    return detectSelectionHighlight(image, (column + 0.5) / image.width(),
                                    1.0 - (row + 0.5) / image.height());
}

} // namespace

TEST(SelectionHighlight, BandUnderThePointerGivesItsBox) {
    const QImage image = window(100, 50, QRect(10, 20, 20, 10), QColor(80, 140, 230));
    const auto rect = detectAt(image, 15, 25);
    ASSERT_TRUE(rect.has_value());
    EXPECT_NEAR(rect->x(), 0.1, 1e-12);
    EXPECT_NEAR(rect->y(), 0.4, 1e-12);
    EXPECT_NEAR(rect->width(), 0.2, 1e-12);
    EXPECT_NEAR(rect->height(), 0.2, 1e-12);
    EXPECT_FALSE(detectAt(image, 60, 10).has_value()); // on the background
}

TEST(SelectionHighlight, TextInsideTheBandDoesNotBreakIt) {
    QImage image = window(200, 80, QRect(20, 20, 120, 30), QColor(80, 140, 230));
    // Dark strokes like letters, each surrounded by the band's colour.
    QPainter painter(&image);
    for (int x = 30; x < 130; x += 7)
        painter.fillRect(QRect(x, 26, 3, 18), Qt::black);
    painter.end();
    // Between the strokes, and on a stroke, where the pointer's own pixel is not the band's.
    for (const QPoint pointer : {QPoint(24, 23), QPoint(31, 35)}) {
        SCOPED_TRACE(pointer.x());
        const auto rect = detectAt(image, pointer.x(), pointer.y());
        ASSERT_TRUE(rect.has_value());
        EXPECT_NEAR(rect->x() * 200, 20, 1e-9);
        EXPECT_NEAR(rect->width() * 200, 120, 1e-9);
    }
}

TEST(SelectionHighlight, GlyphEdgesOnTheGroundAreNoBand) {
    // Grey edges of light glyphs on a dark ground: they outnumber the ground around the pointer
    // and join into a shape as wide as a word, yet the ground shows between them.
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 32, 36));
    QPainter painter(&image);
    painter.fillRect(QRect(40, 30, 30, 1), QColor(120, 121, 121));
    for (int x = 40; x < 70; x += 3)
        painter.fillRect(QRect(x, 30, 2, 10), QColor(126, 127, 127));
    painter.end();
    EXPECT_FALSE(detectAt(image, 55, 35).has_value());
}

TEST(SelectionHighlight, OnlyColoursDistinctFromTheBackgroundStartAFill) {
    // Bucket colours: one bucket (16 levels) apart in one or two channels stays background.
    // The band is outlined in black, so that a fill, once started, ends at its edge.
    struct Case {
        const char* name;
        QColor color;
        bool found;
    };
    const Case cases[] = {
        {"one bucket in one channel", QColor(255, 255, 239), false},
        {"one bucket in two channels", QColor(255, 239, 239), false},
        {"one bucket in all three", QColor(239, 239, 239), true},
        {"two buckets in one", QColor(255, 255, 223), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = window(100, 50, QRect(9, 9, 32, 12), Qt::black);
        QPainter(&image).fillRect(QRect(10, 10, 30, 10), c.color);
        EXPECT_EQ(detectAt(image, 25, 15).has_value(), c.found);
    }
}

TEST(SelectionHighlight, BandsOfImplausibleSizeAreRefused) {
    struct Case {
        const char* name;
        int count, minColumn, maxColumn, minRow, maxRow;
        bool found;
    };
    const Case cases[] = {
        {"three pixels in a row", 3, 10, 12, 5, 5, false},
        {"two wide, five high", 10, 10, 11, 5, 9, false},
        {"ten wide, one high", 10, 10, 19, 5, 5, false},
        {"three wide, two high", 6, 10, 12, 5, 6, true},
        {"just under 60 % of the raster", 2900, 0, 58, 0, 49, true},
        {"60 % of the raster", 3000, 0, 59, 0, 49, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highlightBandRect(c.count, c.minColumn, c.maxColumn, c.minRow, c.maxRow, 100, 50)
                      .has_value(),
                  c.found);
    }
}

TEST(SelectionHighlight, RasterSizeAndPointerAtTheEdges) {
    EXPECT_EQ(rasterizeForHighlight(QImage(1800, 1200, QImage::Format_RGB32), 900)->width, 900);
    EXPECT_EQ(rasterizeForHighlight(QImage(1800, 1200, QImage::Format_RGB32), 900)->height, 600);
    EXPECT_EQ(rasterizeForHighlight(QImage(800, 600, QImage::Format_RGB32), 900)->width, 800);
    EXPECT_FALSE(detectSelectionHighlight(window(4, 300, QRect(0, 0, 4, 10), Qt::blue), 0.5, 0.99)
                     .has_value());

    // A band in the bottom-right corner is reached with the pointer on both far edges.
    const QImage corner = window(100, 50, QRect(80, 40, 20, 10), QColor(80, 140, 230));
    EXPECT_TRUE(detectSelectionHighlight(corner, 1.0, 0.0).has_value());
    const QImage top = window(100, 50, QRect(0, 0, 20, 10), QColor(80, 140, 230));
    EXPECT_TRUE(detectSelectionHighlight(top, 0.0, 1.0).has_value());
}
