#pragma once

#include "tests/support/qstring_printer.h"
#include "tests/support/widget_events.h"

#include <QColor>
#include <QImage>

namespace tarvelo::app_core::design::testing {

using tarvelo::testing::click;
using tarvelo::testing::mouse;

// How many pixels of `image` are not fully transparent.
inline int paintedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
        }
    }
    return count;
}

// How many pixels of `image` are close to `color` (anti-aliased edges excluded).
inline int pixelsNear(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green()) +
                    qAbs(pixel.blue() - color.blue()) <
                24)
                ++count;
        }
    }
    return count;
}

} // namespace tarvelo::app_core::design::testing
