/*
 * Turns recognizeInk's page reading into lines with typographic boxes, whichever recogniser
 * implements it.
 */
#include "platform/text_recognition/text_recognizer.h"

#include "platform/text_recognition/typographic_lines.h"

namespace tarvelo::platform {

std::optional<RecognizedLines> TextRecognizer::recognize(const QImage& image) {
    const std::optional<InkLines> lines = recognizeInk(image, TextLayout::page);
    // Kept apart from an empty list, which means that no text was found.
    if (!lines)
        return std::nullopt;
    return typographicLines(*lines, image.size());
}

} // namespace tarvelo::platform
