/*
 * Removes underscores whose box covers no ink pixel, and leaves the line alone when the image
 * cannot be read.
 */
#include "platform/text_recognition/repairs/phantom_underscores.h"

#include <cmath>

namespace tarvelo::platform {
namespace {

bool holdsInk(const QRectF& box, const LinePixels& ink) {
    // Rounding outward counts pixels the box covers only in part.
    for (int y = int(std::floor(box.top())); y < int(std::ceil(box.bottom())); ++y) {
        for (int x = int(std::floor(box.left())); x < int(std::ceil(box.right())); ++x) {
            if (ink.isInk(x, y))
                return true;
        }
    }
    return false;
}

} // namespace

void dropPhantomUnderscores(InkLine& line, const LinePixels& ink) {
    if (!ink.readable())
        return;
    // Going backwards, a removal shifts only symbols already checked.
    for (size_t i = line.symbols.size(); i-- > 0;) {
        if (line.symbolText(i) == u"_" && !holdsInk(line.symbols[i].ink, ink))
            line.removeSymbol(i);
    }
}

} // namespace tarvelo::platform
