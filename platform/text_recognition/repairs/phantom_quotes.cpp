#include "platform/text_recognition/repairs/phantom_quotes.h"

#include <cmath>

namespace tarvelo::platform {
namespace {

// A quote mark's ink ends this share of the line's capital height above the baseline or
// higher; letters reach the baseline.
constexpr double quoteClearance = 0.3;

bool isOpeningQuote(const QString& text) {
    return text.size() == 1 && (text[0].category() == QChar::Punctuation_InitialQuote ||
                                text[0] == u'"' || text[0] == u'\'');
}

} // namespace

void dropPhantomOpeningQuote(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known() || line.symbols.size() < 2)
        return;
    const InkLine::Symbol& mark = line.symbols.front();
    if (!isOpeningQuote(line.symbolText(0)))
        return;
    const double capHeight = line.row.baseline - line.ink.top();
    const int lowRow = int(std::ceil(line.row.baseline - quoteClearance * capHeight));
    if (ink.everyShapeReaches(int(std::floor(mark.ink.left())), int(std::ceil(mark.ink.right())),
                              lowRow))
        line.removeSymbol(0);
}

} // namespace tarvelo::platform
