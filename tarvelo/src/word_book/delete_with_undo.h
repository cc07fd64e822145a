#pragma once

#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include <QString>
#include <functional>

namespace tarvelo {
class SnackBarHost;
}

namespace tarvelo::word_book {

// Deletes a listed word and says so in a snack bar whose Undo (Ctrl+Z too) brings it back. The
// snack bar outlives the Word Book: it holds the controller weakly, and Undo does nothing once the
// controller has gone. Main thread.
// `afterDelete` runs between the deletion and the snack bar: where it leaves the focus, the
// snack bar's buttons come next in the Tab order.
void deleteWithUndo(app_core::WordBookController& controller, SnackBarHost& snackBars,
                    const app_core::WordBookController::Entry& entry,
                    const std::function<void()>& afterDelete = {});

} // namespace tarvelo::word_book
