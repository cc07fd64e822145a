#pragma once

#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QString>
#include <vector>

// The words a program shows and the sentences that hold them, from the program's own geometry
// (a terminal's character grid, a PDF's text layer): what the capture must give back.
namespace tarvelo::bench {

// A piece of a paragraph's text between spaces, as the program lays it out on the screen.
struct PlacedPiece {
    QString text;
    QRectF box; // screen pixels
    bool endsLine = false;
};

using Paragraph = std::vector<PlacedPiece>;

// A word of a whole sentence, and a point on the screen to rest the pointer on.
struct ProbeWord {
    QString word;
    QString sentence;
    QPoint centre;
};

// The words of the whole sentences of `paragraph`, words being apart at spaces, hyphens and
// dashes, with letters, digits and inner apostrophes only. Lines are joined with a space, but
// for a word broken at a line's end by a hyphen: joined without it, unless `compounds` holds
// the two parts with the hyphen between them (as the program sets it where it does not break
// lines). A sentence ends at . ! ? or … before a space, and a sentence whose end is in doubt
// (an abbreviation before a stop) is left out, and so is the first one of a paragraph that
// starts with a small letter, one that starts with neither a capital, a digit nor a quote,
// and one with a sign of code in it ({ } = < > \ ; | ^ ~).
// U+2010 and U+2212, drawn as a hyphen, are given as one.
std::vector<ProbeWord> sentenceWords(const Paragraph& paragraph, const QSet<QString>& compounds);

// The words between spaces of `text` that hold a hyphen (-, U+2010) between letters.
QSet<QString> hyphenatedWords(const QString& text);

} // namespace tarvelo::bench
