#include "capture_native/ui/tarvelo_shortcut.h"

#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native {

using protocol::ChannelMapReader;

TarveloShortcut TarveloShortcut::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "TarveloShortcut");
    return {reader.requiredText(QStringLiteral("action")),
            reader.requiredText(QStringLiteral("title")),
            reader.requiredText(QStringLiteral("key")),
            reader.requiredTextList(QStringLiteral("modifiers")),
            reader.requiredText(QStringLiteral("display"))};
}

} // namespace tarvelo::capture_native
