/*
 * Fills the main window with the root widget handed in and takes over its ownership:
 * setCentralWidget() makes the released widget a child of the window.
 */
#include "Tarvelo/main_window.h"

namespace tarvelo::shell {

MainWindow::MainWindow(std::unique_ptr<QWidget> rootView) {
    setWindowTitle(QStringLiteral("Tarvelo"));
    setCentralWidget(rootView.release());
    resize(720, 540);
}

} // namespace tarvelo::shell
