#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/word_book/word_book_entry.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tarvelo::app_core::design {
class ObQuietButton;
}

namespace tarvelo::word_book {

class HighlightedSentence;

// One word on the recently deleted page, drawn faded: the word, its latest sentence on one
// line, what restoring keeps, how long ago it was deleted and "Restore". Main thread.
class RecentlyDeletedRow : public QWidget {
    Q_OBJECT
public:
    RecentlyDeletedRow(const app_core::design::LivePalette& palette,
                       std::function<void()> onRestore, QWidget* parent = nullptr);

    // `nowMs` is the time the deletion age is counted to.
    void setEntry(const app_core::WordBookEntry& entry, qint64 nowMs);

    // "Restoring keeps its 2 sentences · review starts fresh".
    static QString restoreLine(const app_core::WordBookEntry& entry);
    // The row's texts as a person reads them, joined by " | ".
    QString shownText() const;
    QWidget* restoreButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();

    app_core::design::OnboardingPalette _palette;
    QLabel* _unit;
    HighlightedSentence* _sentence;
    QLabel* _keeps;
    QLabel* _age;
    app_core::design::ObQuietButton* _restore;
};

} // namespace tarvelo::word_book
