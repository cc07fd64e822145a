/*
 * Converts the overlay's two requests, one for an explanation and one for a meaning in context, to
 * channel maps and back. Both are read through a ChannelMapReader, and neither looks at whether
 * the texts are empty, so a caller that needs a unit has to check for it.
 */
#include "capture_native/protocol/overlay_requests.h"

#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

QVariantMap OverlayExplainRequest::toMap() const {
    return {{QStringLiteral("unit"), unit},
            {QStringLiteral("targetLanguage"), targetLanguage},
            {QStringLiteral("explanationLanguage"), explanationLanguage}};
}

OverlayExplainRequest OverlayExplainRequest::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "OverlayExplainRequest");
    // The values fill the struct by position. All fields are QString, so a swapped pair would
    // still compile and put a text in the wrong field; keep the order of the declaration.
    return {reader.textOrEmpty(QStringLiteral("unit")),
            reader.textOrEmpty(QStringLiteral("targetLanguage")),
            reader.textOrEmpty(QStringLiteral("explanationLanguage"))};
}

QVariantMap OverlayContextPreviewRequest::toMap() const {
    return {{QStringLiteral("unit"), unit},
            {QStringLiteral("contextText"), contextText},
            {QStringLiteral("targetLanguage"), targetLanguage},
            {QStringLiteral("explanationLanguage"), explanationLanguage}};
}

OverlayContextPreviewRequest OverlayContextPreviewRequest::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "OverlayContextPreviewRequest");
    // The context stands second here, between the unit and the languages, as it does in the
    // struct.
    return {reader.textOrEmpty(QStringLiteral("unit")),
            reader.textOrEmpty(QStringLiteral("contextText")),
            reader.textOrEmpty(QStringLiteral("targetLanguage")),
            reader.textOrEmpty(QStringLiteral("explanationLanguage"))};
}

} // namespace tarvelo::capture_native::protocol
