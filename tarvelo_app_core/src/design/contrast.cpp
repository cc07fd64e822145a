/*
 * Measures the contrast between two colours, adjusts an ink until it reads well on its ground, and
 * flattens a translucent colour onto another. The ratio is built on relative luminance, for which
 * each channel is first made linear.
 */
#include "tarvelo_app_core/src/design/contrast.h"

#include <QtMath>
#include <algorithm>

namespace tarvelo::app_core::design {
namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Putting the lighter one on top makes the argument order irrelevant; black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& ink, const QColor& ground, double minimum) {
    if (contrastRatio(ink, ground) >= minimum)
        return ink;
    const bool lighten = luminance(ground) < 0.18;
    const QColor hsl = ink.toHsl();
    QColor candidate = ink;
    // Moves lightness towards white or black in hundredths, keeping hue and saturation: from 0.4
    // on a dark ground, step 50 gives 0.7. If no step reaches the minimum, the last candidate is
    // returned.
    for (int step = 1; step <= 100; ++step) {
        const float lightness =
            hsl.lightnessF() + (lighten ? 1.0F - hsl.lightnessF() : -hsl.lightnessF()) *
                                   static_cast<float>(step) / 100.0F;
        candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness);
        if (contrastRatio(candidate, ground) >= minimum)
            break;
    }
    return candidate;
}

// Ignores the alpha of `under` and returns an opaque colour.
QColor composited(const QColor& over, const QColor& under) {
    const float a = over.alphaF();
    const auto channel = [a](float top, float bottom) { return top * a + bottom * (1.0F - a); };
    return QColor::fromRgbF(channel(over.redF(), under.redF()),
                            channel(over.greenF(), under.greenF()),
                            channel(over.blueF(), under.blueF()));
}

} // namespace tarvelo::app_core::design
