#pragma once

#include <QMainWindow>
#include <memory>

namespace tarvelo::platform {
class NotificationCenter;
}

namespace tarvelo::host_app {

// The host's single window, hosting the UI module's root view. It is never closed: its
// close button and Ctrl+W post tarvelo.hideSurface on `center` (which must outlive it), so
// the UI module's state lives as long as the process; the application delegate shows and
// hides it. Main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(std::unique_ptr<QWidget> rootView, platform::NotificationCenter& center);

    // Shows the window in front and active; the first time, centred on its screen at the
    // first-run size, afterwards where and as large as it was.
    void present();
    // Shows the window in front and active at the size it has.
    void bringToFront();
    // Minimises the window where a window manager runs, so its task bar keeps it in reach;
    // hides it where none does, as nothing could show it minimised.
    void minimizeOrHide();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requestHide();

    platform::NotificationCenter& _center;
    bool _shownBefore = false;
};

} // namespace tarvelo::host_app
