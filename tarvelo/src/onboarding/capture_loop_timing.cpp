/*
 * Turns loop time into the eased positions, fades and pulse strengths from which the illustration
 * is drawn. The functions keep no state, so frames can be computed in any order. Ramps and
 * envelopes pass through clamp01, which also turns NaN into 0.
 */
#include "tarvelo/src/onboarding/capture_loop_timing.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::onboarding::loop_timing {
namespace {

double clamp01(double x) {
    if (std::isnan(x))
        return 0;
    return std::clamp(x, 0.0, 1.0);
}

double bezierCoordinate(double p1, double p2, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

} // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double x) {
    x = clamp01(x);
    // The curve's x grows monotonically with its parameter for control x in 0..1, so a
    // bisection finds the parameter; 40 halvings are far below a pixel.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        if (bezierCoordinate(x1, x2, mid) < x)
            low = mid;
        else
            high = mid;
    }
    return bezierCoordinate(y1, y2, (low + high) / 2);
}

double ease(double x) {
    return cubicBezier(0.42, 0, 0.58, 1, x);
}

double ramp(double t, double a, double b) {
    // With a equal to b the division gives an infinity or NaN, so the ramp becomes a step: 0 up to
    // and including a, 1 after it.
    return clamp01((t - a) / (b - a));
}

double env(double t, double a, double b, double c, double d) {
    if (t <= a || t >= d)
        return 0;
    if (t < b)
        return clamp01((t - a) / (b - a));
    if (t <= c)
        return 1;
    return clamp01((d - t) / (d - c));
}

double workingRingOpacity(double p, double delay) {
    // A ring's window lasts 0.62 of the pulse. The longest delay, 0.32, ends at 0.94, so the three
    // rings are dark again before p reaches 1.
    const double u = (p - delay) / 0.62;
    if (u < 0 || u > 1)
        return 0;
    if (u < 0.35)
        return 0.15 + 0.85 * (u / 0.35);
    return 1 - (u - 0.35) / 0.65;
}

std::array<double, 3> workingVeskOpacities(double p) {
    return {workingRingOpacity(p, 0.32), workingRingOpacity(p, 0.16), workingRingOpacity(p, 0)};
}

double press(double t) {
    if (t <= 0.41 || t >= 0.47)
        return 0;
    if (t <= 0.44)
        return (t - 0.41) / 0.03;
    return (0.47 - t) / 0.03;
}

} // namespace tarvelo::onboarding::loop_timing
