#pragma once

#include "bench/capture_programs/prose_sentences.h"

#include <QRect>
#include <QStringList>

namespace tarvelo::bench {

// A manual page as a terminal shows it: its rows of text, and the same rows with the bold and
// underlined words of its formatting as terminal escapes.
struct FormattedRows {
    QStringList plain;
    QStringList escaped;
};

// Reads a formatter's output, whose bold letters are struck twice and underlined ones over
// "_" with backspaces between.
FormattedRows overstruckRows(const QString& formatted);

// The paragraphs of text that lie wholly in rows [top, top + count) of `rows`, shown from the
// terminal's first row in `grid` (the window's text area), `columns` by `count` cells. A
// paragraph's lines start at one column (but for a first-line indent); a blank row or another start
// ends it. An option's name before its description, set apart by two spaces or more where the
// description's next line starts, or by four or more, is no part of the paragraph.
std::vector<Paragraph> gridParagraphs(const QStringList& rows, int top, int count, QRect grid,
                                      int columns);

} // namespace tarvelo::bench
