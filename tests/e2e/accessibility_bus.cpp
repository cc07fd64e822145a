/*
 * Starts AT-SPI and sets its timeouts once per process, in the initialiser of a local static.
 */
#include "tests/e2e/accessibility_bus.h"

namespace tarvelo::e2e {

void ensureAccessibilityBus() {
    static const bool joined = [] {
        atspi_init();
        constexpr int kCallTimeoutMs = 20000;
        atspi_set_timeout(kCallTimeoutMs, kCallTimeoutMs);
        return true;
    }();
    (void)joined;
}

} // namespace tarvelo::e2e
