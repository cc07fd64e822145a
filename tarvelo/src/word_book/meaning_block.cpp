/*
 * Switches between a status line, with or without Retry, and a ready part holding the
 * pronunciations, summary and origin. `setEntry` chooses from the entry's status and calls `build`
 * only when the ready part has to be made anew, so repeated updates of a ready word keep their
 * widgets. `build` replaces the labels whose number varies and ends in `applyPalette`, which also
 * serves palette changes.
 */
#include "tarvelo/src/word_book/meaning_block.h"

#include "tarvelo_app_core/src/design/origin_block.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

using app_core::DetailMeaningStatus;
using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

// The block keeps a reference to `palette` besides its copy, because `build` hands the live one to
// each new origin block. The live palette must therefore outlive this widget.
MeaningBlock::MeaningBlock(const LivePalette& palette, std::function<void()> onRetry,
                           QWidget* parent)
    : QWidget(parent)
    , _live(palette)
    , _palette(palette.palette())
    , _status(textLabel(this, true))
    , _retry(new app_core::design::ObQuietButton(palette, QStringLiteral("Retry"),
                                                 std::move(onRetry), this))
    , _ready(new QWidget(this))
    , _readyColumn(new QVBoxLayout(_ready))
    , _summary(textLabel(_ready, true)) {
    _readyColumn->setContentsMargins(0, 0, 0, 0);
    _readyColumn->setSpacing(10);
    // The summary is the one permanent item of this column: `build` inserts the readings above it
    // and appends the origin below it.
    _readyColumn->addWidget(_summary);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(12);
    statusRow->addWidget(_status, 1);
    statusRow->addWidget(_retry);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(statusRow);
    column->addWidget(_ready);
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// Leaves out a missing variant: a reading with only `ipaUs` "a" gives "US /a/  ", and one with
// neither gives "", which `build` takes as nothing to show. `build` also relies on the exact "US
// /" and "UK /" here when it makes the spoken form.
QString MeaningBlock::pronunciationLine(const api::Reading& reading) {
    QString line;
    if (!reading.ipaUs.isEmpty())
        line += QStringLiteral("US /%1/  ").arg(reading.ipaUs);
    if (!reading.ipaUk.isEmpty())
        line += QStringLiteral("UK /%1/  ").arg(reading.ipaUk);
    return line;
}

void MeaningBlock::setEntry(const app_core::WordBookEntry& entry) {
    const DetailMeaningStatus status = entry.meaningStatus;
    // `build` dereferences the explanation, so the status alone is not enough to count as ready.
    const bool ready = status == DetailMeaningStatus::ready && entry.explanation;
    switch (status) {
    case DetailMeaningStatus::idle:
    case DetailMeaningStatus::loading:
        _status->setText(QStringLiteral("Loading the meaning…"));
        break;
    case DetailMeaningStatus::unsupported:
        _status->setText(QStringLiteral("Meaning not available for this language yet."));
        break;
    case DetailMeaningStatus::unavailable:
        _status->setText(QStringLiteral("Meaning unavailable right now."));
        break;
    case DetailMeaningStatus::ready:
        break;
    }
    _status->setVisible(!ready);
    _retry->setVisible(status == DetailMeaningStatus::unavailable);
    _ready->setVisible(ready);
    // The explanation changes only together with the status (a retry passes through loading).
    if (ready && _built != status)
        build(entry);
    // Recorded for every status, not just `ready`: after ready, loading, ready the last step
    // differs from `_built` and the part is built again.
    _built = status;
}

// Needs `entry.explanation` to be set, which `setEntry` checks. Deleting a widget also takes it
// out of its parent and layout, so the column is back to the summary alone before anything is
// added.
void MeaningBlock::build(const app_core::WordBookEntry& entry) {
    qDeleteAll(_readings);
    _readings.clear();
    delete _origin;
    // The new explanation may have no origin, and a pointer left dangling would be deleted again
    // by the next build.
    _origin = nullptr;
    const api::WordExplanation& explanation = *entry.explanation;
    // Counts the labels inserted, not the readings seen. With three readings of which the second
    // has no pronunciation, the labels go to 0 and 1 and the summary moves to 2.
    int at = 0;
    for (const api::Reading& reading : explanation.readings) {
        const QString line = pronunciationLine(reading);
        if (line.isEmpty())
            continue;
        QLabel* label = textLabel(_ready);
        label->setText(line);
        QString spoken = line;
        // The slashes go last because both replacements search for them. "US /a/  " becomes " US
        // pronunciation, a/  " and then loses its remaining slash, so a screen reader gets words
        // instead of notation.
        spoken.replace(QStringLiteral("US /"), QStringLiteral(" US pronunciation, "))
            .replace(QStringLiteral("UK /"), QStringLiteral(" UK pronunciation, "))
            .remove(QLatin1Char('/'));
        label->setAccessibleName(spoken);
        _readyColumn->insertWidget(at++, label);
        _readings << label;
    }
    QString summary = explanation.summary;
    if (summary.isEmpty()) {
        if (const auto sense = explanation.primarySense())
            summary = sense->gloss;
    }
    _summary->setText(summary);
    _summary->setVisible(!summary.isEmpty());
    if (explanation.origin && explanation.origin->hasAny()) {
        _origin = new app_core::design::OriginBlock(_live, *explanation.origin, 16, 1.6,
                                                    std::nullopt, _ready);
        _readyColumn->addWidget(_origin);
    }
    // The labels made above have no style yet.
    applyPalette();
}

void MeaningBlock::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

void MeaningBlock::applyPalette() {
    applyTextStyle(_status, _palette.body(16, _palette.ink2));
    // `std::as_const` keeps the loop from detaching the shared list.
    for (QLabel* reading : std::as_const(_readings))
        applyTextStyle(reading, _palette.mono(_palette.ink2, 13));
    applyTextStyle(_summary, _palette.body(17, _palette.ink));
}

} // namespace tarvelo::word_book
