#include "host_app/main_window.h"

#include "capture_native/host/plugin/host_notifications.h"
#include "platform/notification_center/notification_center.h"

#include <QAction>
#include <QCloseEvent>
#include <QScreen>

namespace tarvelo::shell {

namespace {
constexpr QSize kInitialSize(720, 540);
constexpr QSize kMinimumSize(640, 440);
constexpr QSize kPresentedSize(800, 720);
} // namespace

MainWindow::MainWindow(std::unique_ptr<QWidget> rootView, platform::NotificationCenter& center)
    : _center(center) {
    setWindowTitle(QStringLiteral("Tarvelo"));
    setCentralWidget(rootView.release());
    // The root view's own size hint must not decide the window's first frame.
    resize(kInitialSize);
    setMinimumSize(kMinimumSize);

    auto* closeAction = new QAction(QStringLiteral("Close"), this);
    closeAction->setShortcut(QKeySequence::Close);
    closeAction->setShortcutContext(Qt::WindowShortcut);
    connect(closeAction, &QAction::triggered, this, &MainWindow::requestHide);
    addAction(closeAction);
}

void MainWindow::present() {
    QRect content(QPoint(), kPresentedSize);
    if (const QScreen* target = screen())
        content.moveCenter(target->availableGeometry().center());
    setGeometry(content);
    bringToFront();
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    requestHide();
}

void MainWindow::requestHide() {
    _center.post(host::kHideSurfaceNotification);
}

} // namespace tarvelo::shell
