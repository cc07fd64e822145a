#pragma once

#include "platform/key_names/key_names.h"

namespace tarvelo::platform {

// Reads the X server's keyboard mapping on each lookup, so a layout switched meanwhile is
// followed. Answers 0 without an X11 display.
class X11KeyNames : public KeyNames {
public:
    quint32 unshiftedKeysym(quint32 nativeScanCode) const override;
};

} // namespace tarvelo::platform
