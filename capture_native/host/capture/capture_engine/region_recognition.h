#pragma once

#include "capture_native/host/capture/capture_engine/recognizer_pool.h"

#include <QImage>
#include <functional>

namespace tarvelo::host {

// Which part of a window a capture recognises.
enum class RecognitionScope {
    pointer, // the text block around the pointer, the whole window when none is found
    window,
};

// The "recognition_region" setting: "window" recognises whole windows, anything else the
// block around the pointer.
RecognitionScope recognitionScopeSetting();

// Recognises `image` for a pointer at (cursorX, cursorY) (fractions, origin bottom-left):
// the pointer's paragraph (see regionAroundPointer) cut at row gaps into strips recognised at
// once on `pool`, then more rows of the block on a side as long as the text read does not
// show where the pointer's sentence ends on that side; small text scaled up first. Without a
// paragraph at the pointer, the whole image. Lines come top strip first, each strip's in the
// recogniser's order, with typographic boxes in the whole image (rows of one size one height across
// strips); lines lower than 0.01 of the image are left out. None when recognition failed or was
// cancelled. Blocks: call it on a worker.
std::optional<platform::RecognizedLines>
recognizeForPointer(RecognizerPool& pool, const QImage& image, double cursorX, double cursorY,
                    RecognitionScope scope, const std::function<bool()>& cancelled = {});

} // namespace tarvelo::host
