/*
 * Converts a capture's lifecycle event to a channel map and back. Writing leaves out the entries
 * that have no value, and reading goes through the strict reader, so a missing optional entry
 * comes back as absent while a mistyped one throws.
 */
#include "capture_native/protocol/capture_lifecycle_event.h"

#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

namespace {

template <typename Value>
void insertPresent(QVariantMap& map, const char* key, const std::optional<Value>& value) {
    // Tests presence, not the value: a time of 0 or a flag of false is still written.
    if (value)
        map.insert(QLatin1String(key), *value);
}

} // namespace

QVariantMap CaptureLifecycleEvent::toMap() const {
    QVariantMap map{{QStringLiteral("phase"), phase}};
    insertPresent(map, "selToPanelMs", selToPanelMs);
    insertPresent(map, "panelToSaveMs", panelToSaveMs);
    insertPresent(map, "totalMs", totalMs);
    insertPresent(map, "source", source);
    insertPresent(map, "hasContext", hasContext);
    insertPresent(map, "langOverride", langOverride);
    insertPresent(map, "clientRowId", clientRowId);
    insertPresent(map, "errorKind", errorKind);
    return map;
}

CaptureLifecycleEvent CaptureLifecycleEvent::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "CaptureLifecycleEvent");
    // The values fill the struct by position, so their order must match the field order; swapping
    // two of the times would still compile.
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

} // namespace tarvelo::capture_native::protocol
