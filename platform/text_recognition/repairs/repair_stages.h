#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"
#include "platform/text_recognition/repairs/capital_i.h"
#include "platform/text_recognition/repairs/caret_bars.h"
#include "platform/text_recognition/repairs/dashes.h"
#include "platform/text_recognition/repairs/ellipses.h"
#include "platform/text_recognition/repairs/full_stops.h"
#include "platform/text_recognition/repairs/joined_words.h"
#include "platform/text_recognition/repairs/letter_case.h"
#include "platform/text_recognition/repairs/letter_i.h"
#include "platform/text_recognition/repairs/line_end_quotes.h"
#include "platform/text_recognition/repairs/list_markers.h"
#include "platform/text_recognition/repairs/margin_marks.h"
#include "platform/text_recognition/repairs/misread_letters.h"
#include "platform/text_recognition/repairs/one_letter_words.h"
#include "platform/text_recognition/repairs/phantom_quotes.h"
#include "platform/text_recognition/repairs/phantom_underscores.h"
#include "platform/text_recognition/repairs/quote_marks.h"
#include "platform/text_recognition/repairs/typographic_quotes.h"
#include "platform/text_recognition/repairs/word_edges.h"

#include <QImage>
#include <vector>

// The repairs of Tesseract's misreadings, each where the ink or the dictionary makes it plain,
// in the order they run: these two stages are the whole list. Each repair's header says what
// it mends.
namespace tarvelo::platform {

// Stage one, each line as read: the lines Tesseract read in `grey`, one grey, dark-on-light
// image; first each line by its own ink, then the lines together for the style they share,
// then each line's words by `isWord`. Lines of nothing but white space (blocks of ink
// Tesseract took for no text) are left out. The recogniser runs it on every image it reads.
inline void repairLinesAsRead(InkLines& lines, const QImage& grey, const WordCheck& isWord) {
    std::erase_if(lines, [](const InkLine& line) { return line.text.trimmed().isEmpty(); });
    for (InkLine& line : lines) {
        restoreLineEndStop(line, grey);
        restoreLineEndQuote(line, grey);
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
    restoreTypographicQuotes(lines);
    restoreEllipses(lines);
    for (InkLine& line : lines) {
        repairMisreadLetters(line, isWord);
        splitOneLetterWords(line, isWord);
    }
}

// Stage two, lines read together: the lines of strips of one block, read apart and each
// repaired as read, once they are together in one image's pixels. Only together do they show
// where the block's lines start, and their quote marks and dashes the page's style.
inline void repairLinesReadTogether(InkLines& lines) {
    dropMarginMarks(lines);
    restoreTypographicQuotes(lines);
    restoreEllipses(lines);
}

} // namespace tarvelo::platform
