#pragma once

#include "platform/key_names/key_names.h"

#include <QHash>

namespace tarvelo::platform {

// For tests: a layout given as scan code → first-level keysym; other codes have none.
class FakeKeyNames : public KeyNames {
public:
    QHash<quint32, quint32> layout;

    quint32 unshiftedKeysym(quint32 nativeScanCode) const override {
        return layout.value(nativeScanCode, 0);
    }
};

} // namespace tarvelo::platform
