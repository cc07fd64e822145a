#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"
#include "platform/text_recognition/recognition_language.h"
#include "platform/text_recognition/repairs/capital_i.h"
#include "platform/text_recognition/repairs/caret_bars.h"
#include "platform/text_recognition/repairs/dashes.h"
#include "platform/text_recognition/repairs/ellipses.h"
#include "platform/text_recognition/repairs/full_stops.h"
#include "platform/text_recognition/repairs/full_width_cells.h"
#include "platform/text_recognition/repairs/full_width_marks.h"
#include "platform/text_recognition/repairs/joined_words.h"
#include "platform/text_recognition/repairs/letter_case.h"
#include "platform/text_recognition/repairs/letter_i.h"
#include "platform/text_recognition/repairs/line_end_hyphens.h"
#include "platform/text_recognition/repairs/line_end_quotes.h"
#include "platform/text_recognition/repairs/list_markers.h"
#include "platform/text_recognition/repairs/low_opening_quotes.h"
#include "platform/text_recognition/repairs/margin_marks.h"
#include "platform/text_recognition/repairs/misread_letters.h"
#include "platform/text_recognition/repairs/one_letter_words.h"
#include "platform/text_recognition/repairs/phantom_quotes.h"
#include "platform/text_recognition/repairs/phantom_underscores.h"
#include "platform/text_recognition/repairs/quote_markers.h"
#include "platform/text_recognition/repairs/quote_marks.h"
#include "platform/text_recognition/repairs/typographic_quotes.h"
#include "platform/text_recognition/repairs/word_edges.h"

#include <QImage>
#include <vector>

// The repairs of Tesseract's misreadings, each where the ink or the dictionary makes it plain,
// in the order they run: these two stages are the whole list. Each repair's header says what
// it mends; here each says which languages' pages it is for.
namespace tarvelo::platform {

// The pages a repair is for.
enum class RepairsFor {
    // Every language's: the ink alone decides (a caret, a bullet, a box short of its ink).
    everyLanguage,
    // Latin-script languages': marks and letters as Latin type sets them (full stops, commas,
    // dashes, I and l, capitals and small letters); Han text has none of them.
    latinScript,
    // Latin-script languages whose marks close facing back (’ ” »): German's „…“ are left as
    // read.
    closingMarksFaceBack,
    // German's: quotes opened low („…“).
    german,
    // Han-script languages': marks as Chinese type sets them (full width).
    hanScript,
    // English's: English words and one-letter words ("A", "I"), checked in the English
    // dictionary; another language's words are no misreadings of English ones.
    english,
};

inline bool repairsApply(RepairsFor pages, const RecognitionLanguage& language) {
    switch (pages) {
    case RepairsFor::everyLanguage:
        return true;
    case RepairsFor::latinScript:
        return language.script == LanguageScript::latin;
    case RepairsFor::closingMarksFaceBack:
        return language.script == LanguageScript::latin && language.tag != QLatin1String("de");
    case RepairsFor::german:
        return language.tag == QLatin1String("de");
    case RepairsFor::hanScript:
        return language.script == LanguageScript::han;
    case RepairsFor::english:
        return language.tag == QLatin1String("en");
    }
    return false;
}

// Stage one, each line as read: the lines Tesseract read in `grey`, one grey, dark-on-light
// image, with the model of `language`; first each line by its own ink, then the lines together
// for the style they share, then each line's words by `isWord`. Lines of nothing but white
// space (blocks of ink Tesseract took for no text) are left out. The recogniser runs it on
// every image it reads.
inline void repairLinesAsRead(InkLines& lines, const QImage& grey, const WordCheck& isWord,
                              const RecognitionLanguage& language) {
    const auto forPages = [&language](RepairsFor pages) { return repairsApply(pages, language); };
    std::erase_if(lines, [](const InkLine& line) { return line.text.trimmed().isEmpty(); });
    for (InkLine& line : lines) {
        if (forPages(RepairsFor::latinScript)) {
            restoreLineEndStop(line, grey);
            restoreLineEndQuote(line, grey);
        }
        const LinePixels ink(grey, line);
        dropCaretBars(line, ink);
        dropListMarker(line);
        if (forPages(RepairsFor::latinScript))
            dropPhantomOpeningQuote(line, ink);
        dropPhantomUnderscores(line, ink);
        if (forPages(RepairsFor::latinScript)) {
            repairFullStops(line, ink, grey);
            // The dictionary only keeps a word of the page's language whole.
            splitJoinedWords(line, ink, isWord);
            restoreCapitalI(line, ink);
            restoreLetterI(line, ink);
            restoreSmallLetters(line, ink);
            restoreDashes(line, ink);
        }
        if (forPages(RepairsFor::hanScript)) {
            restoreFullWidthMarks(line);
            restoreFullWidthCells(line);
        }
        fitWordEdgesToInk(line, ink);
        measureQuoteMarks(line, ink);
    }
    if (forPages(RepairsFor::closingMarksFaceBack))
        restoreTypographicQuotes(lines);
    if (forPages(RepairsFor::german))
        restoreLowOpeningQuotes(lines);
    if (forPages(RepairsFor::latinScript))
        restoreEllipses(lines);
    if (forPages(RepairsFor::english)) {
        for (InkLine& line : lines) {
            repairMisreadLetters(line, isWord);
            splitOneLetterWords(line, isWord);
        }
    }
}

// Stage two, lines read together: the lines of strips of one block, read apart and each
// repaired as read, once they are together in one image's pixels, top to bottom. Only together
// do they show where the block's lines start, which lines a quote's markers start, where a word
// breaks across two lines (by `isWord`), and their quote marks and dashes the page's style.
inline void repairLinesReadTogether(InkLines& lines, const RecognitionLanguage& language,
                                    const WordCheck& isWord) {
    if (repairsApply(RepairsFor::latinScript, language)) {
        dropQuoteMarkers(lines);
        markLineEndHyphenation(lines, isWord);
    }
    dropMarginMarks(lines);
    if (repairsApply(RepairsFor::closingMarksFaceBack, language))
        restoreTypographicQuotes(lines);
    if (repairsApply(RepairsFor::german, language))
        restoreLowOpeningQuotes(lines);
    if (repairsApply(RepairsFor::latinScript, language))
        restoreEllipses(lines);
}

} // namespace tarvelo::platform
