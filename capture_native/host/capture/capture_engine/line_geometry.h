#pragma once

#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <vector>

// The host's geometry of one recognised line. Boxes are fractions 0..1 of the window image,
// origin at the bottom-left corner, y growing upward (x, y are the left and bottom edges).
// Offsets are UTF-16 code units of the line's text; ranges are half-open. Px fields hold
// image pixels, Pt fields points (pixels divided by the window's pixel scale).
namespace tarvelo::host {

inline double minX(const QRectF& box) {
    return box.x();
}
inline double maxX(const QRectF& box) {
    return box.x() + box.width();
}
inline double minY(const QRectF& box) {
    return box.y();
}
inline double maxY(const QRectF& box) {
    return box.y() + box.height();
}

// One character (grapheme cluster); the zero box when the recogniser had none for it.
struct GlyphMetric {
    qint64 utf16Start = 0;
    qint64 utf16End = 0;
    QRectF box;
    bool isWhitespace = false;
    double widthWeight = 1.0;
};

// A whitespace-free stretch of a line; its box is never empty.
struct VisualAtom {
    qint64 utf16Start = 0;
    qint64 utf16End = 0;
    QString text;
    QRectF box;
    double fontHeightPx = 0;
    double fontHeightPt = 0;
};

// A stretch of a line in one font size, not torn apart by a wide gap.
struct VisualTextRun {
    qint64 lineIndex = 0;
    qint64 runIndex = 0;
    qint64 utf16Start = 0;
    qint64 utf16End = 0;
    QString text;
    QRectF box;
    double fontHeightPx = 0;
    double fontHeightPt = 0;
};

// One recognised line as the visual-span builder reads it; `glyphs` keep their unsplit boxes.
struct VisualLineInfo {
    qint64 index = 0;
    QString text;
    QRectF box;
    double estimatedTextHeightPx = 0;
    double estimatedTextHeightPt = 0;
    std::vector<VisualTextRun> runs;
    std::vector<GlyphMetric> glyphs;
};

// One word of a line, as the word segmentation found it.
struct NativeWordRun {
    qint64 lineIndex = 0;
    qint64 utf16Start = 0;
    qint64 utf16End = 0;
    QString text;
    QRectF box;
};

} // namespace tarvelo::host
