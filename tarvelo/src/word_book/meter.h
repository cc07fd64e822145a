#pragma once

#include "tarvelo_api/src/word.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo::word_book {

// How firmly a word is held: `full` is due now, the others grade a word not due yet from
// least to most settled.
enum class MeterLevel { full, mid, low, settled };

// Both absent for a word without scheduling state.
struct MeterReading {
    std::optional<MeterLevel> level;
    std::optional<QString> label;
};

// The meter of a word at `nowMs` (milliseconds since 1970).
MeterReading meterFor(const std::optional<api::WordFsrs>& fsrs, qint64 nowMs);

// Whether the meter's mark is drawn in the accent colour (else the muted one), and the
// opacities of its three rings, outer to inner.
struct MeterLook {
    bool accent = false;
    QList<qreal> ringOpacities;
};
MeterLook meterLook(std::optional<MeterLevel> level);

// "Mar 5" in the local time zone; "" below 1 ms.
QString shortDate(qint64 ms);

} // namespace tarvelo::word_book
