#include "platform/text_recognition/repairs/ellipses.h"

#include <algorithm>

namespace tarvelo::platform {
namespace {

// Dots of an ellipsis, or full stops of a proportional face, lie at most half an em apart,
// some two thirds of the letters' ascent; a monospace face's lie 0.6 em apart, past four fifths.
constexpr double closeSetPitch = 0.65;

bool isTypographicMark(QChar c) {
    return c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201C) || c == QChar(0x201D) ||
           c == QChar(0x2013) || c == QChar(0x2014) || c == QChar(0x2026);
}

bool typeset(const InkLines& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const InkLine& line) {
        return std::any_of(line.text.begin(), line.text.end(), isTypographicMark);
    });
}

bool isFullStop(const InkLine& line, size_t i) {
    return i < line.symbols.size() && line.symbolText(i) == u".";
}

// Whether symbols i, i + 1 and i + 2 are three full stops of one word, and no more.
bool threeFullStops(const InkLine& line, size_t i) {
    return isFullStop(line, i) && isFullStop(line, i + 1) && isFullStop(line, i + 2) &&
           line.sameWord(i) && line.sameWord(i + 1) &&
           !(i > 0 && isFullStop(line, i - 1) && line.sameWord(i - 1)) &&
           !(isFullStop(line, i + 3) && line.sameWord(i + 2));
}

void joinIntoEllipsis(InkLine& line, size_t i) {
    const QRectF ink =
        line.symbols[i].ink.united(line.symbols[i + 1].ink).united(line.symbols[i + 2].ink);
    line.removeSymbol(i + 2);
    line.removeSymbol(i + 1);
    line.setSymbolText(i, QString(QChar(0x2026)));
    line.symbols[i].ink = ink;
}

} // namespace

void restoreEllipses(InkLines& lines) {
    if (!typeset(lines))
        return;
    for (InkLine& line : lines) {
        if (!line.row.known())
            continue;
        for (size_t i = 0; i + 2 < line.symbols.size(); ++i) {
            if (!threeFullStops(line, i))
                continue;
            const double pitch =
                (line.symbols[i + 2].ink.center().x() - line.symbols[i].ink.center().x()) / 2;
            if (pitch < closeSetPitch * line.row.inkAscent)
                joinIntoEllipsis(line, i);
        }
    }
}

} // namespace tarvelo::platform
