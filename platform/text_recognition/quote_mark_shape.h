#pragma once

namespace tarvelo::platform {

// How a quote mark or apostrophe is drawn: how far its upper half's ink lies right of its
// lower half's, as a share of its height, and how much heavier its upper half is.
struct QuoteMarkShape {
    double lean = 0;
    double taper = 0; // the upper half's ink over the lower half's
    int height = 0;   // pixels of ink, of the image it was measured in
};

} // namespace tarvelo::platform
