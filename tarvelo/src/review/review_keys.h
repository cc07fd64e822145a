#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_app_core/src/review/review_card_model.h"

#include <QKeyEvent>

namespace tarvelo::review {

// What a key press does on the review screen.
struct ReviewKeyEffect {
    enum class Kind { passOn, close, flip, rate, start };
    Kind kind = Kind::passOn;
    // Set only for rate.
    api::Rating rating = api::Rating::good;

    bool operator==(const ReviewKeyEffect&) const = default;
};

// The effect of `event` in `phase`: Escape and Ctrl+W close; Space and Enter (main or keypad)
// flip a shown card; the digits 1 to 4 (row or keypad) rate a flipped one; Enter closes the
// finished states and starts again after an error. Key-ups, repeats and keys held with
// Ctrl, Alt or Super pass on.
ReviewKeyEffect reviewKeyEffect(const QKeyEvent& event, app_core::ReviewPhase phase, bool flipped);

} // namespace tarvelo::review
