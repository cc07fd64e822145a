#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace tarvelo::testing {

// How a page of prose looks.
struct ProsePage {
    QString family = QStringLiteral("DejaVu Sans");
    int pixelSize = 15;
    bool dark = false;
    int columns = 1;
    // Paragraphs of sentences that end in ".", "?" or "!" followed by a space or the end; a
    // line feed (in place of a space) breaks the line there.
    QStringList paragraphs;
    QSize size{1280, 800};
    // The placed words [first, last] drawn on a band of `color`, the way a text selection
    // is: one band a word high on each line they reach. None while last < first.
    struct Selection {
        int first = 0;
        int last = -1;
        QColor color;
        // When valid, the selected text is drawn in this colour.
        QColor textColor;
        // Drawn as a text view draws a selection: rows a line pitch high with no gap between
        // them, from the first word to the column's end, whole rows, then up to the last word.
        bool textView = false;
    } selection;
};

// A page of the given look holding `paragraphs`.
ProsePage prosePage(const QString& family, int pixelSize, bool dark, int columns,
                    QStringList paragraphs);

// A frameless window that sets a page of prose the way a reader or a browser would: words
// wrapped at the column's width, paragraphs apart, a paragraph that does not fit moved whole
// to the next column and left out when no column has room. It knows where every word it
// drew lies and which sentence holds it.
class ProseWindow : public QWidget {
public:
    struct PlacedWord {
        QString word;      // without the punctuation around it
        QString sentence;  // the whole sentence, as written
        QRect rect;        // window coordinates
        int paragraph = 0; // from 0, of the paragraphs drawn
        int column = 0;
        int line = 0; // of its paragraph, from 0
        int paragraphLines = 0;
    };

    explicit ProseWindow(ProsePage page, QPoint position = {0, 0});

    const ProsePage& page() const { return _page; }
    const std::vector<PlacedWord>& words() const { return _words; }
    // The middle of a placed word, on the screen.
    QPoint centreOnScreen(const PlacedWord& word) const;

    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct DrawnLine {
        QPoint origin; // left end of the baseline
        QString text;
    };
    void layOut();
    QRegion textViewSelection(const QRegion& words) const;

    ProsePage _page;
    QFont _font;
    std::vector<DrawnLine> _lines;
    std::vector<PlacedWord> _words;
};

} // namespace tarvelo::testing
