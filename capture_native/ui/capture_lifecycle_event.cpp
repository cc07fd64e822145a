/*
 * Builds a typed lifecycle event from the untyped map of a host call, looking up nine entries by
 * key through a reader that is given the event's name.
 */
#include "capture_native/ui/capture_lifecycle_event.h"

#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native {

using protocol::ChannelMapReader;
using protocol::ChannelParseError;

CaptureLifecycleEvent CaptureLifecycleEvent::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "CaptureLifecycleEvent");
    // Values fill the event by position, so this order has to follow the member order; two swapped
    // neighbours of the same type would still compile.
    return {
        reader.requiredText(QStringLiteral("phase")),
        reader.optionalInteger(QStringLiteral("selToPanelMs")),
        reader.optionalInteger(QStringLiteral("panelToSaveMs")),
        reader.optionalInteger(QStringLiteral("totalMs")),
        reader.optionalText(QStringLiteral("source")),
        reader.optionalBool(QStringLiteral("hasContext")),
        reader.optionalBool(QStringLiteral("langOverride")),
        reader.optionalText(QStringLiteral("clientRowId")),
        reader.optionalText(QStringLiteral("errorKind")),
    };
}

} // namespace tarvelo::capture_native
