#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tarvelo::word_book {

// The line icons of the Word Book's pages, drawn in one colour.
enum class PageIcon { pencil, trash, wifiOff, error, restore };

// Draws `icon` into the square `box`.
void paintPageIcon(QPainter& painter, PageIcon icon, const QRectF& box, const QColor& color);
// `icon` as a square pixmap of `size` logical pixels at the device pixel ratio `ratio`.
QPixmap pageIconPixmap(PageIcon icon, const QColor& color, int size, qreal ratio = 2);

} // namespace tarvelo::word_book
