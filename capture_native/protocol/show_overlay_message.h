#pragma once

#include "capture_native/protocol/appearance_mode.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// The message of "showOverlay": one capture and how the card presents it. Language tags
// that were not sent read as "en", the source as "ocr".
struct ShowOverlayMessage {
    QString unit;
    QString context;
    QString source;
    QString targetLanguage;
    QString learningLanguage;
    QString explanationLanguage;
    bool alreadySaved = false;
    // The card's appearance for this capture; System leaves it to the application's.
    AppearanceMode brightness = AppearanceMode::System;
    std::optional<QString> suggestedTargetLanguage;
    std::optional<QString> detectedSpanLanguage;
    double detectedSpanLanguageConfidence = 0;
    bool operator==(const ShowOverlayMessage&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError for arguments that are not a map; a missing or mistyped entry
    // reads as its default.
    static ShowOverlayMessage fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
