#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

namespace tarvelo::app_core::design {

// Makes a widget that draws itself read to assistive technology as a control of `role`
// (a button, a radio button of a choice, a list item), named by its accessible name or, for
// a button, its text; a button made a combo box is named by its accessible name only and
// gives its text as its value. Its accessible action ("Press"; "Toggle" too for a checkable button)
// runs `press`, which must do what a click does; an empty `press` gives it none (an alert).
// Call it from the widget's
// constructor, before anything asks for the widget's accessible interface; the widget keeps
// it for life. Main thread.
void makeAccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press);

} // namespace tarvelo::app_core::design
