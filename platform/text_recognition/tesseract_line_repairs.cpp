#include "platform/text_recognition/tesseract_line_repairs.h"

#include "platform/text_recognition/capital_i.h"
#include "platform/text_recognition/dashes.h"
#include "platform/text_recognition/full_stops.h"
#include "platform/text_recognition/joined_words.h"
#include "platform/text_recognition/line_ink.h"
#include "platform/text_recognition/phantom_quotes.h"
#include "platform/text_recognition/typographic_quotes.h"

namespace tarvelo::platform {

InkLines repairedTesseractLines(InkLines lines, const QImage& grey) {
    std::vector<LineInk> inks;
    for (InkLine& line : lines) {
        inks.emplace_back(grey, line);
        dropPhantomOpeningQuote(line, inks.back());
        repairFullStops(line, inks.back());
        splitJoinedWords(line, inks.back());
        restoreCapitalI(line, inks.back());
        restoreDashes(line, inks.back());
    }
    restoreTypographicQuotes(lines, inks);
    return lines;
}

} // namespace tarvelo::platform
