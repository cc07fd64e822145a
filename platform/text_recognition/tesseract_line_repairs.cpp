#include "platform/text_recognition/tesseract_line_repairs.h"

#include "platform/text_recognition/caret_bars.h"
#include "platform/text_recognition/full_stops.h"
#include "platform/text_recognition/joined_words.h"
#include "platform/text_recognition/line_ink.h"
#include "platform/text_recognition/phantom_quotes.h"

namespace tarvelo::platform {

InkLines repairedTesseractLines(InkLines lines, const QImage& grey) {
    for (InkLine& line : lines) {
        const LineInk ink(grey, line);
        dropCaretBars(line, ink);
        dropPhantomOpeningQuote(line, ink);
        repairFullStops(line, ink);
        splitJoinedWords(line, ink);
    }
    return lines;
}

} // namespace tarvelo::platform
