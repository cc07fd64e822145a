#pragma once

#include <optional>

namespace tarvelo::platform {

// How a quote mark or apostrophe is drawn: how far its upper half's ink lies right of its
// lower half's, as a share of its height, how much heavier its upper half is, and how many
// strokes it has; and whether the face of its line sets its letters on serifs.
struct QuoteMarkShape {
    double lean = 0;
    double taper = 0;                          // the upper half's ink over the lower half's
    int height = 0;                            // pixels of ink, of the image it was measured in
    int strokes = 1;                           // two for a double mark whose strokes stand apart
    std::optional<bool> serifs = std::nullopt; // as the line's l and i letters show, where they do
};

} // namespace tarvelo::platform
