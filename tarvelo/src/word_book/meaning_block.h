#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/word_book/word_book_entry.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tarvelo::app_core::design {
class ObQuietButton;
class OriginBlock;
} // namespace tarvelo::app_core::design

namespace tarvelo::word_book {

// The meaning of a word on its page: while it loads, when the language has none, when it
// could not be had (with "Retry"), or the pronunciations, the summary (else the first gloss)
// and the origin. Shows what it is given; main thread.
class MeaningBlock : public QWidget {
    Q_OBJECT
public:
    MeaningBlock(const app_core::design::LivePalette& palette, std::function<void()> onRetry,
                 QWidget* parent = nullptr);

    void setEntry(const app_core::WordBookEntry& entry);

    // One line per reading with a pronunciation: "US /…/  UK /…/  ".
    static QString pronunciationLine(const api::Reading& reading);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void build(const app_core::WordBookEntry& entry);
    void applyPalette();

    const app_core::design::LivePalette& _live;
    app_core::design::OnboardingPalette _palette;
    QLabel* _status;
    app_core::design::ObQuietButton* _retry;
    QWidget* _ready;
    QVBoxLayout* _readyColumn;
    QList<QLabel*> _readings;
    QLabel* _summary;
    app_core::design::OriginBlock* _origin = nullptr;
    // The status the ready part was last built for.
    std::optional<app_core::DetailMeaningStatus> _built;
};

} // namespace tarvelo::word_book
