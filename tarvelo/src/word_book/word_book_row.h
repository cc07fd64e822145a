#pragma once

#include "tarvelo/src/word_book/meter.h"
#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace tarvelo::app_core::design {
class ObVeskMark;
}

namespace tarvelo::word_book {

class HighlightedSentence;

// One word of the Word Book list: its position, the word with its part of speech or the
// phrase tag, its latest sentence, and at the right either its memory meter and date
// (signed in) or the note that it is not scheduled yet (signed out, outlined as a word that
// lives only on this computer). Shows what it is given and forwards the keys of a list to
// its owner, which moves the focus between rows; main thread.
class WordBookRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 11;

    explicit WordBookRow(const app_core::design::LivePalette& palette, QWidget* parent = nullptr);

    // `index` counts from 0; `nowMs` is the time the meter is read at.
    void setEntry(int index, const app_core::WordBookController::Entry& entry, bool signedIn,
                  qint64 nowMs);

    const app_core::WordBookController::Entry& entry() const { return _entry; }
    bool signedIn() const { return _signedIn; }
    // The row's texts from left to right, joined by " | ", as a person reads them.
    QString shownText() const;

Q_SIGNALS:
    // A click anywhere on the row, or Return: the word's page should open.
    void activated();
    // An arrow key, Home or End: the focus should move `rows` rows on (negative: back),
    // or to an end of the list for the largest and smallest values.
    void moveRequested(int rows);
    // The Delete key.
    void deleteRequested();
    // The row took the focus.
    void focused();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void setTag(const api::Word& word);
    void applyPalette();
    void styleAside();

    app_core::design::OnboardingPalette _palette;
    app_core::WordBookController::Entry _entry;
    bool _signedIn = false;
    std::optional<MeterLevel> _level;

    QLabel* _index;
    QLabel* _unit;
    QLabel* _tag = nullptr;
    bool _tagIsChip = false;
    HighlightedSentence* _sentence;
    QWidget* _note;
    QLabel* _noteDot;
    QLabel* _noteText;
    QWidget* _meter;
    QLabel* _meterLabel;
    app_core::design::ObVeskMark* _meterMark;
    QLabel* _date;
    QHBoxLayout* _titleRow;
};

} // namespace tarvelo::word_book
