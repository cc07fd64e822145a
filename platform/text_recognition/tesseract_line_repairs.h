#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/misread_letters.h"

#include <QImage>

namespace tarvelo::platform {

// Tesseract's lines with the misreadings its own geometry gives away repaired, each only where
// the ink of `grey` (the grey, dark-on-light image they were read from) makes it plain: text
// carets beside a line dropped (dropCaretBars), a list item's bullet dropped (dropListMarker),
// phantom opening quotes dropped
// (dropPhantomOpeningQuote), full stops read as commas put back (repairFullStops), words run
// together split where `isWord` does not know them as one (splitJoinedWords), a capital I read as
// "|" put back (restoreCapitalI), an i read as "j" put back (restoreLetterI), small letters read as
// capitals put back (restoreSmallLetters), dashes read by their
// length (restoreDashes), curly quote marks read as straight ones restored
// (restoreTypographicQuotes) and ellipses read as full stops (restoreEllipses). Lines of nothing
// but white space, blocks of ink Tesseract took for no text, are left out.
InkLines repairedTesseractLines(InkLines lines, const QImage& grey, const WordCheck& isWord);

} // namespace tarvelo::platform
