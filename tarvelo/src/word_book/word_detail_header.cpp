/*
 * Builds the top block of a word's page and keeps its text and colours current. The constructor
 * lays out the widgets once and styles them; setWord() then only changes texts, the chip and the
 * stored meter level. Both setWord() and a palette change end in applyPalette(), the one place
 * where styles are set, which reads the stored palette and level.
 */
#include "tarvelo/src/word_book/word_detail_header.h"

#include "tarvelo/src/word_book/row_elements.h"
#include "tarvelo_app_core/src/design/lang_name.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

WordDetailHeader::WordDetailHeader(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _unit(textLabel(this, true))
    , _tagRow(new QHBoxLayout)
    , _language(textLabel(this))
    , _meterMark(meterVesk(palette.palette(), std::nullopt, 24, this))
    , _meterLabel(textLabel(this))
    , _memory(textLabel(this)) {
    _memory->setText(QStringLiteral("MEMORY"));
    _tagRow->setSpacing(10);
    _tagRow->addWidget(_language);
    _tagRow->addStretch(1);
    auto* word = new QVBoxLayout;
    word->setSpacing(8);
    word->addWidget(_unit);
    word->addLayout(_tagRow);
    auto* meter = new QVBoxLayout;
    meter->setSpacing(4);
    meter->addWidget(_meterMark, 0, Qt::AlignHCenter);
    meter->addWidget(_meterLabel, 0, Qt::AlignHCenter);
    meter->addWidget(_memory, 0, Qt::AlignHCenter);
    meter->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addLayout(word, 1);
    row->addLayout(meter);
    // This first styling runs with no level set, matching the std::nullopt the meter mark was
    // built with.
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void WordDetailHeader::setWord(const api::Word& word, qint64 nowMs) {
    _unit->setText(word.surfaceUnit);
    const QString pos = word.pos.value_or(QString());
    // A missing part of speech and an empty one are treated alike: the chip is deleted, which also
    // takes it out of the row. The pointer must be cleared too, since applyPalette() and the next
    // setWord() test it.
    if (pos.isEmpty()) {
        delete _chip;
        _chip = nullptr;
    } else if (!_chip) {
        _chip = chip(_palette, pos, this);
        // Index 0 puts the chip before the language label, which is added to the row once and
        // stays there.
        _tagRow->insertWidget(0, _chip, 0, Qt::AlignVCenter);
    } else {
        _chip->setText(pos);
    }
    _language->setText(
        QStringLiteral("%1 · learning").arg(app_core::design::langName(word.targetLanguage)));
    const MeterReading reading = meterFor(word.fsrs, nowMs);
    _level = reading.level;
    _meterLabel->setText(reading.label.value_or(QString()));
    _meterLabel->setVisible(reading.label.has_value());
    // The new level reaches the meter mark only through this call, which also picks the label's
    // colour and weight.
    applyPalette();
}

// Replaces the copy taken at construction, so that a later setWord() styles with the current
// colours.
void WordDetailHeader::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

void WordDetailHeader::applyPalette() {
    applyTextStyle(_unit, _palette.display(_palette.ink, 40));
    if (_chip)
        restyleChip(_chip, _palette);
    applyTextStyle(_language, _palette.chrome(13, _palette.ink2));
    restyleMeterVesk(_meterMark, _palette, _level);
    // A full meter means the word is due: its label turns accent-coloured and semi-bold, while any
    // other level, or none, keeps the plain secondary look.
    const bool due = _level == MeterLevel::full;
    applyTextStyle(_meterLabel, _palette.chrome(12, due ? _palette.accent : _palette.ink2, 1.3, 0,
                                                due ? QFont::DemiBold : QFont::Normal));
    applyTextStyle(_memory, _palette.mono(_palette.ink3, 10));
}

} // namespace tarvelo::word_book
