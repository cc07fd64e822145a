#pragma once

#include <QString>
#include <optional>

namespace tarvelo::host {

// One capture as the overlay shows it; the plug-in builds it from "showOverlay". Empty
// language tags mean "en".
struct OverlayCapture {
    QString unit;
    QString context;
    QString source;
    QString defaultTargetLanguage;
    QString learningLanguage;
    QString defaultExplanationLanguage;
    bool alreadySaved = false;
    std::optional<QString> suggestedTargetLanguage;
    std::optional<QString> detectedSpanLanguage;
    double detectedSpanLanguageConfidence = 0;

    bool operator==(const OverlayCapture&) const = default;
};

// What the card hands to the plug-in's save: the unit and sentence trimmed (no context
// when the sentence is blank), the capture language at the moment of saving and the
// capture's source unchanged.
struct OverlaySaveRequest {
    QString unit;
    std::optional<QString> context;
    QString targetLanguage;
    QString source;

    bool operator==(const OverlaySaveRequest&) const = default;
};

} // namespace tarvelo::host
