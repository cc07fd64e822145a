#pragma once

#include "bench/capture_web/chromium_page.h"

#include <QPoint>
#include <vector>

namespace tarvelo::bench {

// A word of the page's prose on screen and the sentence that holds it, as the page's text
// has them: typographic punctuation as written, a list item's marker not part of it.
struct DomWord {
    QString word;
    QString sentence;
    QPoint centre; // screen pixels
};

// The words of whole sentences of prose (paragraphs and list items of the page's main text, the
// elements `main` selects, outside notes, tables, definition lists and navigation, no code in
// them, no abbreviation that leaves the sentence's end in doubt),
// words being apart at spaces, hyphens and dashes, of the sentences that lie wholly
// inside the window, after scrolling the page so that the block at `blockShare` (0 to 1) of its
// prose blocks is near the top.
std::vector<DomWord> visibleProseWords(ChromiumPage& page, double blockShare, const QString& main);

// Darkens the page with a style sheet of light text on a dark ground.
void darken(ChromiumPage& page);

} // namespace tarvelo::bench
