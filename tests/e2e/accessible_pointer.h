#pragma once

#include "tests/e2e/accessibility_tree.h"

#include <QString>
#include <chrono>

namespace tarvelo::e2e {

// The pointer on the host's controls as a person moves it: found through the accessibility
// tree, reached through xdotool on the X display, so focus and input go the usual way.

// Clicks the control that `query` names under `root` as a person would: once it shows,
// is enabled, has stopped moving and no other window lies over it, turning the wheel over
// `root` until it is inside what its scrolled page shows, then the pointer at its centre
// through xdotool. False, with why
// in `why`, when it never could.
bool clickControl(const AccessibleObject& root, const ControlQuery& query, QString* why = nullptr,
                  std::chrono::milliseconds deadline = std::chrono::seconds(20));
// Turns the wheel over `root` until `control` is inside the part of the page that shows.
bool scrollIntoView(const AccessibleObject& root, const AccessibleObject& control);

} // namespace tarvelo::e2e
