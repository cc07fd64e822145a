#pragma once

#include <QMainWindow>
#include <memory>

namespace tarvelo::platform {
class NotificationCenter;
}

namespace tarvelo::shell {

// The host's single window, hosting the UI module's root view. It is never closed: its
// close button and Ctrl+W post tarvelo.hideSurface, so the UI module's state lives as long
// as the process. It follows the host notifications posted on `center` (which must outlive
// it): tarvelo.hideSurface hides it, tarvelo.showSurface brings it to the front, and
// tarvelo.requestOnboarding presents it and then posts tarvelo.showOnboarding.
// Main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(std::unique_ptr<QWidget> rootView, platform::NotificationCenter& center);

    // Shows the window at the first-run size, centred on its screen, in front and active.
    void present();
    // Shows the window in front and active at the size it has.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void requestHide();

    platform::NotificationCenter& _center;
};

} // namespace tarvelo::shell
