/*
 * Draws known lines of text into an image sized to hold them, so that tests can compare what is
 * read with what was drawn.
 */
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace tarvelo::platform::testing {

// `lines` in `family` at `pixelSize`, dark on white, one and a half sizes apart.
inline QImage linesImage(const char* family, int pixelSize, const QStringList& lines) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Rounded down: 13 px gives 19, so two lines have baselines at 26 and 45 in an image 64 px
    // high.
    const int pitch = pixelSize * 3 / 2;
    QImage image(width + 80, 2 * pixelSize + int(lines.size()) * pitch, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(24, 24, 24));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(40, 2 * pixelSize + i * pitch, lines[i]);
    return image;
}

} // namespace tarvelo::platform::testing
