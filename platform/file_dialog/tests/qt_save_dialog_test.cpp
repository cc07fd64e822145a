/*
 * Opens the real dialog through QtSaveDialog, finds it among the application's windows and
 * operates it from code. The callback's answer is then waited for, because the dialog does not
 * block.
 */
#include "platform/file_dialog/qt_save_dialog.h"
#include "tests/support/async_wait.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::platform;
using tarvelo::testing::waitUntil;

namespace {

// A dialog with a parent is still a top-level widget, so it is found here too. The result is null
// if the wait ends without a visible one, hence the callers' ASSERT.
QFileDialog* openDialog() {
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST(QtSaveDialog, ProposesTheNameWithItsFilterModalForTheMainWindowAndAnswersTheChoice) {
    QTemporaryDir folder;
    QMainWindow window;
    window.show();
    QtSaveDialog saveDialog;
    // The outer optional says whether the callback ran, the inner one whether it brought a path; a
    // cancelled dialog must fill the outer with an empty inner.
    std::optional<std::optional<QString>> answer;
    saveDialog.chooseLocation(
        {QStringLiteral("tarvelo-export.csv"), QStringLiteral("CSV document (*.csv)")},
        [&](std::optional<QString> path) { answer = path; });

    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("CSV document (*.csv)")});
    // selectedFiles() gives full paths, so only the part after the last slash is compared with the
    // proposed name.
    EXPECT_EQ(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1),
              QStringLiteral("tarvelo-export.csv"));

    // The folder is new and empty, so no question about overwriting can hold up the accept.
    const QString target = folder.filePath(QStringLiteral("words.csv"));
    dialog->selectFile(target);
    // QFileDialog declares accept() protected, so it is invoked by name.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, target);
}

TEST(QtSaveDialog, CancellingAnswersNothing) {
    QtSaveDialog saveDialog;
    std::optional<std::optional<QString>> answer;
    saveDialog.chooseLocation({QStringLiteral("tarvelo.apkg"), {}},
                              [&](std::optional<QString> path) { answer = path; });

    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Rejecting emits finished without fileSelected, so no path was ever stored.
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
}
