#pragma once

#include <QString>
#include <QVariantMap>

namespace tarvelo::capture_native::protocol {

// The messages of "onOverlayExplainRequest" and "onOverlayContextPreviewRequest".

// The overlay asks for an explanation of `unit`. Missing texts read as "".
struct OverlayExplainRequest {
    QString unit;
    QString targetLanguage;
    QString explanationLanguage;
    bool operator==(const OverlayExplainRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError when a key holds something other than text.
    static OverlayExplainRequest fromMap(const QVariantMap& map);
};

// The overlay asks what `unit` means in `contextText`. Missing texts read as "".
struct OverlayContextPreviewRequest {
    QString unit;
    QString contextText;
    QString targetLanguage;
    QString explanationLanguage;
    bool operator==(const OverlayContextPreviewRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError when a key holds something other than text.
    static OverlayContextPreviewRequest fromMap(const QVariantMap& map);
};

} // namespace tarvelo::capture_native::protocol
