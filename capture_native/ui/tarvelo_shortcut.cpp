/*
 * Copies a protocol shortcut member by member, in the order TarveloShortcut declares them.
 */
#include "capture_native/ui/tarvelo_shortcut.h"

namespace tarvelo::capture_native {

TarveloShortcut TarveloShortcut::fromMessage(const protocol::ShortcutMessage& message) {
    return {message.action, message.title, message.key, message.modifiers, message.display};
}

} // namespace tarvelo::capture_native
