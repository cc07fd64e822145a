#pragma once

#include "capture_native/host/capture/capture_engine/capture_engine.h"

#include <QVariantMap>
#include <vector>

// What the capture benchmarks share: letting a shown window paint, one capture waited for,
// and the figures they print.
namespace tarvelo::bench {

// Runs the event loop for about 100 ms so that a window just shown or moved is painted.
void settle();

// One capture, waited for in an event loop (a spinning main thread would take a core from
// recognition); its snapshot.
QVariantMap captureNow(const host::CaptureEngine& engine);

// The value at fraction `q` (0..1) of `values` in order; 0 when there are none.
double quantile(std::vector<double> values, double q);

} // namespace tarvelo::bench
