#pragma once

#include <QtGlobal>

namespace tarvelo::platform {

// What a physical key means in the current keyboard layout. The toolkit reports the symbol
// a key press produced (Shift+1 arrives as "!"); a shortcut names the key itself, so it is
// looked up from the press's native scan code. Main thread.
class KeyNames {
public:
    virtual ~KeyNames() = default;

    // The keysym of the key's first level in the layout in effect now ("1" for the key
    // that gives "!" with Shift, lower-case letters), or 0 when the key has none.
    virtual quint32 unshiftedKeysym(quint32 nativeScanCode) const = 0;
};

} // namespace tarvelo::platform
