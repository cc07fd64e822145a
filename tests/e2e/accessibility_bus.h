#pragma once

#include <atspi/atspi.h>

namespace tarvelo::e2e {

// Joins the accessibility bus of the test's session once, before the first read: calls wait
// up to 20 s for a host that a loaded machine keeps busy. Main thread.
void ensureAccessibilityBus();

} // namespace tarvelo::e2e
