#pragma once

#include "platform/appearance/appearance.h"
#include "tests/support/widget_events.h"

namespace tarvelo::testing {

// An appearance that stays as the test sets it.
class FixedAppearance : public platform::Appearance {
public:
    bool dark = false;
    void apply(platform::AppearanceMode) override {}
    platform::AppearanceMode mode() const override { return platform::AppearanceMode::System; }
    bool isDark() const override { return dark; }
};

} // namespace tarvelo::testing
