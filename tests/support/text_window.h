#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace tarvelo::testing {

// Three short lines of plain English, each one sentence, that capture tests put the pointer on.
inline const QStringList kSampleLines{
    QStringLiteral("Reading a page of text on the screen is easy."),
    QStringLiteral("Learning new words every day keeps the mind sharp."),
    QStringLiteral("Press the shortcut while the pointer rests on a word."),
};

// A frameless window that shows `lines` in 16 px DejaVu Sans, black on white, one line under
// the other, so a test can put the pointer on a known word and read it back from the screen.
class TextWindow : public QWidget {
public:
    explicit TextWindow(QStringList lines, int lineSpacing = 28);

    const QStringList& lines() const { return _lines; }
    // Where the first `word` of line `line` is drawn, in window coordinates.
    QRect wordRect(int line, const QString& word) const;
    // The middle of that word, on the screen.
    QPoint wordCentre(int line, const QString& word) const;
    // Whether the window has been painted at least once.
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static constexpr int kLeft = 30;
    int baseline(int line) const { return 50 + _lineSpacing * line; }

    QStringList _lines;
    int _lineSpacing;
    QFont _font;
};

} // namespace tarvelo::testing
