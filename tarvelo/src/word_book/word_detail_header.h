#pragma once

#include "tarvelo/src/word_book/meter.h"
#include "tarvelo_api/src/word.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace tarvelo::app_core::design {
class ObVeskMark;
}

namespace tarvelo::word_book {

// The top of a word's page: the word large, its part-of-speech chip and the language it is
// learnt in, and at the right its memory meter over "MEMORY". Main thread.
class WordDetailHeader : public QWidget {
    Q_OBJECT
public:
    explicit WordDetailHeader(const app_core::design::LivePalette& palette,
                              QWidget* parent = nullptr);

    // `nowMs` is the time the meter is read at.
    void setWord(const api::Word& word, qint64 nowMs);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();

    app_core::design::OnboardingPalette _palette;
    std::optional<MeterLevel> _level;
    QLabel* _unit;
    QHBoxLayout* _tagRow;
    QLabel* _chip = nullptr;
    QLabel* _language;
    app_core::design::ObVeskMark* _meterMark;
    QLabel* _meterLabel;
    QLabel* _memory;
};

} // namespace tarvelo::word_book
