#include "host_app/main_window.h"

#include "capture_native/host/plugin/host_notifications.h"
#include "platform/notification_center/notification_center.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <cstdlib>
#include <xcb/xcb.h>

namespace tarvelo::host_app {

namespace {
// An X11 window manager announces itself on the root window; other platforms minimise.
bool windowManagerRuns() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool runs =
        atom->atom != XCB_ATOM_NONE && property && xcb_get_property_value_length(property) >= 4;
    std::free(property);
    std::free(atom);
    return runs;
}
constexpr QSize kMinimumSize(640, 440);
// The first frame of every start, and what a first run or "Get Started" presents: room for
// the home without a scroll bar.
constexpr QSize kPresentedSize(800, 720);
} // namespace

MainWindow::MainWindow(std::unique_ptr<QWidget> rootView, platform::NotificationCenter& center)
    : _center(center) {
    setWindowTitle(QStringLiteral("Tarvelo"));
    setCentralWidget(rootView.release());
    // The root view's own size hint must not decide the window's first frame.
    resize(kPresentedSize);
    setMinimumSize(kMinimumSize);

    auto* closeAction = new QAction(QStringLiteral("Close"), this);
    closeAction->setShortcut(QKeySequence::Close);
    closeAction->setShortcutContext(Qt::WindowShortcut);
    connect(closeAction, &QAction::triggered, this, &MainWindow::requestHide);
    addAction(closeAction);
}

void MainWindow::present() {
    // Once shown, the window stays where the person put it, at the size they gave it.
    if (!_shownBefore) {
        QRect content(QPoint(), kPresentedSize);
        if (const QScreen* target = screen())
            content.moveCenter(target->availableGeometry().center());
        setGeometry(content);
    }
    bringToFront();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    _shownBefore = true;
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::minimizeOrHide() {
    if (windowManagerRuns())
        showMinimized();
    else
        hide();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    requestHide();
}

void MainWindow::requestHide() {
    _center.post(host::kHideSurfaceNotification);
}

} // namespace tarvelo::host_app
