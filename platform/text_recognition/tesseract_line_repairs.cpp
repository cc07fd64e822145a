/*
 * Runs the repairs in two passes: the first takes each line by itself with its ink, the second
 * takes the lines together. What measureQuoteMarks finds in the first pass is what
 * restoreTypographicQuotes works from in the second. The repairs change the lines in place, so
 * each works on what the ones before it left.
 */
#include "platform/text_recognition/tesseract_line_repairs.h"

#include "platform/text_recognition/capital_i.h"
#include "platform/text_recognition/caret_bars.h"
#include "platform/text_recognition/dashes.h"
#include "platform/text_recognition/ellipses.h"
#include "platform/text_recognition/full_stops.h"
#include "platform/text_recognition/joined_words.h"
#include "platform/text_recognition/letter_case.h"
#include "platform/text_recognition/letter_i.h"
#include "platform/text_recognition/line_end_quotes.h"
#include "platform/text_recognition/line_pixels.h"
#include "platform/text_recognition/list_markers.h"
#include "platform/text_recognition/phantom_quotes.h"
#include "platform/text_recognition/phantom_underscores.h"
#include "platform/text_recognition/quote_marks.h"
#include "platform/text_recognition/typographic_quotes.h"
#include "platform/text_recognition/word_edges.h"

#include <vector>

namespace tarvelo::platform {

InkLines repairedTesseractLines(InkLines lines, const QImage& grey, const WordCheck& isWord) {
    std::erase_if(lines, [](const InkLine& line) { return line.text.trimmed().isEmpty(); });
    for (InkLine& line : lines) {
        restoreLineEndStop(line, grey);
        restoreLineEndQuote(line, grey);
        // Built after the two line-end repairs, from the line as they leave it; the repairs below
        // share it.
        const LinePixels ink(grey, line);
        dropCaretBars(line, ink);
        dropListMarker(line);
        dropPhantomOpeningQuote(line, ink);
        dropPhantomUnderscores(line, ink);
        repairFullStops(line, ink, grey);
        splitJoinedWords(line, ink, isWord);
        restoreCapitalI(line, ink);
        restoreLetterI(line, ink);
        restoreSmallLetters(line, ink);
        restoreDashes(line, ink);
        fitWordEdgesToInk(line, ink);
        measureQuoteMarks(line, ink);
    }
    // A mark can take its style from marks on other lines, so every line must be measured before
    // this runs.
    restoreTypographicQuotes(lines);
    restoreEllipses(lines);
    return lines;
}

} // namespace tarvelo::platform
