#pragma once

#include "platform/text_recognition/recognized_line.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::platform {

using RecognizedLines = std::vector<std::unique_ptr<RecognizedLine>>;

// On-device text recognition of a window image.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The language tags recognition runs with ("en", ...), in the recogniser's order.
    virtual QStringList recognitionLanguages() const = 0;
    // Blocks while it recognises, so never call it on the UI thread; safe from any thread
    // (calls are serialised). The lines come in the recogniser's reading order, lines lower
    // than its minimum text height left out; none when recognition itself failed.
    virtual std::optional<RecognizedLines> recognize(const QImage& image) = 0;
};

} // namespace tarvelo::platform
