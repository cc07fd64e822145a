#pragma once

namespace tarvelo::host {

// A colour by its red, green and blue levels, each from 0 to 255.
struct HighlightColor {
    double red = 0, green = 0, blue = 0;
};

} // namespace tarvelo::host
