#pragma once

#include "tarvelo_capture_core/src/capture_result.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"
#include "tarvelo_capture_core/src/reconstructor.h"

namespace tarvelo::capture_core {

struct CascadeOptions {
    // A recognised result below this line confidence gives way to fresh clipboard text.
    double minOcrConfidence = 0.3;
};

// Turns one snapshot into one CaptureResult: what the recognised text under the pointer (or
// the selection) gives, else fresh clipboard text, else a low-confidence recognition, else
// the empty result. Immutable and stateless: one instance may be shared and called from any
// thread. Synchronous; never throws for a snapshot that OcrSnapshot::fromMap accepted.
class CaptureCascade {
public:
    explicit CaptureCascade(CaptureReconstructor reconstructor = {}, CascadeOptions options = {});

    CaptureResult resolve(const OcrSnapshot& snapshot) const;

    // Clipboard text as a result: a sentence-like text becomes sentence and context, any
    // other text the word. Taken as given: neither cleaned nor reduced to a surface form.
    static CaptureResult _shapeRoute(const QString& text);

    const CascadeOptions& options() const { return _options; }

private:
    CaptureReconstructor _reconstructor;
    CascadeOptions _options;
};

} // namespace tarvelo::capture_core
