#pragma once

#include <QFocusEvent>

namespace tarvelo::host {

// Whether losing the keyboard focus this way ends the editing of a text control. A context
// menu that opens over it, or a switch to another window and back, only lends the keyboard
// out: the control stays the one being edited, with its selection.
inline bool focusLossEndsEditing(const QFocusEvent& event) {
    return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

} // namespace tarvelo::host
