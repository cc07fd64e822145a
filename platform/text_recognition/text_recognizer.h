#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/recognized_line.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::platform {

using RecognizedLines = std::vector<std::unique_ptr<RecognizedLine>>;

// How the text of an image lies: a window's page, whose blocks and columns the recogniser
// finds itself, or a strip of whole lines cut from a block of text, where the recogniser's
// page layout may split a line into blocks and lose letters where they meet; a strip is read
// line by line where that happens or where no text is read at all, and as a page otherwise (it
// may still hold a sidebar's text beside its own).
enum class TextLayout { page, strip };

// Lines lower than this share of the image height are noise.
constexpr double minimumLineHeight = 0.01;

// On-device text recognition of a window image.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The language tags recognition runs with ("en", ...), in the recogniser's order.
    virtual QStringList recognitionLanguages() const = 0;
    // Reads the pages of `learningLanguage` ("en", "fr", "zh-Hans", ...) from the next image
    // on; returns at once. A recogniser of one language alone keeps it.
    virtual void setLearningLanguage(const QString& learningLanguage) { (void)learningLanguage; }
    // Blocks while it recognises, so never call it on the UI thread; safe from any thread
    // (calls are serialised). The lines come in the recogniser's reading order, in pixels of
    // `image`; none when recognition itself failed.
    virtual std::optional<InkLines> recognizeInk(const QImage& image, TextLayout layout) = 0;
    // Whether the dictionary of the language it reads holds `word`; false without one. Blocks
    // and is serialised like recognizeInk.
    virtual bool isWord(const QString& word) {
        (void)word;
        return false;
    }
    // recognizeInk's lines of the image as a page, with typographic boxes (see
    // typographicLines), lines lower than minimumLineHeight left out. Blocks like it.
    std::optional<RecognizedLines> recognize(const QImage& image);
};

} // namespace tarvelo::platform
