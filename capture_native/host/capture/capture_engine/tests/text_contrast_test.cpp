#include "capture_native/host/capture/capture_engine/text_contrast.h"
#include "capture_native/host/capture/capture_engine/text_rows.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;

namespace {

QImage textImage(int ground, int ink) {
    QImage image(300, 40, QImage::Format_Grayscale8);
    image.fill(uint(ground));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(11);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(ink, ink, ink));
    painter.drawText(10, 24, QStringLiteral("the old roses that still bloomed along the wall"));
    return image;
}

int darkest(const QImage& grey) {
    int level = 255;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x)
            level = std::min<int>(level, grey.constScanLine(y)[x]);
    }
    return level;
}

} // namespace

TEST(TextContrast, FaintTextIsMadeDarkAndClearTextIsLeftAsItIs) {
    // Grey text on a dark ground as the recogniser gets it, inverted: a light grey ground.
    const QImage faint = textImage(207, 103);
    const QImage stretched = withTextContrast(faint);
    EXPECT_EQ(groundLevel(stretched), 255);
    EXPECT_LT(darkest(stretched), 30);
    // As many rows of ink as the text has, where before its thin strokes fell short of ink.
    EXPECT_EQ(textRows(inkPerRow(stretched, 255, 0, stretched.width())).size(), 1u);

    const QImage clear = textImage(255, 24);
    EXPECT_EQ(withTextContrast(clear), clear);
    QImage blank(100, 100, QImage::Format_Grayscale8);
    blank.fill(200u);
    EXPECT_EQ(withTextContrast(blank), blank);
}
