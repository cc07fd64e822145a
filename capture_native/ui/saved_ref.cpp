/*
 * Reads the host's saved-capture map and keeps its row id.
 */
#include "capture_native/ui/saved_ref.h"

#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native {

using protocol::ChannelMapReader;

SavedRef SavedRef::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "SavedRef");
    QString clientRowId = reader.requiredText(QStringLiteral("clientRowId"));
    // Read for the check alone: a map with no seq is refused.
    reader.requiredInteger(QStringLiteral("seq"));
    return SavedRef(std::move(clientRowId));
}

} // namespace tarvelo::capture_native
