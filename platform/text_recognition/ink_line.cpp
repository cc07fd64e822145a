#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {
namespace {

QRectF placedRect(const QRectF& rect, QPointF origin, double scale) {
    return {origin.x() + rect.x() / scale, origin.y() + rect.y() / scale, rect.width() / scale,
            rect.height() / scale};
}

} // namespace

InkLine InkLine::placed(QPointF origin, double scale) const {
    InkLine line = *this;
    line.ink = placedRect(ink, origin, scale);
    for (Symbol& symbol : line.symbols)
        symbol.ink = placedRect(symbol.ink, origin, scale);
    if (row.known())
        line.row = {origin.y() + row.baseline / scale, row.ascent / scale, row.descent / scale,
                    row.inkAscent / scale, row.inkDescent / scale};
    return line;
}

} // namespace tarvelo::platform
