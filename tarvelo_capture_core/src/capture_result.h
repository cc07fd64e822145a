#pragma once

#include <QString>
#include <optional>

namespace tarvelo::capture_core {

// Where a capture's context came from. The names are wire values ("ocr", "clipboard",
// "selection") of the overlay call and the capture journal.
enum class CaptureContextSource { ocr, clipboard, selection };

// "ocr", "clipboard" or "selection".
QString captureContextSourceName(CaptureContextSource source);
// "CaptureContextSource.ocr"
QString debugText(CaptureContextSource source);

// What the capture cascade makes of one snapshot. A plain value, safe to copy and to hand
// to any thread.
struct CaptureResult {
    std::optional<QString> word;     // the unit; never an empty text
    std::optional<QString> sentence; // the sentence around the unit
    QString context;                 // the wider context; may be empty
    CaptureContextSource source = CaptureContextSource::ocr;
    double confidence = 1.0; // of the recognised line used; 1.0 for clipboard and empty
    std::optional<QString> detectedLanguage; // the host's language tag for the span
    double detectedLanguageConfidence = 0;

    // Whether there is a word or a context.
    bool hasContent() const;

    // "CaptureResult(word: w, sentence: s, source: ocr)"; an absent value reads "null".
    QString debugText() const;

    friend bool operator==(const CaptureResult&, const CaptureResult&) = default;
};

} // namespace tarvelo::capture_core
