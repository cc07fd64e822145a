/*
 * Copies what the snack bar needs from the entry, deletes the word through the controller, runs
 * the caller's hook, and then shows the Undo offer. Undo carries only the word's id and a weak
 * controller pointer, so it needs neither the entry nor the page that listed it.
 */
#include "tarvelo/src/word_book/delete_with_undo.h"

#include "tarvelo/src/surface_hosts/snack_bar_host.h"

#include <QPointer>

namespace tarvelo::word_book {

void deleteWithUndo(app_core::WordBookController& controller, SnackBarHost& snackBars,
                    const app_core::WordBookController::Entry& entry,
                    const std::function<void()>& afterDelete) {
    QPointer<app_core::WordBookController> weakController = &controller;
    QPointer<SnackBarHost> weakSnackBars = &snackBars;
    const QString id = entry->word.id;
    const QString unit = entry->word.surfaceUnit;
    controller.deleteEntry(id);
    if (afterDelete)
        afterDelete();
    // The hook is the caller's code and may end the host's life, so the weak pointer is asked
    // before the reference is used again.
    if (!weakSnackBars)
        return;
    snackBars.clear();
    snackBars.show(QStringLiteral("Deleted “%1” — it’s in Recently deleted.").arg(unit),
                   SnackBarHost::Action{QStringLiteral("Undo"),
                                        [weakController, id] {
                                            if (weakController)
                                                weakController->restoreEntry(id);
                                        },
                                        QKeySequence::Undo},
                   SnackBarHost::Lifetime::lingers);
}

} // namespace tarvelo::word_book
