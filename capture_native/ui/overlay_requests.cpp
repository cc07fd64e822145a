/*
 * Turns the argument map of an overlay request into its struct, key by key; text that is not there
 * comes out empty, so a request with a unit alone still gets through.
 */
#include "capture_native/ui/overlay_requests.h"

#include "capture_native/ui/channel_map_reader.h"

namespace tarvelo::capture_native {

OverlayExplainRequest OverlayExplainRequest::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "OverlayExplainRequest");
    // Values are placed by position, not by key, so this order has to match the struct's members.
    return {reader.textOrEmpty(QStringLiteral("unit")),
            reader.textOrEmpty(QStringLiteral("targetLanguage")),
            reader.textOrEmpty(QStringLiteral("explanationLanguage"))};
}

OverlayContextPreviewRequest OverlayContextPreviewRequest::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "OverlayContextPreviewRequest");
    return {reader.textOrEmpty(QStringLiteral("unit")),
            reader.textOrEmpty(QStringLiteral("contextText")),
            reader.textOrEmpty(QStringLiteral("targetLanguage")),
            reader.textOrEmpty(QStringLiteral("explanationLanguage"))};
}

} // namespace tarvelo::capture_native
