#pragma once

#include "tarvelo_capture_core/src/capture_result.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"
#include "tarvelo_capture_core/src/reconstructor.h"

namespace tarvelo::capture_core {

struct CascadeOptions {
    // A recognised result below this line confidence gives way to fresh clipboard text.
    double minOcrConfidence = 0.3;
};

// Turns one snapshot into one CaptureResult. Immutable and stateless: one instance may be
// shared and called from any thread. Synchronous and pure; never throws for any OcrSnapshot
// value (indices from the host are checked before use).
//
// resolve answers, in this order:
// 1. the reconstruction (selection, else visual span, else paragraph under the pointer) when
//    it has a word or a context and its confidence is at least minOcrConfidence;
// 2. the clipboard candidate's text, trimmed and clipped to 600 code points, when it is fresh
//    and not empty: source clipboard, confidence 1.0 (see _shapeRoute);
// 3. the reconstruction when it has a word or a context at all;
// 4. the empty result: no word or sentence, empty context, source ocr, confidence 1.0.
class CaptureCascade {
public:
    explicit CaptureCascade(CaptureReconstructor reconstructor = {}, CascadeOptions options = {});

    CaptureResult resolve(const OcrSnapshot& snapshot) const;

    // Clipboard text as a result: a sentence-like text becomes sentence and context, any
    // other text the word. Taken as given: neither cleaned nor reduced to a surface form.
    static CaptureResult _shapeRoute(const QString& text);

private:
    CaptureReconstructor _reconstructor;
    CascadeOptions _options;
};

} // namespace tarvelo::capture_core
