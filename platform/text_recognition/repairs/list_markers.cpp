/*
 * Tests a line's first symbol, when it is a word of its own, for a bullet's size, shape and height
 * above the baseline, then removes it and refits the line's ink box. A line of one symbol keeps
 * it.
 */
#include "platform/text_recognition/repairs/list_markers.h"

namespace tarvelo::platform {
namespace {

// Shares of the capital height.
constexpr double tallestMarker = 0.6;
constexpr double smallestMarker = 0.1;
constexpr double clearOfBaseline = 0.05;
constexpr double lowestMiddle = 0.15;
constexpr double highestMiddle = 0.65;
// Width over height: from a tall ring to a wide dot, never a dash.
constexpr double narrowestMarker = 0.5;
constexpr double widestMarker = 2.0;

bool isListMarker(const InkLine& line, const InkLine::Symbol& symbol) {
    const double capital = line.row.inkAscent > 0 ? line.row.inkAscent : line.row.ascent;
    const QRectF& ink = symbol.ink;
    // An empty box would also make the division by height below meaningless.
    if (capital <= 0 || ink.isEmpty())
        return false;
    const double height = ink.height(), shape = ink.width() / ink.height();
    // With a capital height of 20 and the baseline at 100, ink 8 wide from 86 to 94 passes: height
    // 8 lies within 2 to 12, and middle 10 within 3 to 13.
    const double middle = line.row.baseline - ink.center().y();
    return height <= tallestMarker * capital && height >= smallestMarker * capital &&
           shape >= narrowestMarker && shape <= widestMarker &&
           ink.bottom() <= line.row.baseline - clearOfBaseline * capital &&
           middle >= lowestMiddle * capital && middle <= highestMiddle * capital;
}

} // namespace

void dropListMarker(InkLine& line) {
    if (!line.row.known() || line.symbols.size() < 2)
        return;
    const InkLine::Symbol& first = line.symbols.front();
    const bool wordOfItsOwn =
        first.start == 0 && first.end < line.text.size() && line.text[first.end] == u' ';
    if (!wordOfItsOwn || !isListMarker(line, first))
        return;
    line.removeSymbol(0);
    line.fitInkToSymbols();
}

} // namespace tarvelo::platform
