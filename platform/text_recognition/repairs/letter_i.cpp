#include "platform/text_recognition/repairs/letter_i.h"

namespace tarvelo::platform {
namespace {

// How far (shares of the line's ascent) ink may end below the baseline and stand on it; a j's
// tail hangs three times as low.
constexpr double stemBaselineSlack = 0.12;

bool isOneLetterWord(const QString& text, qsizetype start, qsizetype end) {
    return (start == 0 || !text[start - 1].isLetterOrNumber()) &&
           (end == text.size() || !text[end].isLetterOrNumber());
}

} // namespace

void restoreLetterI(InkLine& line, const LinePixels& ink) {
    if (!ink.readable() || !line.row.known())
        return;
    for (size_t i = 0; i < line.symbols.size(); ++i) {
        const InkLine::Symbol& symbol = line.symbols[i];
        if (symbol.end - symbol.start != 1 || line.text[symbol.start] != u'j' ||
            !isOneLetterWord(line.text, symbol.start, symbol.end))
            continue;
        const auto rows = ink.inkRows(symbol.ink);
        if (rows && rows->second + 1 <= line.row.baseline + stemBaselineSlack * line.row.inkAscent)
            line.setSymbolText(i, QStringLiteral("i"));
    }
}

} // namespace tarvelo::platform
