/*
 * Shows a save dialog without blocking and passes the outcome to a callback. The dialog's two
 * signals share one optional path: fileSelected fills it, and finished reads it and answers.
 */
#include "platform/file_dialog/qt_save_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <memory>

namespace tarvelo::platform {
namespace {

// With no active window, for instance while another application has the focus, a visible main
// window is used; null means that there is none either.
QWidget* dialogParent() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

void QtSaveDialog::chooseLocation(const SaveDialogRequest& request,
                                  std::function<void(std::optional<QString>)> done) {
    QWidget* parent = dialogParent();
    if (parent) {
        parent->raise();
        parent->activateWindow();
    }
    auto* dialog = new QFileDialog(parent);
    // The dialog frees itself once closed, which matters most without a parent, as nothing else
    // would delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty())
        dialog->setNameFilter(request.nameFilter);
    dialog->selectFile(request.suggestedName);

    // finished() follows fileSelected(), so the answer is known by then; either way `done`
    // runs exactly once.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString& path) { *chosen = path; });
    QObject::connect(
        dialog, &QDialog::finished, dialog, [chosen, done = std::move(done)](int result) {
            // Cancelling, or accepting without a path, answers nothing.
            done(result == QDialog::Accepted && *chosen && !(*chosen)->isEmpty() ? *chosen
                                                                                 : std::nullopt);
        });
    // open() makes the dialog modal for its parent's window, so it is used only when there is one.
    if (parent)
        dialog->open();
    else
        dialog->show();
}

} // namespace tarvelo::platform
