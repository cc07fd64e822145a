#pragma once

#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "tarvelo_capture_core/src/capture_cascade.h"

#include <QPoint>
#include <QVariantMap>
#include <vector>

// What the capture benchmarks share: letting a shown window paint, the pointer put on a word,
// one capture waited for and resolved, and the figures they print.
namespace tarvelo::bench {

// Runs the event loop for about 100 ms so that a window just shown or moved is painted.
void settle();

// One capture, waited for in an event loop (a spinning main thread would take a core from
// recognition); its snapshot.
QVariantMap captureNow(const host::CaptureEngine& engine);

// Puts the pointer on `target` and lets it rest there.
void restPointerOn(QPoint target);

struct ResolvedCapture {
    capture_core::CaptureResult result;
    double milliseconds = 0; // the capture's, not the cascade's
};

// One capture where the pointer rests, timed, resolved by `cascade`; an unreadable snapshot
// is said on standard output and resolves to no word.
ResolvedCapture resolvedCaptureNow(const host::CaptureEngine& engine,
                                   const capture_core::CaptureCascade& cascade);

// The value at fraction `q` (0..1) of `values` in order; 0 when there are none.
double quantile(std::vector<double> values, double q);

} // namespace tarvelo::bench
