#pragma once

#include <array>

namespace tarvelo::onboarding {

// The timing of the capture-loop illustration: functions of the loop time t in 0..1, one
// run of the loop being 7.6 s. Pure and cheap: each frame recomputes its scene from t.
namespace loop_timing {

constexpr int kLoopMs = 7600;
// The still frame drawn when the desktop asks for reduced motion.
constexpr double kStillT = 0.8;

// The y of the cubic Bézier easing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) at the
// given x (clamped to 0..1).
double cubicBezier(double x1, double y1, double x2, double y2, double x);
// The standard ease-in-out (0.42, 0, 0.58, 1).
double ease(double x);
// (t − a) / (b − a), clamped to 0..1.
double ramp(double t, double a, double b);
// A trapezoid: 0 until a, up to 1 at b, 1 until c, down to 0 at d.
double env(double t, double a, double b, double c, double d);
// One ring of the mark's pulse: 0 outside its window, 0.15 rising to 1 over the first 35 %
// of the window, then down to 0.
double workingRingOpacity(double p, double delay);
// The mark's three ring opacities, outermost first; the pulse runs from the inside out.
std::array<double, 3> workingVeskOpacities(double p);
// How deep the cursor presses the Save button: 0, up to 1 at t 0.44, back to 0 at 0.47.
double press(double t);

} // namespace loop_timing
} // namespace tarvelo::onboarding
