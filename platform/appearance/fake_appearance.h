#pragma once

#include "platform/appearance/appearance.h"

namespace tarvelo::platform {

// For tests: dark or light as told; `setDark` emits changed().
class FakeAppearance : public Appearance {
public:
    void apply(AppearanceMode mode) override { _mode = mode; }
    AppearanceMode mode() const override { return _mode; }
    bool isDark() const override { return _dark; }

    void setDark(bool dark) {
        _dark = dark;
        Q_EMIT changed();
    }

private:
    AppearanceMode _mode = AppearanceMode::System;
    bool _dark = false;
};

} // namespace tarvelo::platform
