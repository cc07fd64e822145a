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
    // Paragraphs of sentences that end in ".", "?" or "!" (maybe closed by a quote mark)
    // followed by a space or the end; a line feed (in place of a space) breaks the line there.
    // Text written without spaces (Chinese) gives its words apart by U+200B ZERO WIDTH SPACE,
    // and its sentences end in "。", "！" or "？" before one; its words are drawn touching.
    QStringList paragraphs;
    QSize size{1280, 800};
    // Baseline to baseline in multiples of the pixel size, and the blank between paragraphs in
    // multiples of that.
    double lineSpacing = 1.45;
    double paragraphSpacing = 0.8;
    // The first line of each paragraph but the first under a heading or at the top starts this
    // many pixel sizes further in.
    double firstLineIndent = 0;
    // Lines but a paragraph's last one stretched to the column's width.
    bool justified = false;
    int margin = 40; // pixels on every side of the text
    int gutter = 56; // pixels between columns
    // Ground and ink; when invalid, those of a light or dark page.
    QColor background;
    QColor foreground;
    // Bold lines a little larger than the text, drawn before paragraph `before`.
    struct Heading {
        int before = 0;
        QString text;
    };
    std::vector<Heading> headings;
    // Short words in a band of their own across the window's top, as a menu or tool bar shows.
    QStringList toolbar;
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
// wrapped at the column's width, paragraphs apart or indented, a paragraph that does not fit
// (with its heading) moved whole to the next column and left out when no column has room. It
// knows where every word of the paragraphs it drew lies and which sentence holds it.
class ProseWindow : public QWidget {
public:
    struct PlacedWord {
        QString word;      // without the punctuation around it, apart from the next at a dash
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
    struct DrawnText {
        QPointF origin; // left end of the baseline
        QString text;
        const QFont* font;
    };
    void layOut();
    int layOutToolbar();
    QRegion textViewSelection(const QRegion& words) const;

    ProsePage _page;
    QFont _font;
    QFont _headingFont;
    QFont _toolbarFont;
    int _toolbarHeight = 0;
    std::vector<DrawnText> _texts;
    std::vector<PlacedWord> _words;
};

} // namespace tarvelo::testing
