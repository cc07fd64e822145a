#pragma once

#include "capture_native/host/capture/text/line_text.h"
#include "platform/text_recognition/fake_text_recognizer.h"

#include <optional>
#include <vector>

namespace tarvelo::host::testing {

// Boxes in the image's pixels, top-left origin, as one would draw them; the recogniser's
// boxes are fractions with the origin at the bottom-left.
inline QRectF normalised(double left, double top, double width, double height, int imageWidth,
                         int imageHeight) {
    return {left / imageWidth, 1.0 - (top + height) / imageHeight, width / imageWidth,
            height / imageHeight};
}

// A line whose i-th character (grapheme cluster) has boxes[i]; none leaves it boxless.
inline platform::FakeRecognizedLine fakeLine(const QString& text,
                                             const std::vector<std::optional<QRectF>>& boxes,
                                             QRectF lineBox = {}, double confidence = 0.9) {
    const std::vector<qsizetype> bounds = characterBoundaries(text);
    std::vector<platform::SymbolLine::Symbol> symbols;
    for (size_t i = 0; i + 1 < bounds.size() && i < boxes.size(); ++i) {
        if (boxes[i])
            symbols.push_back({bounds[i], bounds[i + 1], *boxes[i]});
    }
    return platform::FakeRecognizedLine(text, confidence, lineBox, std::move(symbols));
}

// A line of equal glyphs `glyphWidth` x `height` pixels on one baseline; a space takes a
// glyph's width and has no box.
inline platform::FakeRecognizedLine evenLine(const QString& text, double left, double top,
                                             double glyphWidth, double height, int imageWidth,
                                             int imageHeight) {
    std::vector<std::optional<QRectF>> boxes;
    double x = left;
    const std::vector<qsizetype> bounds = characterBoundaries(text);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (text.at(bounds[i]).isSpace())
            boxes.push_back(std::nullopt);
        else
            boxes.push_back(normalised(x, top, glyphWidth, height, imageWidth, imageHeight));
        x += glyphWidth;
    }
    return fakeLine(text, boxes, normalised(left, top, x - left, height, imageWidth, imageHeight));
}

} // namespace tarvelo::host::testing
