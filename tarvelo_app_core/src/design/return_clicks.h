#pragma once

class QAbstractButton;

namespace tarvelo::app_core::design {

// Lets Return and Enter click `button` while it has the focus, as Space does: a person who
// reached a button by Tab expects either key to press it. Keys with modifiers, repeats and a
// disabled button pass on to the parent. The button owns what this installs. Main thread.
void clickOnReturn(QAbstractButton* button);

} // namespace tarvelo::app_core::design
