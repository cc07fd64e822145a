/*
 * Decides whether an origin has content and picks the one line that stands for an explanation.
 */
#include "capture_native/host/overlay/overlay_explanation.h"

#include <algorithm>

namespace tarvelo::host {

bool OverlayOrigin::hasContent() const {
    return !core.isEmpty() ||
           std::any_of(evolution.begin(), evolution.end(), [](const OverlayEvolutionStep& step) {
               return !step.title.isEmpty() || !step.text.isEmpty();
           });
}

QString OverlayExplanation::headline() const {
    if (!summary.isEmpty())
        return summary;
    // An absent and an empty pos count alike, so the line never starts with a bare separator.
    if (pos && !pos->isEmpty())
        return *pos + QStringLiteral(" \u00B7 ") + meaning;
    return meaning;
}

} // namespace tarvelo::host
